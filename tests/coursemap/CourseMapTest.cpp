/*
 * Tests the course map reader against a plain second reading of the same text. ParseCourseMap
 * returns TPathRec polylines from text, and LoadCourseMap reads a file into a TModel's PathRecs
 * and PathCount. Cases cover hand-written edge cases, random bytes and ten-megabyte lines. They
 * also check that a missing file keeps the old map, that an unreadable one empties it with a
 * message, and that a comma-decimal process locale does not change how numbers are read.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <random>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "coursemap/CourseMap.h"
#include "coursemap/NumberText.h"
#include "coursemap/SplitText.h"
#include "editions/Edition.h"
#include "support/TestSupport.h"

namespace {

using namespace std::string_literals;
using testsupport::TempDir;
using testsupport::WriteFile;

// A polyline as (lat, lon) pairs.
using Line = std::vector<std::pair<long double, long double>>;

// Converts paths to (lat, lon) polylines, and on each path checks that the stored Count agrees
// with the number of points.
std::vector<Line> Lines(const std::vector<TPathRec>& paths) {
    std::vector<Line> lines;
    for (const TPathRec& p : paths) {
        EXPECT_EQ(p.Count, static_cast<std::int32_t>(p.Points.size()));
        Line line;
        for (const TPathPoint& q : p.Points) line.emplace_back(q.Lat, q.Lon);
        lines.push_back(line);
    }
    return lines;
}

// A second reading of the format, written the plain way: lines first, then each line cut with
// SplitStr. The parser must agree with it on any text.
std::vector<Line> ReferenceParse(const std::string& bytes) {
    // Splits the text into lines at CR, LF or a CR LF pair, stopping at the first NUL. "\n\r"
    // therefore ends two lines.
    std::vector<std::string> lines;
    std::string current;
    bool pending = false;
    for (std::size_t i = 0; i < bytes.size() && bytes[i] != '\0'; ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(current);
            current.clear();
            pending = false;
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            current += c;
            pending = true;
        }
    }
    // A last line without a line end is kept only if it holds at least one character, so text
    // ending in a line end adds no empty line.
    if (pending) lines.push_back(current);
    std::vector<Line> result;
    bool inside = false;
    for (const std::string& l : lines) {
        // Only a line exactly "<path>" opens a block, which starts an empty polyline, and only
        // "</path>" closes one. Inside a block "<path>" is just a one-field line, and a block
        // never closed is still kept.
        if (!inside) {
            if (l == "<path>") {
                result.emplace_back();
                inside = true;
            }
        } else if (l == "</path>") {
            inside = false;
        } else {
            std::vector<std::string> fields;
            SplitStr(fields, l, ',');
            // Lines with fewer than two fields are skipped, and fields after the second are
            // ignored. The first field is the longitude and the second the latitude, hence the
            // swapped order.
            if (fields.size() >= 2)
                result.back().emplace_back(SafeStrToFloat(fields[1]), SafeStrToFloat(fields[0]));
        }
    }
    return result;
}

// Coordinates must match exactly as long doubles, not within a tolerance, so both readings must
// round the same way.
void ExpectSameLines(const std::vector<Line>& a, const std::vector<Line>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].size(), b[i].size()) << "polyline " << i;
        for (std::size_t j = 0; j < a[i].size(); ++j) {
            EXPECT_EQ(a[i][j].first, b[i][j].first) << i << "/" << j;
            EXPECT_EQ(a[i][j].second, b[i][j].second) << i << "/" << j;
        }
    }
}

// Gives the model a one-path, two-point map, so tests can see whether a load kept or replaced it.
void GiveOldMap(TModel& model) {
    model.PathRecs = {TPathRec{2, {{1, 2}, {3, 4}}}};
    model.PathCount = 1;
}

}  // namespace

// Each row is checked both against its written result and against ReferenceParse. Tags must match
// exactly, with no spaces, capitals or byte order mark. Unreadable fields read as 0, and a line
// with no comma adds no point.
TEST(ParseCourseMap, LineRules) {
    struct Row {
        const char* name;
        std::string text;
        std::vector<Line> lines;
    };
    const Row rows[] = {
        {"empty text", "", {}},
        {"no block", "139.7,35.6\n139.8,35.7\n", {}},
        {"empty block", "<path>\n</path>\n", {Line{}}},
        {"example",
         "<path>\r\n139.70001,35.65002\r\n139.70012,35.65010,0\r\n</path>\r\n",
         {{{35.65002L, 139.70001L}, {35.65010L, 139.70012L}}}},
        {"open tag inside a block is a one-field line",
         "<path>\n1,2\n<path>\n3,4\n</path>\n",
         {{{2, 1}, {4, 3}}}},
        {"close tag outside a block", "</path>\n<path>\n1,2\n</path>\n</path>\n5,6\n", {{{2, 1}}}},
        {"space before the tag", " <path>\n1,2\n</path>\n", {}},
        {"space after the tag", "<path> \n1,2\n</path>\n", {}},
        {"tag in capitals", "<PATH>\n1,2\n</PATH>\n", {}},
        {"close tag in capitals is a skipped line",
         "<path>\n1,2\n</PATH>\n3,4\n",
         {{{2, 1}, {4, 3}}}},
        {"space after the comma", "<path>\n139.7, 35.6\n</path>\n", {{{35.6L, 139.7L}}}},
        {"semicolon", "<path>\n139.7;35.6\n</path>\n", {Line{}}},
        {"letters in the first field", "<path>\nabc,35.6\n</path>\n", {{{35.6L, 0}}}},
        {"four fields", "<path>\n139.7,35.6,12.5,x\n</path>\n", {{{35.6L, 139.7L}}}},
        {"empty fields read as 0", "<path>\n,\n\n</path>\n", {{{0, 0}}}},
        {"two blocks",
         "<path>\n1,2\n3,4\n</path>\nnoise\n<path>\n5,6\n</path>\n",
         {{{2, 1}, {4, 3}}, {{6, 5}}}},
        {"missing close tag", "<path>\n1,2\n3,4", {{{2, 1}, {4, 3}}}},
        {"missing close tag after a block", "<path>\n1,2\n</path>\n<path>\n", {{{2, 1}}, Line{}}},
        {"lone CR", "<path>\r1,2\r3,4\r</path>\r", {{{2, 1}, {4, 3}}}},
        {"lone LF", "<path>\n1,2\n3,4\n</path>\n", {{{2, 1}, {4, 3}}}},
        {"CR LF", "<path>\r\n1,2\r\n3,4\r\n</path>\r\n", {{{2, 1}, {4, 3}}}},
        {"LF CR is two line ends", "<path>\n\r1,2\n\r</path>\n\r", {{{2, 1}}}},
        {"mixed", "<path>\r\n1,2\r3,4\n5,6\r\n</path>", {{{2, 1}, {4, 3}, {6, 5}}}},
        {"NUL ends the text",
         "<path>\n1,2\n\0"
         "3,4\n</path>\n"s,
         {{{2, 1}}}},
        {"NUL inside a line", "<path>\n1,2\0,9\n"s, {{{2, 1}}}},
        {"NUL before everything", "\0<path>\n1,2\n</path>\n"s, {}},
        {"byte order mark is not part of the tag", "\xEF\xBB\xBF<path>\n1,2\n</path>\n", {}},
        {"non-ASCII fields",
         "<path>\n139.7,35.6,\xE6\x9D\xB1\xE4\xBA\xAC\n\xFF\xFE,1\n</path>\n",
         {{{35.6L, 139.7L}, {1, 0}}}},
        {"signs and exponents", "<path>\n-1.5e2,+3.25E-1\n</path>\n", {{{0.325L, -150}}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::vector<Line> got = Lines(ParseCourseMap(r.text));
        ExpectSameLines(got, r.lines);
        ExpectSameLines(got, ReferenceParse(r.text));
    }
}

// With a fixed seed every run draws the same 40 texts, each 1 to 20000 bytes long.
TEST(ParseCourseMap, RandomBytesReadLikeThePlainReading) {
    // Bytes drawn mostly from the format's own characters, so that blocks, tags and numbers occur.
    const std::string alphabet = "<path>/,0123456789.-+eE \r\n\t\xFF\x80"s + '\0';
    const std::string tokens[] = {"<path>\n", "</path>\r\n", "139.7,35.6\n", "\r", ","};
    std::mt19937 random(20240501);
    for (int round = 0; round < 40; ++round) {
        std::string bytes;
        const std::size_t size = 1 + random() % 20000;
        while (bytes.size() < size) {
            // About one draw in eight adds a whole token. Otherwise every fourth round draws any
            // byte, and the rest draw from the format's own characters.
            if (random() % 8 == 0)
                bytes += tokens[random() % std::size(tokens)];
            else if (round % 4 == 3)
                bytes += static_cast<char>(random() % 256);  // fully random bytes
            else
                bytes += alphabet[random() % alphabet.size()];
        }
        // Even rounds hold no NUL, so both readings go to the end of the text. Odd rounds may stop
        // early.
        if (round % 2 == 0) std::erase(bytes, '\0');  // half the rounds read to the end
        SCOPED_TRACE(round);
        ExpectSameLines(Lines(ParseCourseMap(bytes)), ReferenceParse(bytes));
    }
}

// Lines of ten million characters must still give the right points: a line of digits alone is one
// field and skipped, and "1." with ten million zeros reads as 1.
TEST(ParseCourseMap, TenMegabyteLines) {
    constexpr std::size_t Big = 10'000'000;
    struct Row {
        const char* name;
        std::string text;
        std::vector<Line> lines;
    };
    const Row rows[] = {
        {"commas", "<path>\n" + std::string(Big, ',') + "\n1,2\n</path>\n", {{{0, 0}, {2, 1}}}},
        {"letters then a latitude",
         "<path>\n" + std::string(Big, 'x') + ",35.6\n</path>\n",
         {{{35.6L, 0}}}},
        {"digits without a comma",
         "<path>\n" + std::string(Big, '7') + "\n1,2\n</path>\n",
         {{{2, 1}}}},
        {"long number", "<path>\n1." + std::string(Big, '0') + ",2\n</path>\n", {{{2, 1}}}},
        {"high bytes", "<path>\n1,2," + std::string(Big, '\xE3') + "\n</path>\n", {{{2, 1}}}},
        {"open tags outside",
         std::string(Big / 8, 'x') + "\n" + "<path>\n" + "</path>\n",
         {Line{}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ExpectSameLines(Lines(ParseCourseMap(r.text)), r.lines);
    }
}

TEST(LoadCourseMap, AMillionPointsFromAFile) {
    constexpr int Points = 1'000'000;
    std::string text = "<path>\n";
    text.reserve(Points * 24);
    for (int i = 0; i < Points; ++i)
        text += "139." + std::to_string(700000 + i) + ",35." + std::to_string(600000 + i) + "\n";
    text += "</path>\n";
    TempDir dir;
    WriteFile(dir / "big.pth", text);
    TModel model(EditionHD2);
    const TCourseMapLoad load = LoadCourseMap(model, (dir / "big.pth").string());
    ASSERT_EQ(load.Status, TCourseMapStatus::Loaded) << load.Message;
    ASSERT_EQ(model.PathCount, 1);
    ASSERT_EQ(model.PathRecs.size(), 1u);
    ASSERT_EQ(model.PathRecs[0].Count, Points);
    ASSERT_EQ(model.PathRecs[0].Points.size(), static_cast<std::size_t>(Points));
    EXPECT_EQ(model.PathRecs[0].Points.front().Lon, 139.7L);
    EXPECT_EQ(model.PathRecs[0].Points.front().Lat, 35.6L);
    // The last point is i = 999999, so the longitude text is "139." followed by 700000+999999 =
    // 1699999, read as 139.1699999.
    EXPECT_EQ(model.PathRecs[0].Points.back().Lon, 139.1699999L);
    EXPECT_EQ(model.PathRecs[0].Points.back().Lat, 35.1599999L);
}

// A successful load replaces PathRecs and PathCount, empty blocks included, but leaves the view's
// latitude, longitude and scale untouched.
TEST(LoadCourseMap, ReplacesTheOldMapAndLeavesTheView) {
    TempDir dir;
    WriteFile(dir / "two.pth", "<path>\n139.7,35.6\n</path>\n<path>\n</path>\n");
    TModel model(EditionHD2);
    GiveOldMap(model);
    model.ViewLat = 35.5L;
    model.ViewLon = 139.5L;
    model.ViewScale = 2.25L;
    const TCourseMapLoad load = LoadCourseMap(model, (dir / "two.pth").string());
    EXPECT_EQ(load.Status, TCourseMapStatus::Loaded);
    EXPECT_TRUE(load.Message.empty());
    EXPECT_EQ(model.PathCount, 2);
    ExpectSameLines(Lines(model.PathRecs), {{{35.6L, 139.7L}}, Line{}});
    EXPECT_EQ(model.ViewLat, 35.5L);
    EXPECT_EQ(model.ViewLon, 139.5L);
    EXPECT_EQ(model.ViewScale, 2.25L);

    // Text with no blocks still loads, and it clears the map to zero paths.
    WriteFile(dir / "none.pth", "no blocks here\n");
    EXPECT_EQ(LoadCourseMap(model, (dir / "none.pth").string()).Status, TCourseMapStatus::Loaded);
    EXPECT_EQ(model.PathCount, 0);
    EXPECT_TRUE(model.PathRecs.empty());
}

// A missing file, a folder, a path through a missing folder and an empty path all give NotFound,
// and the old map stays as it was.
TEST(LoadCourseMap, NoFileKeepsTheOldMap) {
    TempDir dir;
    std::filesystem::create_directory(dir / "folder.pth");
    const std::string paths[] = {(dir / "missing.pth").string(), (dir / "folder.pth").string(),
                                 (dir / "no-folder" / "x.pth").string(), ""};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        TModel model(EditionHD2);
        GiveOldMap(model);
        EXPECT_EQ(LoadCourseMap(model, path).Status, TCourseMapStatus::NotFound);
        EXPECT_EQ(model.PathCount, 1);
        ExpectSameLines(Lines(model.PathRecs), {{{1, 2}, {3, 4}}});
    }
}

TEST(LoadCourseMap, UnreadableFileLeavesTheMapEmptyWithAMessage) {
    TempDir dir;
    struct Row {
        std::string path;
        std::string reason;
    };
    std::vector<Row> rows;
    // A named pipe with no writer: opening it must neither hang nor pretend to read a map.
    const std::string pipe = (dir / "pipe.pth").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    rows.push_back({pipe, "not a regular file"});
    // A file the system refuses to read: /proc/self/mem fails with an I/O error at offset 0.
    if (std::filesystem::exists("/proc/self/mem"))
        rows.push_back({"/proc/self/mem", std::system_category().message(EIO)});
    // Unlike NotFound, a Failed load empties the map. Its message must quote the path and include
    // the system's reason text.
    if (::geteuid() != 0) {  // root reads any file, whatever its mode
        const std::string locked = (dir / "locked.pth").string();
        WriteFile(locked, "<path>\n1,2\n</path>\n");
        std::filesystem::permissions(locked, std::filesystem::perms::none);
        rows.push_back({locked, std::system_category().message(EACCES)});
    }
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        TModel model(EditionHD2);
        GiveOldMap(model);
        const TCourseMapLoad load = LoadCourseMap(model, r.path);
        EXPECT_EQ(load.Status, TCourseMapStatus::Failed);
        EXPECT_NE(load.Message.find("\"" + r.path + "\""), std::string::npos) << load.Message;
        EXPECT_NE(load.Message.find(r.reason), std::string::npos) << load.Message;
        EXPECT_EQ(model.PathCount, 0);
        EXPECT_TRUE(model.PathRecs.empty());
    }
}

namespace {

// Switches the whole process to a locale whose decimal separator is a comma, for one scope. Uses
// an installed German or French locale, or else compiles one into a temporary folder with the
// system's localedef (nothing is installed).
class TCommaLocale {
  public:
    // First tries installed comma-decimal locales. Failing that, it builds de_DE with localedef
    // into the temporary folder and points LOCPATH there. If none of this works, Active stays
    // false.
    TCommaLocale() {
        // The text is copied into a string, because a later setlocale call may overwrite the
        // buffer it returns.
        saved_ = std::setlocale(LC_ALL, nullptr);
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
            if (Use(name)) return;
        const std::string target = (dir_ / "de_DE.UTF-8").string();
        const auto made =
            testsupport::RunCommand("localedef", {"-i", "de_DE", "-f", "UTF-8", target});
        if (made.ExitCode != 0) return;
        const char* oldPath = std::getenv("LOCPATH");
        if (oldPath != nullptr) oldLocPath_ = oldPath;
        // Records whether LOCPATH existed at all, so the destructor can tell unsetting it apart
        // from restoring an earlier value.
        hadLocPath_ = oldPath != nullptr;
        ::setenv("LOCPATH", dir_.Path().c_str(), 1);
        // Set only once LOCPATH has really been changed, so the destructor leaves it alone
        // otherwise.
        setLocPath_ = true;
        Use("de_DE.UTF-8");
    }
    // Restores the saved locale, then LOCPATH only if the constructor changed it. The temporary
    // folder is removed after this body runs.
    ~TCommaLocale() {
        std::setlocale(LC_ALL, saved_.c_str());
        if (setLocPath_) {
            if (hadLocPath_)
                ::setenv("LOCPATH", oldLocPath_.c_str(), 1);
            else
                ::unsetenv("LOCPATH");
        }
    }
    bool Active() const { return active_; }

  private:
    // Keeps a locale only if its decimal point is a comma. A locale that loads but uses another
    // separator is undone at once, so a failed try leaves the saved locale in force.
    bool Use(const char* name) {
        if (std::setlocale(LC_ALL, name) == nullptr) return false;
        active_ = std::string(std::localeconv()->decimal_point) == ",";
        if (!active_) std::setlocale(LC_ALL, saved_.c_str());
        return active_;
    }

    TempDir dir_;
    std::string saved_;
    std::string oldLocPath_;
    bool hadLocPath_ = false;
    bool setLocPath_ = false;
    bool active_ = false;
};

}  // namespace

// Skips rather than fails when no such locale can be had, since the check needs one.
TEST(LoadCourseMap, ReadsPointsUnderACommaDecimalLocale) {
    TCommaLocale locale;
    if (!locale.Active()) GTEST_SKIP() << "no comma-decimal locale available or buildable";
    // The locale is real: the C library's own conversion now stops at the ".".
    ASSERT_EQ(std::strtold("35.65", nullptr), 35.0L);

    TempDir dir;
    // The long value with far more digits than a long double holds must round to 139.70012. The
    // exponent form 3565010e-5 must give 35.65010.
    WriteFile(dir / "map.pth",
              "<path>\r\n139.70001,35.65002\r\n139.7001200000000000000000001,3565010e-5,0\r\n"
              "</path>\r\n");
    TModel model(EditionHD2);
    ASSERT_EQ(LoadCourseMap(model, (dir / "map.pth").string()).Status, TCourseMapStatus::Loaded);
    ExpectSameLines(Lines(model.PathRecs), {{{35.65002L, 139.70001L}, {35.65010L, 139.70012L}}});
    // The whole text "35,65" is expected to read as 0, neither 35 nor 35.65.
    EXPECT_EQ(SafeStrToFloat("35,65"), 0.0L);  // the comma stays a field separator
}
