// Faults as the window's user meets them: an export whose compressor refuses the settings, whose
// folder disappears or whose disk fills; settings files that are folders, huge or unreadable. Each
// ends with one error box (or the silent fallback), the window usable again, and no earlier file
// lost.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <csignal>

#include "FormTestSupport.h"
#include "app/Settings.h"

using namespace formtest;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;
namespace fs = std::filesystem;

namespace {

const std::string EarlierVideo = "an earlier video the user wants to keep";

// After a failed export: the window is usable again and shows the one error.
void ExpectWindowRestored(Window& w) {
    EXPECT_FALSE(w.form.ExportRunning());
    for (QWidget* c : w.form.ExportLockedControls()) EXPECT_TRUE(c->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(w.dialogs->Errors.size(), 1) << w.dialogs->Errors.join(" | ").toStdString();
}

int EntryStartingWith(const QComboBox* list, const QString& code) {
    for (int i = 0; i < list->count(); ++i)
        if (list->itemText(i).startsWith(code + " ")) return i;
    return -1;
}

// The window's export with a file-size limit on this process (run in a child by a death test):
// prints the error boxes and whether the earlier file survived, then ends the process.
[[noreturn]] void ExportIntoAFullDisk(const char* code) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlim_t bytes = 3'000'000;
    const rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::string report;
    {
        Window w(EditionSD);
        w.LoadByButton(w.WriteRun("a.dtb", StraightRun(35, 139, 120)));
        const int entry = code[0] ? EntryStartingWith(w.form.ComboBox1, code) : 0;
        w.form.ComboBox1->setCurrentIndex(entry);
        w.form.ComboBox1Change();
        WriteFile(w.dir / "clip.avi", EarlierVideo);
        w.dialogs->Answers.push_back(Q(w.dir / "clip.avi"));
        w.form.ButtonGoClick();
        WaitForExport(w.form);
        report = w.dialogs->Errors.join(" | ").toStdString();
        if (ReadFile(w.dir / "clip.avi") == EarlierVideo) report += " | earlier file kept";
        if (!TemporaryLeftIn(w.dir.Path())) report += " | nothing left over";
    }
    std::fprintf(stderr, "%s\n", report.c_str());
    std::fflush(stderr);
    std::_Exit(0);
}

}  // namespace

// Every listed compressor opens for the export's frames, so the refusal comes from settings kept
// for it (a preset x264 does not know): the compressor fails to open when the video begins.
TEST(FormFault, ACompressorThatRefusesTheSettingsShowsWhyAndKeepsTheEarlierFile) {
    Window w(EditionSD);
    const int entry = EntryStartingWith(w.form.ComboBox1, "H264");
    ASSERT_GT(entry, 0);
    w.form.ComboBox1->setCurrentIndex(entry);
    w.form.ComboBox1Change();
    w.form.AviWriter.ConfigureCompressor([](const TCompressorInfo&, TCompressorSettings& s) {
        s.Preset = "no-such-preset";
        return true;
    });
    w.LoadByButton(w.WriteRun("a.dtb", StraightRun(35, 139, 5)));
    WriteFile(w.dir / "clip.avi", EarlierVideo);
    w.dialogs->Answers.push_back(Q(w.dir / "clip.avi"));
    w.form.ButtonGoClick();
    WaitForExport(w.form);
    ExpectWindowRestored(w);
    ASSERT_FALSE(w.dialogs->Errors.isEmpty());
    EXPECT_TRUE(
        w.dialogs->Errors[0].startsWith(QStringLiteral("圧縮ストリームを作成できませんでした")))
        << w.dialogs->Errors[0].toStdString();
    EXPECT_EQ(w.form.LabelProgress->text(), "0%");
    EXPECT_EQ(ReadFile(w.dir / "clip.avi"), EarlierVideo);
    EXPECT_FALSE(TemporaryLeftIn(w.dir.Path()));
}

TEST(FormFault, TheOutputFolderRemovedMidRunIsReportedAtTheEnd) {
    for (const char* code : {"", "MJPG"}) {
        SCOPED_TRACE(code);
        Window w(EditionSD);
        if (*code) {
            w.form.ComboBox1->setCurrentIndex(EntryStartingWith(w.form.ComboBox1, code));
            w.form.ComboBox1Change();
        }
        w.LoadByButton(w.WriteRun("a.dtb", StraightRun(35, 139, 30)));
        const fs::path out = w.dir / "videos";
        fs::create_directory(out);
        QObject::connect(&w.form.ExportRun(), &TExportRun::FrameMade, [&](int n) {
            if (n == 3) fs::remove_all(out);
        });
        w.dialogs->Answers.push_back(Q(out / "clip.avi"));
        w.form.ButtonGoClick();
        WaitForExport(w.form);
        ExpectWindowRestored(w);
        ASSERT_FALSE(w.dialogs->Errors.isEmpty());
        const QString& message = w.dialogs->Errors[0];
        EXPECT_TRUE(message.contains(Q(out / "clip.avi"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("ファイルまたはフォルダがありません")))
            << message.toStdString();
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST(FormFault, AFullDiskShowsWhyAndKeepsTheEarlierFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: no threads are copied
    for (const char* code : {"", "MJPG"}) {
        SCOPED_TRACE(code);
        EXPECT_EXIT(ExportIntoAFullDisk(code), ::testing::ExitedWithCode(0),
                    "ファイルが大きすぎます.* \\| earlier file kept \\| nothing left over");
    }
}

TEST(FormFault, SettingsFilesThatAreFoldersOrHugeStartWithTheFirstEntry) {
    {
        TempDir dir;
        const auto ini = dir / std::string(EditionHD2.SettingsFileName);
        fs::create_directory(ini);
        auto dialogs = std::make_shared<ScriptedDialogs>();
        const auto config = dir / "config";
        TFormMain form(EditionHD2, dialogs, {Q(dir.Path()), Q(dir.Path()), Q(config)});
        EXPECT_EQ(form.ComboBox1->currentIndex(), 0);
        EXPECT_TRUE(dialogs->Errors.isEmpty());  // nothing said at start
        form.show();
        EXPECT_TRUE(form.close());
        EXPECT_FALSE(form.isVisible());
        // The folder in the file's place is left alone; the choice goes to the user's folder.
        EXPECT_TRUE(dialogs->Errors.isEmpty()) << dialogs->Errors.join('\n').toStdString();
        EXPECT_TRUE(fs::is_directory(ini));
        EXPECT_EQ(ReadFile(config / std::string(EditionHD2.SettingsFileName)), "0\r\n");
    }
    {
        TempDir dir;
        const auto ini = dir / std::string(EditionSD.SettingsFileName);
        WriteFile(ini, std::string(1 << 20, '1'));
        auto dialogs = std::make_shared<ScriptedDialogs>();
        TFormMain form(EditionSD, dialogs, {Q(dir.Path()), Q(dir.Path())});
        EXPECT_EQ(form.ComboBox1->currentIndex(), 0);
        form.show();
        form.close();
        EXPECT_TRUE(dialogs->Errors.isEmpty());
        EXPECT_EQ(ReadFile(ini), "0\r\n");
    }
}

// A settings file that is there but cannot be read: the window says why, once, as a failing step
// of its start, and starts with the first entry. Root reads any file, so the window is made with
// the rights of `nobody` for the while.
TEST(FormFault, AnUnreadableSettingsFileIsReportedAndTheFirstEntryTaken) {
    TempDir dir;
    fs::permissions(dir.Path(), fs::perms::all);  // nobody may look inside
    const auto ini = dir / std::string(EditionHD2.SettingsFileName);
    WriteFile(ini, "1\r\n");
    fs::permissions(ini, fs::perms::none);
    constexpr uid_t Nobody = 65534;
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::setegid(Nobody), 0);
        ASSERT_EQ(::seteuid(Nobody), 0);
    }
    auto dialogs = std::make_shared<ScriptedDialogs>();
    auto form =
        std::make_unique<TFormMain>(EditionHD2, dialogs, TFormPlaces{Q(dir.Path()), Q(dir.Path())});
    if (root) {
        ASSERT_EQ(::seteuid(0), 0);
        ASSERT_EQ(::setegid(0), 0);
    }
    EXPECT_EQ(form->ComboBox1->currentIndex(), 0);
    ASSERT_EQ(dialogs->Errors.size(), 1);
    EXPECT_TRUE(dialogs->Errors[0].contains(Q(ini)) &&
                dialogs->Errors[0].contains(QStringLiteral("アクセスが拒否されました")))
        << dialogs->Errors[0].toStdString();
}

// Root reads any file, so the reading is done by a child with the rights of `nobody`.
TEST(FormFault, AnUnreadableSettingsFileGivesTheFirstEntry) {
    TempDir dir;
    const auto ini = dir / "Kestr2AviHD2.ini";
    WriteFile(ini, "1\r\n");
    fs::permissions(ini, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(ReadSavedCodecIndex(Q(ini)), 1);  // the owner reads it
    const pid_t pid = ::fork();
    if (pid == 0) {
        constexpr uid_t Nobody = 65534;
        if (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0) ::_exit(100);
        ::_exit(ReadSavedCodecIndex(Q(ini)) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
