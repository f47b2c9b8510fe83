// A GPX file read in pieces (plain track points by the tree parser, the rest streamed through
// expat) gives what one expat parser over the whole file gives: the same points to the last bit,
// the same repairs, laps and messages, on every sample and fuzz corpus file and on the kinds of
// text the tree parser reads otherwise than expat.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "sessions/Laps.h"
#include "sessions/SessionReaders.h"
#include "support/TestSupport.h"
#include "tools/SessionWriters.h"
#include "tools/StadiumSession.h"

namespace fs = std::filesystem;

namespace {

constexpr long double Morning = 1777770728.3L;  // 2026-05-03 01:12:08.3 UTC

// Bit for bit, so that NaN equals NaN and -0 differs from 0.
template <typename T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

bool SameSample(const TSessionSample& a, const TSessionSample& b) {
    return a.Time == b.Time && SameBits(a.Lat, b.Lat) && SameBits(a.Lon, b.Lon) &&
           SameBits(a.Speed, b.Speed) && SameBits(a.Course, b.Course) && SameBits(a.Alt, b.Alt) &&
           a.Sats == b.Sats && a.Lap == b.Lap && SameBits(a.CameraTime, b.CameraTime);
}

// The load report of the session cut at its own start line: laps, best lap, rate and repairs.
std::string LapReport(const TSession& s) {
    if (s.Samples.empty()) return {};
    const TSessionSample& first = s.Samples.front();
    const TGate gate = GateAcross(first.Lat, first.Lon, first.Course);
    const TLapSplit split = SplitLaps(s, &gate);
    std::string crossings;
    for (const long double t : split.Crossings)
        crossings += std::to_string(static_cast<double>(t)) + " ";
    return SessionReport("f.gpx", s, split) + "\n" + crossings;
}

// Empty where `parts` reads as `whole` does; else the first difference.
std::string Difference(const TSessionRead& parts, const TSessionRead& whole) {
    if (parts.Ok != whole.Ok) return "one reads, the other does not";
    if (parts.Message != whole.Message) return "messages: " + parts.Message + " | " + whole.Message;
    const TSession &p = parts.Session, &w = whole.Session;
    if (p.Samples.size() != w.Samples.size())
        return "samples: " + std::to_string(p.Samples.size()) + " against " +
               std::to_string(w.Samples.size());
    for (std::size_t i = 0; i < w.Samples.size(); ++i)
        if (!SameSample(p.Samples[i], w.Samples[i])) return "sample " + std::to_string(i);
    const TSessionRepairs &a = p.Repairs, &b = w.Repairs;
    if (a.DuplicateTimesSpread != b.DuplicateTimesSpread || a.BadRowsDropped != b.BadRowsDropped ||
        a.UntimedPointsDropped != b.UntimedPointsDropped ||
        a.OutOfOrderDropped != b.OutOfOrderDropped ||
        a.BeyondLimitDropped != b.BeyondLimitDropped || a.JumpsDropped != b.JumpsDropped ||
        a.Truncation != b.Truncation)
        return "repairs";
    if (!SameBits(p.SampleRateHz, w.SampleRateHz)) return "sample rate";
    if (whole.Ok && LapReport(p) != LapReport(w)) return "laps: " + LapReport(p);
    return {};
}

// The GPX files of the samples folder and of the fuzzer's corpus.
std::vector<fs::path> GpxFiles() {
    std::vector<fs::path> files =
        fuzzsupport::CorpusFiles(fs::path(K2A_SOURCE_DIR) / "fuzz/corpus/fuzz_gpx");
    for (const fs::path& f : fuzzsupport::CorpusFiles(fs::path(K2A_SOURCE_DIR) / "samples"))
        if (f.extension() == ".gpx") files.push_back(f);
    return files;
}

}  // namespace

TEST(GpxParts, EverySampleAndCorpusFileReadsAsOneExpatReaderReadsIt) {
    const std::vector<fs::path> files = GpxFiles();
    ASSERT_GT(files.size(), 100u);
    std::size_t treePieces = 0, streamedPieces = 0, samplesRead = 0;
    for (const fs::path& file : files) {
        const std::string bytes = testsupport::ReadFile(file);
        const TSessionRead whole = ReadGpx(bytes, 0);
        // Pieces of one point each, and of a few kilobytes.
        for (const std::size_t pieceBytes : {std::size_t{1}, std::size_t{4096}}) {
            TGpxParts report;
            const TSessionRead parts = ReadGpx(bytes, pieceBytes, &report);
            EXPECT_EQ(Difference(parts, whole), "")
                << file.filename() << " in pieces of " << pieceBytes;
            treePieces += report.Tree;
            streamedPieces += report.Streamed;
        }
        if (file.parent_path().filename() == "samples") {
            // Plain files: every piece by the tree parser.
            TGpxParts report;
            samplesRead += ReadGpx(bytes, 4096, &report).Session.Samples.size();
            EXPECT_GT(report.Tree, 0u) << file.filename();
            EXPECT_EQ(report.Streamed, 0u) << file.filename();
        }
    }
    // Both ways of reading a piece are reached.
    EXPECT_GT(treePieces, 1000u);
    EXPECT_GT(streamedPieces, 0u);
    EXPECT_GT(samplesRead, 1000u);
}

// What the tree parser would read otherwise than expat, or not refuse where expat does: each in a
// point of a long file, which must read as one expat parser reads it.
TEST(GpxParts, WhatTheTreeParserReadsOtherwiseIsStreamed) {
    const stadium::TSession s = stadium::Make({}, {25, 26}, 10, Morning);
    const std::string plain = sessionwriters::GpxText(s.Points);
    const std::size_t third = plain.find("<trkpt", plain.size() / 3);
    const std::size_t ele = plain.find("<ele>", third);
    const auto at = [&](std::size_t where, const std::string& text) {
        std::string t = plain;
        return t.insert(where, text);
    };
    const auto replaced = [&](std::string_view from, const std::string& to) {
        std::string t = plain;
        return t.replace(plain.find(from, third), from.size(), to);
    };
    const std::size_t latAt = plain.find("lat=\"", third);
    const std::string lat = plain.substr(latAt, plain.find('"', latAt + 5) + 1 - latAt);
    struct TCase {
        const char* Name;
        std::string Text;
    };
    const std::vector<TCase> cases = {
        {"plain", plain},
        {"a character reference", replaced("<ele>", "<ele>&#x35;")},
        {"an undeclared entity", replaced("<ele>", "<ele>&x;")},
        {"a comment in a value", replaced("<ele>", "<ele>1<!-- x -->")},
        {"a section in a value", replaced("<ele>", "<ele><![CDATA[12]]>")},
        {"an instruction", at(ele, "<?pi x?>")},
        {"]]> in text", replaced("<ele>", "<ele>]]>")},
        {"< in an attribute", replaced(lat, lat + " x=\"<\"")},
        {"an attribute twice", replaced(lat, lat + " " + lat)},
        {"a prefixed attribute after the plain one", replaced(lat, lat + " g:lat=\"1\"")},
        {"a control character", replaced("<ele>", "<ele>\x01")},
        {"a letter beyond ASCII", at(ele, "<name>\xC3\xA9</name>")},
        {"a broken UTF-8 byte", at(ele, "<name>\xC3</name>")},
        {"a point without a time", replaced("<time>2026", "<time>x2026")},
        {"a value padded beyond the length of a number",
         replaced("<ele>", "<ele>" + std::string(70, ' '))},
        {"a value in an element inside it", replaced("<ele>", "<ele><b>3</b>")},
        {"CR LF line ends",
         [&] {
             std::string t;
             for (const char c : plain) t += c == '\n' ? std::string("\r\n") : std::string(1, c);
             return t;
         }()},
        {"a segment break", at(ele - 1, "</trkseg><trkseg>")},
        {"a cut-off end", plain.substr(0, plain.size() - 200)},
        {"a point's position from a declared default",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE gpx [<!ATTLIST trkpt lat CDATA \"35.5\">]>" +
             replaced(lat, "").substr(plain.find("<gpx"))},
        {"a Latin-1 file",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + plain.substr(plain.find("?>") + 2)},
        {"entities multiplying",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE gpx [<!ENTITY a \"aaaaaaaaaa\">"
         "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>" +
             replaced("<ele>", "<ele>&b;").substr(plain.find("<gpx"))},
        {"an external entity",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE gpx [<!ENTITY t SYSTEM \"file:///etc/hostname\">]>" +
             replaced("<ele>", "<ele>&t;").substr(plain.find("<gpx"))},
    };
    for (const TCase& c : cases) {
        const TSessionRead whole = ReadGpx(c.Text, 0);
        TGpxParts report;
        const TSessionRead parts = ReadGpx(c.Text, 2048, &report);
        EXPECT_EQ(Difference(parts, whole), "") << c.Name;
        EXPECT_TRUE(whole.Ok || !whole.Message.empty()) << c.Name;
    }
    // Entities stay refused, however the file is cut.
    for (const TCase* c : {&cases[cases.size() - 2], &cases.back()}) {
        const TSessionRead r = ReadGpx(c->Text, 2048);
        EXPECT_FALSE(r.Ok) << c->Name;
        EXPECT_NE(r.Message.find("declares entities"), std::string::npos) << r.Message;
        EXPECT_TRUE(r.Session.Samples.empty()) << c->Name;
    }
    // The plain file goes to the tree parser only; a point it cannot take sends its piece to expat.
    TGpxParts report;
    ASSERT_TRUE(ReadGpx(plain, 2048, &report).Ok);
    EXPECT_GT(report.Tree, 10u);
    EXPECT_EQ(report.Streamed, 0u);
    ASSERT_TRUE(ReadGpx(cases[1].Text, 2048, &report).Ok);
    EXPECT_EQ(report.Streamed, 1u);
}
