// The 出力 menu: an MP4 and transparent overlays through the menu, the choices remembered in the
// user's preferences, and the window as it was without them.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QToolButton>

#include "FormTestSupport.h"

using namespace formtest;
using testsupport::FfprobeVideo;

namespace {
// The user's preferences in a folder of the test's own.
struct TPreferencesHere {
    // Points every later user-scope, native-format QSettings of the process at the test folder's
    // "prefs", so the preferences the window writes land there; the preferences test reads
    // "prefs/Kestr2Avi/Kestr2Avi.conf" from it.
    explicit TPreferencesHere(const std::filesystem::path& dir) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Q(dir / "prefs"));
    }
};
}  // namespace

// Each case answers the save and options dialogs, starts an export from the 出力 menu, counts the
// frames it makes while checking that the controls stay locked, and then probes the written file
// with ffprobe.
TEST(FormOutput, TheMenuExportsEachFormatWithTheControlsLocked) {
    // `chosen` is the name the save dialog returns and `written` is the name expected on disk. For
    // example, "clip.avi" for an MP4 becomes "clip.mp4", and "over-png.x" for an overlay becomes
    // "over-png.mov".
    struct Case {
        bool overlay;
        const char* chosen;  // in the save dialog
        const char* written;
        TMediaCodec codec;
        TFrameRate rate;
        const char* codecName;
        const char* pixelFormat;
    };
    // There are two MP4 codecs and four overlay codecs; only the .webm overlay keeps the extension
    // it was given.
    const Case cases[] = {
        {false, "clip.avi", "clip.mp4", TMediaCodec::H264, {25, 1}, "h264", "yuv420p"},
        {false, "clip-hevc", "clip-hevc.mp4", TMediaCodec::Hevc, Rate66ms, "hevc", "yuv420p"},
        {true, "over.mov", "over.mov", TMediaCodec::QtRle, {30000, 1001}, "qtrle", "argb"},
        {true,
         "over-pr.mov",
         "over-pr.mov",
         TMediaCodec::ProRes,
         {25, 1},
         "prores",
         "yuva444p12le"},
        {true, "over-png.x", "over-png.mov", TMediaCodec::Png, {50, 1}, "png", "rgba"},
        {true, "over.webm", "over.webm", TMediaCodec::Vp9, {25, 1}, "vp9", "yuv420p"},
    };
    Window w(EditionSD);
    TPreferencesHere prefs(w.dir.Path());
    TFormMain& f = w.form;
    f.show();
    // The three samples of a.dtb make the run 2 s long; b.dtb is shorter, so a.dtb sets the
    // export's length.
    w.LoadByButton(w.WriteRun("a.dtb", StraightRun(35, 139, 3)));  // 2 s long
    w.LoadByButton(w.WriteRun("b.dtb", StraightRun(35, 139.0001L, 2)));
    // The factor 2 chosen here is the 2 passed to TFrameClock below when the expected frame count
    // is computed.
    f.SpeedButtonx2->click();
    EXPECT_EQ(f.Output->ActionExportMp4->text(), QStringLiteral("MP4 で出力…"));
    EXPECT_EQ(f.Output->ActionExportOverlay->text(), QStringLiteral("透過オーバーレイを出力…"));
    EXPECT_TRUE(f.MenuOutput->actions().contains(f.Output->ActionExportMp4));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        int frames = 0;
        bool lockedThroughout = true;
        // Runs at every frame the export makes. The flag is ANDed, so a single frame with an
        // enabled control, an enabled menu or no busy cursor leaves it false for the whole case.
        const auto watch = QObject::connect(&f.ExportRun(), &TExportRun::FrameMade, [&](int) {
            ++frames;
            for (QWidget* control : f.ExportLockedControls())
                lockedThroughout &= !control->isEnabled();
            lockedThroughout &= !f.MenuOutput->menuAction()->isEnabled();
            lockedThroughout &= QApplication::overrideCursor() != nullptr;
        });
        // Both answers are queued before the trigger, because the dialogs take them in turn: the
        // file name first, then the media choice.
        w.dialogs->Answers.push_back(Q(w.dir / c.chosen));
        w.dialogs->MediaAnswer = TMediaChoice{c.overlay, c.codec, 0, c.rate};
        (c.overlay ? f.Output->ActionExportOverlay : f.Output->ActionExportMp4)->trigger();
        // The export is still running when trigger returns; WaitForExport then waits for it to
        // finish.
        ASSERT_TRUE(f.ExportRunning());
        WaitForExport(f);
        // The watch is disconnected here so that the next case's connection is the only one
        // counting frames.
        QObject::disconnect(watch);

        const auto expected = TFrameClock(f.Model().EndTime, 2, c.rate).FrameCount();
        EXPECT_EQ(frames, expected);
        EXPECT_TRUE(lockedThroughout);
        // Once the export ends, every locked control, the menu and the cursor are back as they
        // were.
        for (QWidget* control : f.ExportLockedControls()) EXPECT_TRUE(control->isEnabled());
        EXPECT_TRUE(f.MenuOutput->menuAction()->isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(f.LabelProgress->text(), "100%");
        EXPECT_TRUE(w.dialogs->Errors.isEmpty()) << w.dialogs->Errors.join("\n").toStdString();
        auto probe = FfprobeVideo(w.dir / c.written);
        EXPECT_EQ(probe["codec_name"], c.codecName);
        EXPECT_EQ(probe["pix_fmt"], c.pixelFormat);
        EXPECT_EQ(probe["width"], "720");
        EXPECT_EQ(probe["nb_read_frames"], std::to_string(expected));
    }
    // The name chosen in the first case is never written; only its .mp4 counterpart is.
    EXPECT_FALSE(std::filesystem::exists(w.dir / "clip.avi"));
}

TEST(FormOutput, ChoicesAreRememberedInTheUsersPreferencesOnly) {
    Window w(EditionSD);
    TPreferencesHere prefs(w.dir.Path());
    TFormMain& f = w.form;
    w.LoadByButton(w.WriteRun("a.dtb", StraightRun(35, 139, 2)));
    f.SpeedButtonx8->click();
    // Defaults the first time.
    w.dialogs->Answers.push_back(QString());  // the save dialog cancelled: nothing more is asked
    f.Output->ActionExportMp4->trigger();
    EXPECT_EQ(w.dialogs->MediaAsked, 0);
    w.dialogs->Answers.push_back(Q(w.dir / "x.mp4"));
    // With the options dialog cancelled, MediaOffered still records the defaults that a window
    // with no saved choice offers, and no file is written.
    w.dialogs->MediaAccept = false;  // the options dialog cancelled
    f.Output->ActionExportMp4->trigger();
    EXPECT_FALSE(f.ExportRunning());
    EXPECT_EQ(w.dialogs->MediaOffered.Codec, TMediaCodec::H264);
    EXPECT_EQ(w.dialogs->MediaOffered.QualityIndex, 0);
    EXPECT_EQ(w.dialogs->MediaOffered.Rate, MediaDefaultRate);
    EXPECT_FALSE(std::filesystem::exists(w.dir / "x.mp4"));

    w.dialogs->MediaAccept = true;
    w.dialogs->Answers.push_back(Q(w.dir / "x.mov"));
    // The overlay choice made here, ProRes at quality 2 and 59.94 fps, is the one the next window
    // must offer.
    w.dialogs->MediaAnswer = TMediaChoice{true, TMediaCodec::ProRes, 2, {60000, 1001}};
    f.Output->ActionExportOverlay->trigger();
    WaitForExport(f);

    // A new window offers what was chosen; a .webm file takes its one codec.
    Window again(EditionSD);
    // The second window shares the same preferences path, because QSettings::setPath applies to
    // the whole process.
    again.LoadByButton(again.WriteRun("a.dtb", StraightRun(35, 139, 2)));
    again.dialogs->MediaAccept = false;
    again.dialogs->Answers.push_back(Q(again.dir / "y.mov"));
    again.form.Output->ActionExportOverlay->trigger();
    EXPECT_EQ(again.dialogs->MediaOffered.Codec, TMediaCodec::ProRes);
    EXPECT_EQ(again.dialogs->MediaOffered.QualityIndex, 2);
    EXPECT_EQ(again.dialogs->MediaOffered.Rate, (TFrameRate{60000, 1001}));
    // A .webm name forces Vp9 to be offered even though ProRes was remembered.
    again.dialogs->Answers.push_back(Q(again.dir / "y.webm"));
    again.form.Output->ActionExportOverlay->trigger();
    EXPECT_EQ(again.dialogs->MediaOffered.Codec, TMediaCodec::Vp9);
    // The MP4 choice is its own.
    again.dialogs->Answers.push_back(Q(again.dir / "y.mp4"));
    // Only the overlay choice was ever accepted, so the MP4 export still offers its default, H264.
    again.form.Output->ActionExportMp4->trigger();
    EXPECT_EQ(again.dialogs->MediaOffered.Codec, TMediaCodec::H264);

    // Nothing of it in the edition's settings file, which holds its one line.
    again.form.close();
    // The window is closed first so that its edition settings file is written before it is read.
    const std::string settings = testsupport::ReadFile(again.form.SettingsPath().toStdString());
    EXPECT_EQ(settings.find("prores"), std::string::npos);
    EXPECT_NE(
        testsupport::ReadFile(w.dir / "prefs" / "Kestr2Avi" / "Kestr2Avi.conf").find("prores"),
        std::string::npos);
}

TEST(FormOutput, FileNamesFollowTheKindOfExport) {
    // For an MP4 any extension, or none, becomes lowercase .mp4. For an overlay the result is .mov
    // unless the name ends in .webm in any case. The dot in "v.d" is part of the folder name and
    // is not taken as an extension.
    EXPECT_EQ(MediaFileName("/v/clip.avi", false), "/v/clip.mp4");
    EXPECT_EQ(MediaFileName("/v/clip", false), "/v/clip.mp4");
    EXPECT_EQ(MediaFileName("/v/clip.MP4", false), "/v/clip.mp4");
    EXPECT_EQ(MediaFileName("/v.d/clip", true), "/v.d/clip.mov");
    EXPECT_EQ(MediaFileName("/v/clip.WebM", true), "/v/clip.webm");
    EXPECT_EQ(MediaFileName("/v/clip.mp4", true), "/v/clip.mov");
    // FrameRateFromName accepts "66 ms" and a padded "29.97"; any unknown name gives nullopt.
    // FrameRateName turns a rate back into its name.
    EXPECT_EQ(FrameRateFromName("66 ms"), Rate66ms);
    EXPECT_EQ(FrameRateFromName(" 29.97 "), (TFrameRate{30000, 1001}));
    EXPECT_EQ(FrameRateFromName("fast"), std::nullopt);
    EXPECT_EQ(FrameRateName({30000, 1001}), "29.97");
    EXPECT_EQ(FrameRateName({48, 1}), "48");
}

// As the AVI: closing stops the export and removes the overlay cut short.
TEST(FormOutput, ClosingTheWindowMidRunRemovesThePartialOverlay) {
    Window w(EditionSD);
    TPreferencesHere prefs(w.dir.Path());
    TFormMain& f = w.form;
    f.show();
    // The 60 samples make a 59 s run, so the export is still running when the window is closed at
    // frame 3.
    w.LoadByButton(w.WriteRun("a.dtb", StraightRun(35, 139, 60)));  // 59 s
    QObject::connect(&f.ExportRun(), &TExportRun::FrameMade, [&](int n) {
        if (n == 3) f.close();
    });
    // A file already at the output path must come through unchanged when the run is cut short.
    testsupport::WriteFile(w.dir / "over.mov", "an earlier overlay");
    w.dialogs->Answers.push_back(Q(w.dir / "over.mov"));
    w.dialogs->MediaAnswer = TMediaChoice{true, TMediaCodec::QtRle, 0, {25, 1}};
    f.Output->ActionExportOverlay->trigger();
    WaitForExport(f);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(testsupport::ReadFile(w.dir / "over.mov"), "an earlier overlay");
    for (const auto& e : std::filesystem::directory_iterator(w.dir.Path()))
        EXPECT_NE(e.path().extension(), ".part") << e.path();  // nothing left over
}

// The AVI, MP4 and overlay exports never write over a file the window read: a run, even one
// cleared since, or the course map, here through hard links named as their outputs.
TEST(FormOutput, AFileTheWindowReadIsNeverTheOutput) {
    Window w(EditionSD);
    TPreferencesHere prefs(w.dir.Path());
    TFormMain& f = w.form;
    const auto run = w.WriteRun("a.dtb", StraightRun(35, 139, 3));
    w.LoadByButton(run);
    const auto cleared = w.WriteRun("b.dtb", StraightRun(35, 139.0001L, 2));
    w.LoadByButton(cleared);
    // Removing slot 1 drops b.dtb from the model, but it still counts as a file the window read.
    f.RemoveSlotClick(1);
    ASSERT_EQ(f.Model().LapDtCount, 1);
    testsupport::WriteFile(w.dir / "course.pth", "<path>\n139,35\n139.001,35.001\n</path>\n");
    w.dialogs->Answers << Q(w.dir / "course.pth");
    f.SpeedButtonLdPthClick();
    // Hard links give each output name the same file as an input, so a comparison by name alone
    // would not catch the clash.
    std::filesystem::create_hard_link(run, w.dir / "run.avi");
    std::filesystem::create_hard_link(cleared, w.dir / "cleared.mp4");
    std::filesystem::create_hard_link(w.dir / "course.pth", w.dir / "course.mov");
    const struct {
        const char* output;
        std::function<void()> start;
    } cases[] = {{"run.avi", [&] { f.ButtonGoClick(); }},
                 {"cleared.mp4", [&] { f.Output->ActionExportMp4->trigger(); }},
                 {"course.mov", [&] { f.Output->ActionExportOverlay->trigger(); }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        const std::string before = testsupport::ReadFile(w.dir / c.output);
        w.dialogs->Errors.clear();
        w.dialogs->MediaAsked = 0;
        // The save dialog returns the linked name, which is the same file as an input.
        w.dialogs->Answers << Q(w.dir / c.output);
        c.start();
        // The export is refused before it starts: it is not running, there is one error box
        // mentioning 入力, the options dialog is never asked, the file's content is unchanged and no
        // temporary file is left.
        EXPECT_FALSE(f.ExportRunning());
        WaitForExport(f);
        ASSERT_EQ(w.dialogs->Errors.size(), 1);
        EXPECT_TRUE(w.dialogs->Errors[0].contains("入力")) << w.dialogs->Errors[0].toStdString();
        EXPECT_EQ(w.dialogs->MediaAsked, 0);
        EXPECT_EQ(testsupport::ReadFile(w.dir / c.output), before);
        EXPECT_FALSE(TemporaryLeftIn(w.dir.Path()));
    }
}
