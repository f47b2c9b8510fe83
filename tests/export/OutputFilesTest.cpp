// The output rule shared by every writer: temporary names that never collide and fit any output
// name, one rule for what may be replaced, and the test for an output that is one of the inputs.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <climits>
#include <cstring>
#include <filesystem>
#include <set>

#include "export/OutputFiles.h"
#include "support/TestSupport.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;
namespace fs = std::filesystem;

// Stale temporary files of earlier runs (under the names an earlier version used, and a hundred
// more) never stop a new one, and each new name is one nobody else holds.
TEST(OutputFiles, TemporaryNamesNeverCollideWithLeftovers) {
    TempDir dir;
    const std::string out = (dir / "clip.mp4").string();
    WriteFile(dir / "clip.mp4.part", "stale");
    for (int n = 2; n <= 100; ++n) WriteFile(dir / ("clip.mp4.part" + std::to_string(n)), "stale");
    std::set<std::string> names;
    for (int k = 0; k < 200; ++k) {
        const std::string name = CreateTemporaryBeside(out);
        ASSERT_FALSE(name.empty()) << k;
        EXPECT_EQ(fs::path(name).parent_path(), dir.Path());
        EXPECT_EQ(ReadFile(name), "");
        EXPECT_TRUE(names.insert(name).second) << name;
    }
    for (const std::string& name : names) RemoveTemporary(name);
    EXPECT_EQ(ReadFile(dir / "clip.mp4.part"), "stale");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 100);
}

// An output name as long as the folder allows still gets a temporary name beside it, cut on a
// character boundary, and is put in place under its own full name.
TEST(OutputFiles, AnOutputNameOfTheLongestLengthWorks) {
    TempDir dir;
    const std::string day = "\xe6\x97\xa5";  // three bytes of UTF-8
    for (const std::string& stem : {std::string(NAME_MAX - 4, 'a'),
                                    std::string(NAME_MAX - 16, 'a') + day + day + day + day}) {
        const fs::path out = dir / (stem + ".mp4");
        ASSERT_EQ(out.filename().string().size(), std::size_t(NAME_MAX));
        const std::string temporary = CreateTemporaryBeside(out.string());
        ASSERT_FALSE(temporary.empty()) << std::strerror(errno);
        const std::string name = fs::path(temporary).filename().string();
        EXPECT_LE(name.size(), std::size_t(NAME_MAX));
        EXPECT_EQ(QString::fromUtf8(name.data(), qsizetype(name.size())).toStdString(), name);
        WriteFile(temporary, "complete");
        std::string error;
        ASSERT_TRUE(PutInPlace(temporary, out.string(), error)) << error;
        EXPECT_EQ(ReadFile(out), "complete");
        EXPECT_FALSE(fs::exists(temporary));
    }
}

TEST(OutputFiles, WhatMayBeReplaced) {
    TempDir dir;
    WriteFile(dir / "plain.mp4", "x");
    fs::create_directory(dir / "folder.mp4");
    ASSERT_EQ(::mkfifo((dir / "fifo.mp4").c_str(), 0666), 0);
    EXPECT_EQ(ReplaceRefusal((dir / "plain.mp4").string()), "");
    EXPECT_EQ(ReplaceRefusal((dir / "new.mp4").string()), "");
    EXPECT_EQ(ReplaceRefusal((dir / "folder.mp4").string()),
              "Could not replace " + (dir / "folder.mp4").string() + ": it is a folder");
    EXPECT_EQ(ReplaceRefusal((dir / "fifo.mp4").string()),
              "Could not replace " + (dir / "fifo.mp4").string() + ": it is not a regular file");
}

// The same file through another path, a symbolic link or a hard link is the input; a file of the
// same content is not.
TEST(OutputFiles, AnOutputThatIsAnInputIsFoundThroughAnyName) {
    TempDir dir;
    fs::create_directory(dir / "sub");
    WriteFile(dir / "camera.mp4", "camera");
    WriteFile(dir / "copy.mp4", "camera");
    fs::create_hard_link(dir / "camera.mp4", dir / "sub" / "hard.mp4");
    fs::create_symlink(dir / "camera.mp4", dir / "soft.mp4");
    const std::string camera = (dir / "camera.mp4").string();
    const std::vector<std::string> inputs{"", (dir / "run.dtb").string(), camera};
    for (const fs::path& same : {dir / "camera.mp4", dir / "sub" / ".." / "camera.mp4",
                                 dir / "sub" / "hard.mp4", dir / "soft.mp4"})
        EXPECT_EQ(InputNamedBy(same.string(), inputs), camera) << same;
    for (const fs::path& other : {dir / "copy.mp4", dir / "new.mp4"})
        EXPECT_EQ(InputNamedBy(other.string(), inputs), "") << other;
}

}  // namespace
