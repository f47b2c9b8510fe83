/*
 * Tests how the main window's compressor list reaches the AVI writer, its setup dialog and its
 * settings file. The injected dialogs object stands in for the compressor's setup dialog and
 * records each compressor it is opened for. Choosing an entry and calling ComboBox1Change selects
 * that compressor in AviWriter, and ButtonSetupClick opens its setup only when a real compressor
 * is chosen. Closing the window saves the list position, and a new window built on the same
 * folders reads it back. TCompressorDialog is checked on its own against the H264 and MJPG
 * compressors.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "FormTestSupport.h"
#include "app/CompressorDialog.h"

using namespace formtest;

namespace {
// Answers the compressor dialog by changing the key-frame interval, and counts the calls.
class ConfiguringDialogs : public ScriptedDialogs {
  public:
    // Returns a callback rather than showing anything: each call records the compressor's code and
    // returns true with KeyFrameInterval set to 7, so the test sees which compressor setup was
    // opened for.
    TCompressorConfigure CompressorDialog(QWidget*) override {
        return [this](const TCompressorInfo& info, TCompressorSettings& settings) {
            Configured.push_back(info.Code);
            settings.KeyFrameInterval = 7;
            return true;
        };
    }
    std::vector<std::string> Configured;
};

// Starts at 1 to skip the first entry, which the test treats as "No Compression". Requiring a
// space after the code keeps "MJPG" from matching a longer code that begins the same way. Gives -1
// when no entry matches.
int IndexOfCode(QComboBox* list, const QString& code) {
    for (int i = 1; i < list->count(); ++i)
        if (list->itemText(i).startsWith(code + " ")) return i;
    return -1;
}
}  // namespace

TEST(FormCompressor, TheChoiceReachesTheWriterAndIsRestoredAtTheNextStart) {
    testsupport::TempDir dir;
    auto dialogs = std::make_shared<ConfiguringDialogs>();
    TFormMain f(EditionHD2, dialogs, {Q(dir.Path()), Q(dir.Path())});
    EXPECT_EQ(f.ComboBox1->currentIndex(), 0);
    EXPECT_EQ(f.AviWriter.CompressorCode(), "");
    f.ButtonSetupClick();
    EXPECT_TRUE(dialogs->Configured.empty());  // "No Compression": nothing opens

    const int mjpg = IndexOfCode(f.ComboBox1, "MJPG");
    ASSERT_GT(mjpg, 0);
    // Setting the index alone does not reach the writer here, so the test calls the change handler
    // itself.
    f.ComboBox1->setCurrentIndex(mjpg);
    f.ComboBox1Change();
    EXPECT_EQ(f.AviWriter.CompressorCode(), "MJPG");
    f.ButtonSetupClick();
    ASSERT_EQ(dialogs->Configured, std::vector<std::string>{"MJPG"});

    f.ComboBox3->setCurrentIndex(3);
    f.ComboBox3Change();
    EXPECT_EQ(f.AviWriter.Quality(), 6000);
    EXPECT_TRUE(dialogs->Errors.isEmpty());

    // The window has to be shown before it is closed for the close to save the list position. The
    // file then holds that index and CRLF, so an MJPG entry at 4 gives "4\r\n".
    f.show();
    f.close();
    EXPECT_EQ(testsupport::ReadFile(dir / "Kestr2AviHD2.ini"), std::to_string(mjpg) + "\r\n");
    // The next start restores the position and selects the same compressor.
    TFormMain again(EditionHD2, dialogs, {Q(dir.Path()), Q(dir.Path())});
    EXPECT_EQ(again.ComboBox1->currentIndex(), mjpg);
    EXPECT_EQ(again.AviWriter.CompressorCode(), "MJPG");
}

TEST(FormCompressor, AnEntryWhoseCompressorIsGoneShowsTheWritersMessage) {
    Window w(EditionSD);
    // The item's code matches no compressor the writer offers.
    w.form.ComboBox1->addItem("QQQQ Vanished", "QQQQ");
    w.form.ComboBox1->setCurrentIndex(w.form.ComboBox1->count() - 1);
    w.form.ComboBox1Change();
    ASSERT_EQ(w.dialogs->Errors.size(), 1);
    EXPECT_EQ(w.dialogs->Errors[0], QStringLiteral("QQQQ の圧縮形式がありません"));
    // The writer keeps no compressor, but the list stays on the broken entry rather than jumping
    // back.
    EXPECT_EQ(w.form.AviWriter.CompressorCode(), "");
    EXPECT_EQ(w.form.ComboBox1->currentIndex(), w.form.ComboBox1->count() - 1);
}

TEST(FormCompressor, DialogOffersWhatTheEncoderHas) {
    testsupport::TempDir dir;
    TFormMain f(EditionHD, nullptr, {Q(dir.Path()), Q(dir.Path())});
    f.AviWriter.SelectCompressor("H264");
    ASSERT_TRUE(f.AviWriter.Compressor());
    const TCompressorInfo& x264 = *f.AviWriter.Compressor();
    TCompressorSettings start;
    start.Chroma = TChroma::Yuv444;
    start.KeyFrameInterval = 30;
    TCompressorDialog dialog(x264, start);
    ASSERT_NE(dialog.Preset, nullptr);
    EXPECT_GT(dialog.Preset->count(), 3);
    ASSERT_NE(dialog.Chroma, nullptr);
    EXPECT_GE(dialog.Chroma->count(), 2);  // 4:2:0 and 4:4:4
    ASSERT_NE(dialog.KeyFrameInterval, nullptr);
    dialog.KeyFrameInterval->setValue(45);
    // Settings reads the controls back: the interval changed to 45, and the chroma left as it was
    // in start.
    const TCompressorSettings s = dialog.Settings();
    EXPECT_EQ(s.KeyFrameInterval, 45);
    EXPECT_EQ(s.Chroma, TChroma::Yuv444);
    // H.264 could reorder frames: the dialog says that AVI videos get none. Motion JPEG cannot.
    ASSERT_NE(dialog.FrameOrder, nullptr);
    EXPECT_TRUE(dialog.FrameOrder->text().contains("order they are shown"));
    f.AviWriter.SelectCompressor("MJPG");
    ASSERT_TRUE(f.AviWriter.Compressor());
    // A temporary dialog is enough because only its missing frame-order label is checked.
    EXPECT_EQ(TCompressorDialog(*f.AviWriter.Compressor(), start).FrameOrder, nullptr);
}
