/*
 * Checks the one-line settings file that holds the chosen codec's list index, and where the main
 * window keeps it. ReadSavedCodecIndex turns the file's first line into an int, with 0 when the
 * file or the number is unusable. RestoredIndex decides whether that value names an entry in the
 * codec list. WriteSettingsFile replaces the whole file with the index and a CRLF. A TFormMain
 * reads the file when it is built and writes it on close. It uses the program's folder when that
 * folder takes files and a fallback folder when it does not, and it reports through TDialogs only
 * when no place takes the file.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <filesystem>

#include "app/MainWindow.h"
#include "app/Settings.h"
#include "support/TestSupport.h"

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {
// Converts a std::filesystem path into the QString that the settings functions and TFormMain take.
QString Q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }
}  // namespace

TEST(Settings, SavedPositionAndRestoredEntry) {
    struct Case {
        const char* name;
        std::optional<std::string> content;  // nothing: no file
        int saved;
        int count;
        int restored;
    };
    // Only the first line counts. A word, an empty file or a number beyond int range reads as 0. A
    // negative number is read as it stands but is never restored.
    const Case cases[] = {
        {"missing", std::nullopt, 0, 3, 0},
        {"empty", "", 0, 3, 0},
        {"a word", "fast\r\n", 0, 3, 0},
        {"minus one", "-1\r\n", -1, 3, 0},
        {"several lines", "1\r\n2\r\nxyz\r\n", 1, 3, 1},
        {"lone LF", "2\n", 2, 3, 2},
        {"past the list", "2\r\n", 2, 2, 0},
        {"seven of two", "7\r\n", 7, 3, 0},
        {"beyond 32 bits", "99999999999\r\n", 0, 3, 0},
        {"a megabyte of digits", std::string(1 << 20, '7'), 0, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto path = dir / "Kestr2AviHD2.ini";
        if (c.content) WriteFile(path, *c.content);
        const int saved = ReadSavedCodecIndex(Q(path));
        EXPECT_EQ(saved, c.saved);
        // A saved index is kept only when 0 <= saved < count. For example, 2 of 3 entries gives 2,
        // while 2 of 2 and 7 of 3 both give 0.
        EXPECT_EQ(RestoredIndex(saved, c.count), c.restored);
    }
}

TEST(Settings, AFolderOrUnreadableFileGivesZero) {
    TempDir dir;
    // A folder with the file's name cannot be read as a file, so the read falls back to 0.
    std::filesystem::create_directory(dir / "Kestr2Avi.ini");
    EXPECT_EQ(ReadSavedCodecIndex(Q(dir / "Kestr2Avi.ini")), 0);
}

TEST(Settings, WriteReplacesTheFileWithOneLine) {
    TempDir dir;
    const auto path = dir / "Kestr2AviHD.ini";
    // The file's three lines are all replaced, leaving only "-1\r\n".
    WriteFile(path, "1\r\n2\r\n3\r\n");
    QString error;
    ASSERT_TRUE(WriteSettingsFile(Q(path), -1, error));
    EXPECT_EQ(ReadFile(path), "-1\r\n");
}

TEST(Settings, WriteIntoAMissingFolderFailsWithReason) {
    TempDir dir;
    QString error;
    // The parent folder does not exist, and the error text names it.
    EXPECT_FALSE(WriteSettingsFile(Q(dir / "gone" / "Kestr2Avi.ini"), 0, error));
    EXPECT_TRUE(error.contains("gone")) << error.toStdString();
}

namespace {
// Collects error messages in place of showing them, so a test can count them and read what they
// say.
class RecordingDialogs : public TDialogs {
  public:
    void ShowError(QWidget*, const QString& message) override { Errors << message; }
    QStringList Errors;
};
}  // namespace

TEST(Settings, WindowReadsAtStartAndWritesOnClose) {
    for (const TEdition* e : AllEditions) {
        SCOPED_TRACE(e->ProgramName);
        TempDir dir;
        const auto ini = dir / std::string(e->SettingsFileName);
        // The file's first line, 1, is the index the window should restore. The second line is
        // ignored.
        WriteFile(ini, "1\r\n5\r\n");
        auto dialogs = std::make_shared<RecordingDialogs>();
        {
            // The program folder and the second folder are both the temporary folder, so the
            // settings file written above is the one the window finds.
            TFormMain form(*e, dialogs, {Q(dir.Path()), Q(dir.Path())});
            EXPECT_EQ(form.Model().SavedCodecIndex, 1);
            EXPECT_EQ(form.Model().ExeDir, dir.Path().string() + "/");
            ASSERT_GE(form.ComboBox1->count(), 1);
            EXPECT_EQ(form.ComboBox1->itemText(0), "No Compression");
            // Index 1 exists only when the list holds more than "No Compression", so otherwise the
            // window falls back to 0.
            const int expected = form.ComboBox1->count() > 1 ? 1 : 0;
            EXPECT_EQ(form.ComboBox1->currentIndex(), expected);
            form.show();
            form.close();
            // Closing the window writes the combo box's current index back as a single line.
            EXPECT_EQ(ReadFile(ini), std::to_string(expected) + "\r\n");
        }
        EXPECT_TRUE(dialogs->Errors.isEmpty());
    }
}

TEST(Settings, AProgramFolderThatTakesNoFilesKeepsThemInTheUsersFolder) {
    // Root may write anywhere: a "folder" below a plain file refuses files to anyone.
    TempDir dir;
    // A plain file named "program" makes "program/bin" a folder that can never take files, even
    // for a user who may write anywhere.
    WriteFile(dir / "program", "");
    const QString exeDir = Q(dir / "program" / "bin");
    const auto config = dir / "config" / "Kestr2Avi";
    auto dialogs = std::make_shared<RecordingDialogs>();
    int chosen = 0;
    {
        TFormMain form(EditionHD2, dialogs, {exeDir, Q(dir.Path()), Q(config)});
        ASSERT_GE(form.ComboBox1->count(), 2);
        // The program folder cannot take files, so the settings path moves to the third folder
        // given, which is created when needed.
        EXPECT_EQ(form.SettingsPath(), Q(config / "Kestr2AviHD2.ini"));
        chosen = form.ComboBox1->count() - 1;
        form.ComboBox1->setCurrentIndex(chosen);
        form.show();
        EXPECT_TRUE(form.close());
    }
    EXPECT_TRUE(dialogs->Errors.isEmpty()) << dialogs->Errors.join('\n').toStdString();
    EXPECT_EQ(ReadFile(config / "Kestr2AviHD2.ini"), std::to_string(chosen) + "\r\n");
    // A second window built with the same folders reads the fallback file and restores the index
    // chosen before the close.
    TFormMain again(EditionHD2, dialogs, {exeDir, Q(dir.Path()), Q(config)});
    EXPECT_EQ(again.ComboBox1->currentIndex(), chosen);

    // Beside the program where its folder takes files, as always.
    TFormMain beside(EditionHD2, dialogs, {Q(dir.Path()), Q(dir.Path()), Q(config)});
    // When the program folder does take files, the settings file sits beside the program even
    // though a fallback folder is given.
    EXPECT_EQ(beside.SettingsPath(), Q(dir / "Kestr2AviHD2.ini"));
}

TEST(Settings, CloseShowsTheReasonOnlyWhenNoPlaceTakesTheFileAndStillCloses) {
    TempDir dir;
    WriteFile(dir / "file", "");
    auto dialogs = std::make_shared<RecordingDialogs>();
    // The program folder does not exist, and the fallback lies below a plain file, so no place can
    // take the settings file.
    TFormMain form(EditionHD, dialogs,
                   {Q(dir / "no-such-folder"), Q(dir.Path()), Q(dir / "file" / "config")});
    form.show();
    // The close still succeeds after the failed write, and exactly one error, naming the file, is
    // shown.
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
    ASSERT_EQ(dialogs->Errors.size(), 1);
    EXPECT_TRUE(dialogs->Errors[0].contains("Kestr2AviHD.ini"));
}
