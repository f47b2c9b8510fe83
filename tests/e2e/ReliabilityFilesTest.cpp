// Hostile and broken input files given to the program: what the user gets from the command line
// (exit status and message), and that the video and the view frame are still made, in bounded time,
// whenever the files can be read at all.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QImage>
#include <QTimer>
#include <QToolButton>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>

#include "../app/FormTestSupport.h"
#include "ReliabilityTestSupport.h"
#include "export/ExportClock.h"
#include "rundata/DtbFormat.h"

using reliability::RunChild;
using testsupport::FfprobeFrames;
using testsupport::ProgramPath;
using testsupport::RunCommand;
using testsupport::TempDir;
using testsupport::WriteFile;
namespace fs = std::filesystem;

namespace {

constexpr long double Nan = std::numeric_limits<long double>::quiet_NaN();
constexpr std::size_t TenMegabytes = 10u << 20;
constexpr long double ExportSpeed = 8;

std::vector<TLapDtSample> TimesGoingBackwards() {
    auto s = formtest::StraightRun(35, 139, 40);
    for (std::size_t i = 20; i < s.size(); ++i) {  // 0 ... 19, then 10 ... 29
        s[i].ElapsedSec = static_cast<long double>(i) - 10;
        s[i].ElapsedDays = static_cast<double>(s[i].ElapsedSec / 86400);
    }
    return s;
}

std::vector<TLapDtSample> EveryFieldNan() {
    std::vector<TLapDtSample> s(50);
    for (TLapDtSample& x : s) {
        x.ElapsedDays = std::numeric_limits<double>::quiet_NaN();
        x.ElapsedSec = x.Lat = x.Lon = x.Alt = x.Speed = x.Heading = x.Distance = Nan;
        x.SatCount = std::numeric_limits<std::int32_t>::min();
        x.Reserved.fill(0xFF);
    }
    return s;
}

// A course map whose one point line is ten megabytes long (a number of ten million digits).
std::string TenMegabyteLine() {
    return "<path>\r\n139.0001,35.0001\r\n139.0002," + std::string(TenMegabytes, '9') +
           "\r\n139.0003,35.0003\r\n</path>\r\n";
}

// NUL bytes after a valid block, then random bytes: the text ends at the first NUL.
std::string WithNulBytes() {
    std::string text = "<path>\n139.0001,35.0001\n139.0002,35.0002\n";
    text += std::string(3, '\0') + "<path>\n1,2\n";
    std::mt19937 rng(5);
    for (int i = 0; i < 100000; ++i) text += static_cast<char>(rng() % 4 == 0 ? 0 : rng());
    return text;
}

// Runs and a course map on opposite sides of the earth, at a pole and across the date line.
struct FarApart {
    std::vector<std::vector<TLapDtSample>> Runs{
        formtest::StraightRun(35, 139, 30),             // Japan
        formtest::StraightRun(-23.5L, -46.6L, 20, 80),  // Brazil
        formtest::StraightRun(89.998L, 179.9999L, 15),  // near the pole, on the date line
        formtest::StraightRun(0, -179.9999L, 10, 120),  // across the date line
    };
    std::string Map =
        "<path>\n2.35,48.85\n13.4,52.5\n-0.12,51.5\n</path>\n"  // Europe
        "<path>\n-180,-90\n180,90\n1e300,-1e300\n</path>\n";
};

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

TEST(ReliabilityFiles, HostileFilesThroughTheCommandLine) {
    TempDir dir;
    const auto run = [&](const std::string& name, const std::vector<TLapDtSample>& s) {
        EXPECT_TRUE(WriteDtbFile((dir / name).string(), s));
        return (dir / name).string();
    };
    const std::string plain = run("plain.dtb", formtest::StraightRun(35.0001L, 139.0001L, 25));
    const std::string billion = (dir / "billion.dtb").string();
    WriteFile(billion, "");
    fs::resize_file(billion, std::uintmax_t(DtbRecordSize) * 1'000'000'000);  // sparse
    WriteFile(dir / "long-line.pth", TenMegabyteLine());
    WriteFile(dir / "nul.pth", WithNulBytes());
    const FarApart far;
    std::vector<std::string> farRuns;
    for (std::size_t k = 0; k < far.Runs.size(); ++k)
        farRuns.push_back(run("far" + std::to_string(k) + ".dtb", far.Runs[k]));
    WriteFile(dir / "far.pth", far.Map);

    struct Case {
        const char* name;
        std::vector<std::string> inputs;  // runs, then --course MAP when given
        int status;
        const char* says;         // in the message, for a refusal
        long double endTime = 0;  // of the video, for an export that succeeds
    };
    const Case cases[] = {
        {"a billion declared samples", {billion}, 3, "too many samples"},
        {"times going backwards", {run("backwards.dtb", TimesGoingBackwards())}, 0, "", 29},
        {"every field NaN", {run("nan.dtb", EveryFieldNan())}, 0, "", 0},
        {"a ten-megabyte line", {plain, "--course", (dir / "long-line.pth").string()}, 0, "", 24},
        {"NUL bytes", {plain, "--course", (dir / "nul.pth").string()}, 0, "", 24},
        {"far apart",
         {farRuns[0], farRuns[1], farRuns[2], farRuns[3], "--course", (dir / "far.pth").string()},
         0,
         "",
         29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path video = dir / "out.avi", frame = dir / "out.png";
        fs::remove(video);
        fs::remove(frame);
        std::vector<std::string> exportArgs{"--export", video.string(), "--compressor",
                                            "MJPG",     "--speed",      "8"};
        exportArgs.insert(exportArgs.end(), c.inputs.begin(), c.inputs.end());
        const auto e = RunChild(ProgramPath("kestr2aviHD2"), exportArgs);
        ASSERT_FALSE(e.TimedOut);
        EXPECT_EQ(e.ExitCode, c.status) << e.Errors;
        std::vector<std::string> frameArgs{"--frame", frame.string(), "--time",
                                           "5",       "--zoom",       "16"};
        frameArgs.insert(frameArgs.end(), c.inputs.begin(), c.inputs.end());
        const auto f = RunChild(ProgramPath("kestr2aviHD2"), frameArgs);
        ASSERT_FALSE(f.TimedOut);
        EXPECT_EQ(f.ExitCode, c.status) << f.Errors;
        if (c.status != 0) {
            EXPECT_TRUE(Contains(e.Errors, c.says) && Contains(e.Errors, "billion.dtb"))
                << e.Errors;
            EXPECT_TRUE(Contains(f.Errors, c.says)) << f.Errors;
            EXPECT_FALSE(fs::exists(video));
            EXPECT_FALSE(fs::exists(frame));
            continue;
        }
        EXPECT_EQ(FfprobeFrames(video),
                  static_cast<int>(ClockFrameTimes(c.endTime, ExportSpeed).size()));
        EXPECT_EQ(QImage(formtest::Q(frame)).size(),
                  QSize(EditionHD2.FrameWidth, EditionHD2.FrameHeight));
    }
}

// The same files through the window's buttons: the file too large to hold gets an error box (see
// the slot tests); every other one is taken without a word, drawn, and exported to the end.
TEST(ReliabilityFiles, HostileFilesThroughTheWindow) {
    formtest::Window w(EditionHD2);
    TFormMain& f = w.form;
    f.show();
    const FarApart far;
    w.LoadByButton(w.WriteRun("backwards.dtb", TimesGoingBackwards()));
    w.LoadByButton(w.WriteRun("nan.dtb", EveryFieldNan()));
    for (std::size_t k = 0; k < far.Runs.size(); ++k)
        w.LoadByButton(w.WriteRun("far" + std::to_string(k) + ".dtb", far.Runs[k]));
    ASSERT_EQ(f.Model().LapDtCount, 6);
    WriteFile(w.dir / "long-line.pth", TenMegabyteLine());
    WriteFile(w.dir / "nul.pth", WithNulBytes());
    WriteFile(w.dir / "far.pth", far.Map);
    const struct {
        const char* file;
        int paths;
    } maps[] = {{"long-line.pth", 1}, {"nul.pth", 1}, {"far.pth", 2}};
    for (const auto& m : maps) {
        SCOPED_TRACE(m.file);
        f.LoadCourseMapFile(formtest::Q(w.dir / m.file));
        EXPECT_EQ(f.Model().PathCount, m.paths);
        for (int i = 0; i < 6; ++i) f.SpeedButtonZinClick();  // the far points at 16 px/m too
        EXPECT_FALSE(f.PaintBoxView->grab().isNull());
    }
    EXPECT_TRUE(w.dialogs->Errors.isEmpty()) << w.dialogs->Errors.join(" | ").toStdString();

    f.SpeedButtonx8->click();
    w.dialogs->Answers.push_back(formtest::Q(w.dir / "clip.avi"));
    f.ButtonGoClick();
    QEventLoop loop;
    QObject::connect(&f.ExportRun(), &TExportRun::Finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    if (f.ExportRunning()) loop.exec();
    EXPECT_FALSE(f.ExportRunning());
    EXPECT_TRUE(w.dialogs->Errors.isEmpty()) << w.dialogs->Errors.join(" | ").toStdString();
    EXPECT_EQ(FfprobeFrames(w.dir / "clip.avi"),
              static_cast<int>(ClockFrameTimes(f.Model().EndTime, ExportSpeed).size()));
    EXPECT_EQ(f.Model().EndTime, 29);
}
