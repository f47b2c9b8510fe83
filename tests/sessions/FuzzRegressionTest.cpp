#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/GpmfInput.h"
#include "fuzz/SessionInput.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

struct TTarget {
    const char* Folder;
    sessioninput::TReader Reader;
};

}  // namespace

// Every input the session fuzzers kept, replayed with the fuzzers' own checks: sessions in range
// with increasing times, the recognising reader equal to the format's own, GPX read in parts equal
// to one reader, crossings and laps in order, and every lap a run with one record per sample.
TEST(FuzzRegression, SessionCorporaKeepEveryInvariant) {
    const TTarget targets[] = {{"fuzz_gpx", &sessioninput::ReadGpxWhole},
                               {"fuzz_nmea", &ReadNmea},
                               {"fuzz_racechrono", &ReadRaceChrono},
                               {"fuzz_vbox", &ReadVbox},
                               {"fuzz_fit", &ReadFit},
                               {"fuzz_trackaddict", &ReadTrackAddict}};
    for (const TTarget& t : targets) {
        SCOPED_TRACE(t.Folder);
        const std::vector<fs::path> files =
            fuzzsupport::CorpusFiles(fs::path(K2A_SOURCE_DIR) / "fuzz/corpus" / t.Folder);
        ASSERT_FALSE(files.empty());
        sessioninput::TSummary reached;
        for (const fs::path& file : files) {
            const std::string bytes = testsupport::ReadFile(file);
            try {
                const sessioninput::TSummary s = sessioninput::RunInput(
                    t.Reader, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
                reached.Sessions += s.Sessions;
                reached.Laps += s.Laps;
                reached.Repaired += s.Repaired;
            } catch (const fuzzsupport::TBrokenInvariant& e) {
                ADD_FAILURE() << file.filename() << ": " << e.what();
            }
        }
        // The corpus still reaches sessions, laps and repaired files.
        EXPECT_GT(reached.Sessions, 0u);
        EXPECT_GT(reached.Laps, 0u);
        EXPECT_GT(reached.Repaired, 0u);
    }
}

// The GPMF fuzzer's kept inputs, replayed with its checks; they still reach camera sessions.
TEST(FuzzRegression, GpmfCorpusKeepsEveryInvariant) {
    const std::vector<fs::path> files =
        fuzzsupport::CorpusFiles(fs::path(K2A_SOURCE_DIR) / "fuzz/corpus/fuzz_gpmf");
    ASSERT_FALSE(files.empty());
    std::size_t sessions = 0;
    for (const fs::path& file : files) {
        const std::string bytes = testsupport::ReadFile(file);
        try {
            sessions += gpmfinput::RunInput(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                            bytes.size());
        } catch (const fuzzsupport::TBrokenInvariant& e) {
            ADD_FAILURE() << file.filename() << ": " << e.what();
        }
    }
    EXPECT_GT(sessions, 0u);
}
