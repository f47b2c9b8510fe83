// Faults during a headless export, made to happen for real: a full disk (a file-size limit on the
// program), the output folder removed while the video is written, an output the user may not
// write, a compressor that refuses the export's settings. Each ends with exit status 4 and a
// message, and an earlier file of the output's name is still there, unchanged.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "../app/FormTestSupport.h"
#include "ReliabilityTestSupport.h"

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

const std::string EarlierVideo = "an earlier video the user wants to keep";

// A run of `seconds` seconds (one sample a second) in its own folder, apart from the output's.
std::string WriteRun(const TempDir& dir, int seconds) {
    const auto path = dir / ("run" + std::to_string(seconds) + ".dtb");
    EXPECT_TRUE(WriteDtbFile(path.string(), formtest::StraightRun(35, 139, seconds + 1)));
    return path.string();
}

std::vector<std::string> ExportArgs(const fs::path& out, const std::string& compressor,
                                    const std::string& run) {
    std::vector<std::string> args{"--export", out.string()};
    if (!compressor.empty()) args.insert(args.end(), {"--compressor", compressor});
    args.push_back(run);
    return args;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

TEST(ReliabilityExport, AFullDiskEndsWithAMessageAndKeepsTheEarlierFile) {
    TempDir inputs;
    const std::string run = WriteRun(inputs, 20);
    struct Case {
        const char* compressor;
        rlim_t limit;  // bytes one file may reach
    };
    const Case cases[] = {
        {"", 100},          // not even the headers fit
        {"", 3'000'000},    // a few 1 MB frames fit, then the disk is full
        {"MJPG", 100},      //
        {"MJPG", 300'000},  // several compressed frames fit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.compressor) + " limit " + std::to_string(c.limit));
        TempDir out;
        WriteFile(out / "clip.avi", EarlierVideo);
        const auto r =
            RunChild(ProgramPath("kestr2avi"), ExportArgs(out / "clip.avi", c.compressor, run),
                     ChildOptions{c.limit, false});
        EXPECT_FALSE(r.TimedOut);
        EXPECT_EQ(r.Signal, 0);
        EXPECT_EQ(r.ExitCode, 4) << r.Errors;
        EXPECT_TRUE(Contains(r.Errors, "File too large")) << r.Errors;
        EXPECT_TRUE(Contains(r.Errors, "clip.avi")) << r.Errors;
        EXPECT_FALSE(Contains(r.Errors, "holds frames")) << r.Errors;  // no file is claimed
        EXPECT_FALSE(Contains(r.Output, "Wrote")) << r.Output;
        EXPECT_EQ(ReadFile(out / "clip.avi"), EarlierVideo);
        EXPECT_EQ(FileNames(out.Path()), std::vector<std::string>{"clip.avi"});
    }
}

TEST(ReliabilityExport, TheOutputFolderRemovedMidRunIsReported) {
    TempDir inputs;
    struct Case {
        const char* compressor;
        int seconds;           // long enough to be caught mid-run
        std::uintmax_t bytes;  // the output has grown this far when its folder is removed
    };
    const Case cases[] = {{"", 30, 3'000'000}, {"MJPG", 240, 200'000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.compressor);
        const std::string run = WriteRun(inputs, c.seconds);
        TempDir parent;
        const fs::path out = parent / "videos";
        fs::create_directory(out);
        Child child(ProgramPath("kestr2avi"), ExportArgs(out / "clip.avi", c.compressor, run));
        bool removedMidRun = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (child.Running() && std::chrono::steady_clock::now() < deadline) {
            std::error_code ec;
            std::uintmax_t written = 0;
            for (const auto& e : fs::directory_iterator(out, ec)) written += e.file_size(ec);
            if (written >= c.bytes) {
                fs::remove_all(out);
                removedMidRun = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(removedMidRun) << "the export ended before its folder could be removed";
        const auto r = child.Finish();
        EXPECT_FALSE(r.TimedOut);
        EXPECT_EQ(r.ExitCode, 4) << r.Output << r.Errors;
        EXPECT_TRUE(Contains(r.Errors, (out / "clip.avi").string())) << r.Errors;
        EXPECT_TRUE(Contains(r.Errors, "No such file or directory")) << r.Errors;
        EXPECT_FALSE(Contains(r.Output, "Wrote")) << r.Output;
        EXPECT_FALSE(fs::exists(out));  // not made again behind the user's back
    }
}

// The tests run as root, who may write anything; the program runs as `nobody` here.
TEST(ReliabilityExport, AnOutputTheUserMayNotWriteIsRefusedAndLeftAlone) {
    TempDir inputs;
    const std::string run = WriteRun(inputs, 3);
    for (const char* compressor : {"", "MJPG"}) {
        SCOPED_TRACE(compressor);
        // A folder everybody may write, holding a read-only video of another user.
        TempDir open;
        fs::permissions(open.Path(), fs::perms::all);
        WriteFile(open / "clip.avi", EarlierVideo);
        fs::permissions(open / "clip.avi",
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        auto r = RunChild(ProgramPath("kestr2avi"), ExportArgs(open / "clip.avi", compressor, run),
                          ChildOptions{std::nullopt, true});
        EXPECT_EQ(r.ExitCode, 4) << r.Output << r.Errors;
        EXPECT_TRUE(Contains(r.Errors, (open / "clip.avi").string())) << r.Errors;
        EXPECT_TRUE(Contains(r.Errors, *compressor ? "Could not delete" : "Permission denied"))
            << r.Errors;
        EXPECT_EQ(ReadFile(open / "clip.avi"), EarlierVideo);
        EXPECT_EQ(FileNames(open.Path()), std::vector<std::string>{"clip.avi"});

        // A folder of another user that nobody else may write into.
        TempDir closed;
        r = RunChild(ProgramPath("kestr2avi"), ExportArgs(closed / "clip.avi", compressor, run),
                     ChildOptions{std::nullopt, true});
        EXPECT_EQ(r.ExitCode, 4) << r.Output << r.Errors;
        EXPECT_TRUE(Contains(r.Errors, "clip.avi")) << r.Errors;
        EXPECT_TRUE(Contains(r.Errors, "Permission denied")) << r.Errors;
        EXPECT_TRUE(FileNames(closed.Path()).empty());
    }
}

TEST(ReliabilityExport, AFolderOfTheOutputsNameIsNeitherRemovedNorFilled) {
    TempDir inputs;
    const std::string run = WriteRun(inputs, 3);
    for (const char* compressor : {"", "MJPG"}) {
        SCOPED_TRACE(compressor);
        TempDir out;
        fs::create_directory(out / "clip.avi");  // empty: a remove would succeed
        const auto r =
            RunChild(ProgramPath("kestr2avi"), ExportArgs(out / "clip.avi", compressor, run));
        EXPECT_EQ(r.ExitCode, 4) << r.Output << r.Errors;
        EXPECT_TRUE(Contains(r.Errors, "clip.avi")) << r.Errors;
        EXPECT_TRUE(fs::is_directory(out / "clip.avi"));
        EXPECT_EQ(FileNames(out.Path()), std::vector<std::string>{"clip.avi"});
    }
}

// MPEG-2 refuses the export's 1000/66 frames a second: it is not listed, and asking for it is
// refused before anything is written.
TEST(ReliabilityExport, ACompressorThatRefusesTheSettingsKeepsTheEarlierFile) {
    const auto list = testsupport::RunCommand(ProgramPath("kestr2avi"), {"--list-compressors"});
    EXPECT_FALSE(Contains(list.Output, "\nmpg2 ")) << list.Output;
    TempDir inputs, out;
    WriteFile(out / "clip.avi", EarlierVideo);
    const auto r = RunChild(ProgramPath("kestr2avi"),
                            ExportArgs(out / "clip.avi", "mpg2", WriteRun(inputs, 3)));
    EXPECT_EQ(r.ExitCode, 2) << r.Output << r.Errors;
    EXPECT_TRUE(Contains(r.Errors, "No compressor for mpg2 available")) << r.Errors;
    EXPECT_EQ(ReadFile(out / "clip.avi"), EarlierVideo);
    EXPECT_EQ(FileNames(out.Path()), std::vector<std::string>{"clip.avi"});
}
