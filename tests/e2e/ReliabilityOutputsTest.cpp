// The output rule on the command line: files the user did not ask to change never change. An
// output that is one of the inputs, or of a kind the option does not write, is refused before
// anything is written; the composite follows the plain export's rule; a stop signal removes the
// temporary file; leftovers and long names never stop an export; a full disk keeps the old file;
// the report and the plot, and the chapters of a camera recording, are under the same rule.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <QImageReader>
#include <chrono>
#include <climits>
#include <csignal>
#include <filesystem>
#include <map>
#include <thread>

#include "../app/FormTestSupport.h"
#include "ReliabilityTestSupport.h"
#include "support/CameraClips.h"
#include "support/GpsClips.h"
#include "tools/SessionWriters.h"
#include "tools/StadiumSession.h"

using reliability::Child;
using reliability::ChildOptions;
using reliability::FileNames;
using reliability::RunChild;
using testsupport::ProgramPath;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;
namespace fs = std::filesystem;

namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Every file of a folder (and its subfolders) with its contents.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) files[e.path().string()] = ReadFile(e.path());
    return files;
}

std::string WriteRun(const fs::path& path, int seconds) {
    EXPECT_TRUE(WriteDtbFile(path.string(), formtest::StraightRun(35, 139, seconds + 1)));
    return path.string();
}

}  // namespace

// The output is one of the inputs, by its own name, another path or a hard link: exit 2 and not a
// byte of any file changes.
TEST(ReliabilityOutputs, AnOutputThatIsAnInputIsRefused) {
    TempDir dir;
    fs::create_directory(dir / "sub");
    const std::string run = WriteRun(dir / "run.dtb", 2);
    WriteRun(dir / "lap.avi", 2);  // a run file of an unusual name
    WriteRun(dir / "lap.png", 2);
    WriteFile(dir / "map.png", "a course map of an unusual name");
    cliptest::TClipRecipe recipe;
    recipe.Seconds = 1;
    recipe.Audio = "";
    cliptest::MakeClip(dir / "camera.mp4", recipe);
    fs::create_hard_link(dir / "camera.mp4", dir / "sub" / "link.mp4");
    // A session and the lap kept of it, given back as the start line's run.
    const stadium::TTrack track;
    const stadium::TSession s = stadium::Make(track, {25, 28, 26, 27}, 10, 1777770728.3L);
    const TGate g = GateAcross(track.GateLat(), track.GateLon(), 90, 24);
    WriteFile(dir / "evening.vbo",
              sessionwriters::VboxText(
                  s.Points, {.Gate = sessionwriters::TVboxGate{g.Lat1, g.Lon1, g.Lat2, g.Lon2}}));
    const std::string laps = (dir / "laps").string();
    const auto kept = RunChild(ProgramPath("kestr2aviHD"), {"--write-dtb", laps, "--laps", "1",
                                                            (dir / "evening.vbo").string()});
    ASSERT_EQ(kept.ExitCode, 0) << kept.Errors;
    const std::string lap = (dir / "laps" / "evening-L1.dtb").string();
    ASSERT_TRUE(fs::exists(lap)) << kept.Output;

    // A recording in chapters, named as each camera names them; a report's name that leads to a
    // chapter.
    gpsclip::TGpsClipRecipe chaptered;
    chaptered.Seconds = 2;
    chaptered.ChapterSeconds = 1;
    chaptered.Rate = "10";
    chaptered.FixAt = gpsclip::DrivingEast;
    const auto gx = gpsclip::MakeGpsClip(dir / "GX010001.MP4", chaptered);
    ASSERT_EQ(gx.size(), 2u);
    const std::string first = gx[0].string(), second = gx[1].string();
    for (const auto& [one, two] :
         {std::pair{"GOPR0005.MP4", "GP010005.MP4"}, std::pair{"GH010007.MP4", "GH020007.MP4"}}) {
        fs::copy_file(gx[0], dir / one);
        fs::copy_file(gx[1], dir / two);
    }
    fs::create_symlink(gx[1], dir / "chapter.txt");
    fs::create_symlink(dir / "evening.vbo", dir / "session.csv");
    fs::create_hard_link(run, dir / "sub" / "run.txt");

    const std::string camera = (dir / "camera.mp4").string();
    const std::vector<std::vector<std::string>> cases = {
        // the later chapters of a camera, of a run that is a camera clip, of a side-by-side pane
        {"--export", second, "--onto", first, first},
        {"--export", second, first},
        {"--export", second, "--onto", camera, "--sync", "0", "--onto", first, run, first},
        {"--export", (dir / "GP010005.MP4").string(), "--onto", (dir / "GOPR0005.MP4").string(),
         "--sync", "0", run},
        {"--export", (dir / "GH020007.MP4").string(), "--onto", (dir / "GH010007.MP4").string(),
         "--sync", "0", run},
        // the report and the plot, alone or beside another output
        {"--report", (dir / "session.csv").string(), (dir / "evening.vbo").string()},
        {"--report", (dir / "chapter.txt").string(), first},
        {"--report", (dir / "sub" / "run.txt").string(), run},
        {"--plot", (dir / "sub" / ".." / "lap.png").string(), (dir / "lap.png").string()},
        {"--plot", (dir / "map.png").string(), "--course", (dir / "map.png").string(), run},
        {"--frame", (dir / "new.png").string(), "--plot", (dir / "lap.png").string(),
         (dir / "lap.png").string()},
        {"--export", (dir / "new.mp4").string(), "--onto", camera, "--sync", "0", "--report",
         (dir / "sub" / "run.txt").string(), run},
        {"--export", camera, "--onto", camera, "--sync", "0", run},
        {"--export", (dir / "sub" / "link.mp4").string(), "--onto", camera, "--sync", "0", run},
        {"--export", (dir / "sub" / ".." / "lap.avi").string(), (dir / "lap.avi").string()},
        {"--export", (dir / "sub" / ".." / "lap").string(), (dir / "lap.avi").string()},
        {"--frame", (dir / "lap.png").string(), (dir / "lap.png").string()},
        {"--frame", (dir / "map.png").string(), "--course", (dir / "map.png").string(), run},
        {"--write-dtb", laps, "--laps", "1", lap, (dir / "evening.vbo").string()},
    };
    const auto before = Snapshot(dir.Path());
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        const auto r = RunChild(ProgramPath("kestr2aviHD"), args);
        EXPECT_EQ(r.ExitCode, 2) << r.Output << r.Errors;
        EXPECT_TRUE(Contains(r.Errors, "is the input")) << r.Errors;
        EXPECT_EQ(Snapshot(dir.Path()), before);
    }
}

// One file named as two outputs of one command line, by the same name, another path or a link, is
// refused (exit 2) before anything is written; so are two laps of one file name.
TEST(ReliabilityOutputs, OneFileIsNeverTwoOutputs) {
    TempDir dir;
    fs::create_directory(dir / "sub");
    const std::string run = WriteRun(dir / "run.dtb", 2);
    WriteFile(dir / "earlier.mp4", "an earlier video");
    fs::create_symlink(dir / "earlier.mp4", dir / "earlier.txt");
    WriteFile(dir / "earlier.png", "an earlier picture");
    fs::create_hard_link(dir / "earlier.png", dir / "sub" / "earlier.json");
    const stadium::TTrack track;
    const stadium::TSession s = stadium::Make(track, {25, 28}, 10, 1777770728.3L);
    for (const char* folder : {"a", "b"}) {
        fs::create_directory(dir / folder);
        WriteFile(dir / folder / "day.gpx", sessionwriters::GpxText(s.Points));
    }
    const std::string png = (dir / "same.png").string();
    const std::vector<std::vector<std::string>> cases = {
        {"--frame", png, "--plot", png, run},
        {"--frame", png, "--plot", (dir / "sub" / ".." / "same.png").string(), run},
        {"--export", (dir / "earlier.mp4").string(), "--report", (dir / "earlier.txt").string(),
         run},
        {"--plot", (dir / "earlier.png").string(), "--report",
         (dir / "sub" / "earlier.json").string(), run},
        {"--write-dtb", (dir / "laps").string(), "--gate",
         std::to_string(track.GateLat()) + "," + std::to_string(track.GateLon()) + ",90,24",
         (dir / "a" / "day.gpx").string(), (dir / "b" / "day.gpx").string()},
    };
    const auto before = Snapshot(dir.Path());
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0] + " " + args[1] + " " + args[3]);
        const auto r = RunChild(ProgramPath("kestr2aviHD"), args);
        EXPECT_EQ(r.ExitCode, 2) << r.Output << r.Errors;
        EXPECT_TRUE(Contains(r.Errors, "are one file") || Contains(r.Errors, "two laps"))
            << r.Errors;
        EXPECT_EQ(Snapshot(dir.Path()), before);
        EXPECT_FALSE(fs::exists(dir / "laps"));
    }
}

// The report and the plot follow every other output's rule: a file the user may not write, a FIFO
// and a folder of their name are refused (exit 4, no hang) and stay as they were.
TEST(ReliabilityOutputs, TheReportAndThePlotReplaceOnlyWhatMayBeReplaced) {
    TempDir dir;
    fs::permissions(dir.Path(), fs::perms::all);
    const std::string run = WriteRun(dir / "run.dtb", 1);
    fs::permissions(run, fs::perms::all);
    for (const char* name : {"r.csv", "p.png"}) {
        WriteFile(dir / name, "an earlier file");
        fs::permissions(dir / name,
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    ASSERT_EQ(::mkfifo((dir / "fifo.txt").c_str(), 0666), 0);
    ASSERT_EQ(::mkfifo((dir / "fifo.png").c_str(), 0666), 0);
    fs::create_directory(dir / "folder.json");
    fs::create_directory(dir / "folder.png");
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"--report", "r.csv"},  {"--plot", "p.png"},         {"--report", "fifo.txt"},
        {"--plot", "fifo.png"}, {"--report", "folder.json"}, {"--plot", "folder.png"}};
    const auto before = Snapshot(dir.Path());
    for (const auto& [option, name] : cases) {
        SCOPED_TRACE(name);
        const auto r = Child(ProgramPath("kestr2aviHD"), {option, (dir / name).string(), run},
                             ChildOptions{std::nullopt, true})
                           .Finish(std::chrono::seconds(60));
        EXPECT_FALSE(r.TimedOut);
        EXPECT_EQ(r.ExitCode, 4) << r.Output << r.Errors;
        EXPECT_TRUE(Contains(r.Errors, "Could not replace " + (dir / name).string())) << r.Errors;
    }
    EXPECT_EQ(Snapshot(dir.Path()), before);
    EXPECT_TRUE(fs::is_fifo(dir / "fifo.txt"));
    EXPECT_TRUE(fs::is_directory(dir / "folder.json"));
    EXPECT_EQ(FileNames(dir.Path()),
              (std::vector<std::string>{"fifo.png", "fifo.txt", "folder.json", "folder.png",
                                        "p.png", "r.csv", "run.dtb"}));
}

// --frame writes pictures and --export videos, by the extension: a run named where the output
// belongs (its name forgotten) is refused and stays; each picture format is written as itself.
TEST(ReliabilityOutputs, EachOutputTakesOnlyItsOwnFormats) {
    TempDir dir;
    const std::string fast = WriteRun(dir / "lap_fast.dtb", 2);
    const std::string slow = WriteRun(dir / "lap_slow.dtb", 3);
    const std::vector<std::vector<std::string>> refused = {
        {"--frame", fast, slow},
        {"--frame", (dir / "x.txt").string(), slow},
        {"--frame", (dir / "x").string(), slow},
        {"--frame", (dir / "x.jpg").string(), "--transparent", slow},
        {"--export", fast, slow},
        {"--export", (dir / "x.mkv").string(), slow},
    };
    const auto before = Snapshot(dir.Path());
    for (const auto& args : refused) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        const auto r = RunChild(ProgramPath("kestr2aviHD"), args);
        EXPECT_EQ(r.ExitCode, 2) << r.Errors;
        EXPECT_EQ(Snapshot(dir.Path()), before);
    }
    const std::map<std::string, std::string> formats = {
        {"png", "png"}, {"jpg", "jpeg"}, {"jpeg", "jpeg"}, {"bmp", "bmp"}, {"webp", "webp"}};
    for (const auto& [extension, format] : formats) {
        SCOPED_TRACE(extension);
        const fs::path out = dir / ("view." + extension);
        const auto r = RunChild(ProgramPath("kestr2aviHD"), {"--frame", out.string(), slow});
        ASSERT_EQ(r.ExitCode, 0) << r.Errors;
        QImageReader reader(QString::fromStdString(out.string()));
        EXPECT_EQ(reader.format().toStdString(), format);
        EXPECT_EQ(reader.size(), QSize(EditionHD.FrameWidth, EditionHD.FrameHeight));
    }
}

// --onto follows the plain export's rule: a read-only file of another user and a FIFO of the
// output's name are refused (exit 4, no hang) and stay as they were.
TEST(ReliabilityOutputs, TheCompositeRefusesWhatThePlainExportRefuses) {
    TempDir dir;
    fs::permissions(dir.Path(), fs::perms::all);
    const std::string run = WriteRun(dir / "run.dtb", 1);
    cliptest::TClipRecipe recipe;
    recipe.Seconds = 1;
    recipe.Audio = "";
    cliptest::MakeClip(dir / "camera.mp4", recipe);
    fs::permissions(dir / "camera.mp4", fs::perms::all);
    fs::permissions(dir / "run.dtb", fs::perms::all);
    WriteFile(dir / "o.mp4", "an earlier composite");
    fs::permissions(dir / "o.mp4",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    ASSERT_EQ(::mkfifo((dir / "fifo.mp4").c_str(), 0666), 0);
    for (const char* out : {"o.mp4", "fifo.mp4"}) {
        SCOPED_TRACE(out);
        for (const bool composite : {false, true}) {
            std::vector<std::string> args{"--export", (dir / out).string()};
            if (composite)
                args.insert(args.end(), {"--onto", (dir / "camera.mp4").string(), "--sync", "0"});
            args.push_back(run);
            const auto r = Child(ProgramPath("kestr2aviHD"), args, ChildOptions{std::nullopt, true})
                               .Finish(std::chrono::seconds(60));
            EXPECT_FALSE(r.TimedOut);
            EXPECT_EQ(r.ExitCode, 4) << r.Output << r.Errors;
            EXPECT_TRUE(Contains(r.Errors, "Could not replace " + (dir / out).string()))
                << r.Errors;
        }
    }
    EXPECT_EQ(ReadFile(dir / "o.mp4"), "an earlier composite");
    EXPECT_TRUE(fs::is_fifo(dir / "fifo.mp4"));
    EXPECT_EQ(FileNames(dir.Path()),
              (std::vector<std::string>{"camera.mp4", "fifo.mp4", "o.mp4", "run.dtb"}));
}

// SIGINT, SIGTERM or SIGHUP (the terminal closed) in the middle of a headless export: the program
// stops, removes its temporary file and exits with 128 + the signal; the earlier video is
// untouched.
TEST(ReliabilityOutputs, AStopSignalRemovesTheTemporaryFile) {
    TempDir inputs;
    const std::string run = WriteRun(inputs / "run.dtb", 120);
    for (const char* name : {"clip.avi", "clip.mp4"}) {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(signal));
            TempDir out;
            WriteFile(out / name, "an earlier video");
            Child child(ProgramPath("kestr2avi"), {"--export", (out / name).string(), run});
            bool begun = false;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!begun && child.Running() && std::chrono::steady_clock::now() < deadline) {
                for (const auto& e : fs::directory_iterator(out.Path()))
                    if (e.path().extension() == ".part" && e.file_size() > 10'000) begun = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            ASSERT_TRUE(begun) << "the export ended before it could be stopped";
            child.Signal(signal);
            const auto r = child.Finish(std::chrono::seconds(60));
            EXPECT_EQ(r.Signal, 0);
            EXPECT_EQ(r.ExitCode, 128 + signal) << r.Errors;
            EXPECT_FALSE(Contains(r.Output, "Wrote")) << r.Output;
            EXPECT_EQ(FileNames(out.Path()), std::vector<std::string>{name});
            EXPECT_EQ(ReadFile(out / name), "an earlier video");
        }
    }
}

// A hundred stale temporary files of the output's name (as an earlier version named them) and an
// output name of the longest length the folder allows: the export is written all the same.
TEST(ReliabilityOutputs, LeftoversAndLongNamesNeverStopAnExport) {
    TempDir inputs;
    const std::string run = WriteRun(inputs / "run.dtb", 2);
    for (const char* ext : {".mp4", ".avi"}) {
        SCOPED_TRACE(ext);
        TempDir out;
        const fs::path stale = out / (std::string("clip") + ext);
        WriteFile(stale.string() + ".part", "stale");
        for (int n = 2; n <= 100; ++n) WriteFile(stale.string() + ".part" + std::to_string(n), "");
        const fs::path longest = out / (std::string(NAME_MAX - 4, 'a') + ext);
        for (const fs::path& file : {stale, longest}) {
            const auto r = RunChild(ProgramPath("kestr2avi"), {"--export", file.string(), run});
            EXPECT_EQ(r.ExitCode, 0) << r.Errors;
            EXPECT_GT(testsupport::FfprobeFrames(file), 0);
        }
        EXPECT_EQ(FileNames(out.Path()).size(), 102u);  // the two videos and the leftovers
    }
}

// A full disk while a picture or the report is written: exit 4, the message says why, the earlier
// file stays and nothing is left over. A small tmpfs where the machine lets the test mount one,
// else a limit on the size of the files the program writes.
TEST(ReliabilityOutputs, AFullDiskKeepsTheEarlierFile) {
    TempDir inputs;
    const std::string run = WriteRun(inputs / "run.dtb", 2);
    // Sizes that leave no room at all, or room for the first part of the file (the picture of 6
    // MB).
    const struct {
        const char* Option;
        const char* Name;
        const char* Size;
    } cases[] = {{"--frame", "view.png", "size=4k"},
                 {"--frame", "view.bmp", "size=1m"},
                 {"--plot", "plot.png", "size=8k"},
                 {"--report", "report.csv", "size=4k"}};
    for (const auto& [option, name, size] : cases) {
        SCOPED_TRACE(name);
        TempDir out;
        const bool tmpfs = ::mount("tmpfs", out.Path().c_str(), "tmpfs", 0, size) == 0;
        WriteFile(out / name, "an earlier file");
        const auto r =
            RunChild(ProgramPath("kestr2aviHD2"), {option, (out / name).string(), run},
                     ChildOptions{tmpfs ? std::nullopt : std::optional<rlim_t>(100), false});
        EXPECT_EQ(r.ExitCode, 4) << r.Errors;
        EXPECT_TRUE(Contains(r.Errors, (out / name).string())) << r.Errors;
        EXPECT_TRUE(Contains(r.Errors, tmpfs ? "No space left on device" : "File too large"))
            << r.Errors;
        EXPECT_EQ(ReadFile(out / name), "an earlier file");
        EXPECT_EQ(FileNames(out.Path()), std::vector<std::string>{name});
        if (tmpfs) ::umount(out.Path().c_str());
    }
}
