#include <gtest/gtest.h>

#include <QSettings>
#include <QSlider>

#include "FormTestSupport.h"
#include "app/MainWindowComposite.h"
#include "app/UserPreferences.h"
#include "support/GpsClips.h"

using namespace formtest;

// The sync dialog opened on the first file of a recording in chapters shows the whole recording:
// its slider spans all the chapters, and a picture step at the end of one chapter goes on to the
// first picture of the next.
TEST(FormChapters, SyncDialogSpansTheRecording) {
    Window w(EditionHD2);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Q(w.dir / "settings"));
    UserPreferences().clear();
    w.LoadByButton(w.WriteRun("a.dtb", StraightRun(35, 139, 3)));
    const auto files = gpsclip::MakePlainChapters(w.dir / "GX010031.MP4", 3, 1);
    ASSERT_EQ(files.size(), 3u);

    TCompositeChoices choices;
    choices.Sync = 0.9;
    TSyncDialog dialog(w.form.Model(), Q(files[0]), choices, std::nullopt);
    QString error;
    ASSERT_TRUE(dialog.Open(error)) << error.toStdString();
    EXPECT_EQ(dialog.Camera().Chapters.size(), 3u);
    EXPECT_EQ(dialog.Position->maximum(), 3000);
    EXPECT_NEAR(dialog.ShownTime(), 27 / 30.0, 1e-6);
    dialog.StepPictures(3);  // the last two of the first chapter, then the second's first
    EXPECT_NEAR(dialog.ShownTime(), 1.0, 1e-6);
    dialog.StepPictures(-1);
    EXPECT_NEAR(dialog.ShownTime(), 29 / 30.0, 1e-6);
}
