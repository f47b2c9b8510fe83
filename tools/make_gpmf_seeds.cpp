// Writes the seed inputs of the GPMF fuzz target: telemetry payloads of GPS5 and GPS9 with good,
// missing and poor fixes, one without GPS, one cut short and one whose stream length is damaged.
//
//   make_gpmf_seeds OUTDIR

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/GpmfWriter.h"

namespace {

// Builds n fixes one eighteenth of a second apart, each 1e-5 degrees further north and east than
// the last, with speed rising by one per fix. All of them share the given fix and dop values.
std::vector<gpmfwriter::TFix> Fixes(int n, int fix, double dop) {
    std::vector<gpmfwriter::TFix> out;
    for (int i = 0; i < n; ++i) {
        gpmfwriter::TFix f;
        f.Utc = 1777770728.0L + i / 18.0L;
        f.Lat = 35.3655 + i * 1e-5;
        f.Lon = 138.9135 + i * 1e-5;
        f.Alt = 561;
        f.Speed = 30 + i;
        f.Fix = fix;
        f.Dop = dop;
        out.push_back(f);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    // A wrong argument count returns 2, which keeps it apart from a failed write (1).
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_gpmf_seeds OUTDIR\n");
        return 2;
    }
    const std::filesystem::path dir(argv[1]);
    // This overload throws if the folder cannot be made.
    std::filesystem::create_directories(dir);
    using gpmfwriter::Payload;
    using gpmfwriter::TKind;
    // Ten good fixes, then the first is marked as having no fix and the sixth is given a poor dop
    // of 8.
    std::vector<gpmfwriter::TFix> mixed = Fixes(10, 3, 1.0);
    mixed[0].Fix = 0;
    mixed[5].Dop = 8;
    const std::string accl = gpmfwriter::Record("ACCL", 's', 6, 2, std::string(12, '\1'));
    const std::string gps5 = Payload(Fixes(18, 3, 1.5), TKind::Gps5);
    // For no-gps, the ACCL record is wrapped in STRM, then DEVC, whose length is the inner size
    // plus 8.
    const struct {
        const char* Name;
        std::string Bytes;
    } seeds[] = {
        {"gps5", gps5},
        {"gps5-nofix", Payload(Fixes(18, 0, 99), TKind::Gps5)},
        {"gps5-poor", Payload(Fixes(18, 2, 7.5), TKind::Gps5)},
        {"gps9", Payload(Fixes(10, 3, 0.9), TKind::Gps9)},
        {"gps9-mixed", Payload(mixed, TKind::Gps9)},
        {"no-gps", gpmfwriter::Record(
                       "DEVC", '\0', 1, static_cast<int>(accl.size() + 8),
                       gpmfwriter::Record("STRM", '\0', 1, static_cast<int>(accl.size()), accl))},
        {"cut", gps5.substr(0, gps5.size() / 2)},
        {"damaged", gpmfwriter::Damaged(gps5)},
    };
    // Each seed becomes a binary file named after it; the first failed open or write stops with 1
    // and keeps the files already written.
    for (const auto& s : seeds) {
        std::ofstream out(dir / s.Name, std::ios::binary);
        out << s.Bytes;
        if (!out) return 1;
    }
    return 0;
}
