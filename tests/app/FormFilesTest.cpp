// Files dropped on the window and the recent files of "ファイル": each kind opens as its own button
// or menu item would, full slots say what was left out, missing files leave the list with a note.
#include <gtest/gtest.h>

#include <QAction>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QUrl>

#include "FormTestSupport.h"
#include "app/MainWindowFiles.h"
#include "support/GpsClips.h"
#include "tools/SessionWriters.h"
#include "tools/StadiumSession.h"
#include "tools/TrackAddictWriter.h"

using namespace formtest;

namespace {

// Drags `files` over the window and drops them; true when the window accepted the drag.
bool Drop(TFormMain& f, const QStringList& files) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& file : files) urls << QUrl::fromLocalFile(file);
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&f, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&f, &drop);
    return true;
}

}  // namespace

TEST(FormFiles, EachKindDroppedLoadsAndFullSlotsSaySo) {
    Window w(EditionHD2);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Q(w.dir / "prefs"));
    TFormMain& f = w.form;
    const QString a = Q(w.WriteRun("a.dtb", StraightRun(35, 139, 5)));
    ASSERT_TRUE(Drop(f, {a}));
    EXPECT_EQ(f.Model().LapDtCount, 1);

    // A session file: through the lap list, as its menu item.
    const auto gpx = w.dir / "s.gpx";
    const stadium::TTrack track;
    testsupport::WriteFile(
        gpx, sessionwriters::GpxText(stadium::Make(track, {25, 28}, 10, 1777770728.3L).Points));
    w.dialogs->LapAnswers.push_back(std::vector<int>{0});
    ASSERT_TRUE(Drop(f, {Q(gpx)}));
    EXPECT_EQ(w.dialogs->LapLists.size(), 1u);
    EXPECT_EQ(f.Model().LapDtCount, 2);

    // Two runs more than the free slots: those loaded, a note for the other two.
    const int free = f.Model().MaxSlots - 2;
    QStringList more;
    for (int i = 0; i < free + 2; ++i)
        more << Q(w.WriteRun("r" + std::to_string(i) + ".dtb", StraightRun(35, 139, 7)));
    ASSERT_TRUE(Drop(f, more));
    EXPECT_EQ(f.Model().LapDtCount, f.Model().MaxSlots);
    ASSERT_EQ(w.dialogs->Infos.size(), 1);
    EXPECT_TRUE(w.dialogs->Infos[0].contains(QStringLiteral("%1 個").arg(free)) &&
                w.dialogs->Infos[0].contains("2 個"))
        << w.dialogs->Infos[0].toStdString();

    // A course map still loads when the slots are full.
    const auto pth = w.dir / "c.pth";
    testsupport::WriteFile(pth, "");
    Drop(f, {Q(pth)});
    EXPECT_TRUE(w.dialogs->Errors.size() <= 1);  // an empty map is reported, never a crash

    EXPECT_FALSE(Drop(f, {}));  // nothing local: refused
}

TEST(FormFiles, RecentFilesKeepTenAndDropMissingOnes) {
    Window w(EditionHD2);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Q(w.dir / "prefs"));
    QSettings(QSettings::UserScope, "Kestr2Avi", "Kestr2Avi").clear();
    TFormMain& f = w.form;
    TFilesController& files = *f.Files;
    std::vector<QString> runs;
    for (int i = 0; i < 12; ++i)
        runs.push_back(Q(w.WriteRun("r" + std::to_string(i) + ".dtb", StraightRun(35, 139, 5))));
    for (const QString& r : runs) files.Remember(r);
    QStringList recent = files.RecentFiles();
    ASSERT_EQ(recent.size(), 10);
    EXPECT_EQ(recent.front(), runs[11]);
    EXPECT_EQ(files.MenuRecent->actions().size(), 10);
    EXPECT_TRUE(files.MenuRecent->actions().front()->text().startsWith("&1"));

    // The first from the menu loads it; a missing one leaves the list with a note.
    files.MenuRecent->actions().front()->trigger();
    EXPECT_EQ(f.Model().LapDtCount, 1);
    std::filesystem::remove(runs[10].toStdString());
    files.RecentClick(runs[10]);
    EXPECT_EQ(f.Model().LapDtCount, 1);
    EXPECT_EQ(w.dialogs->Infos.size(), 1);
    EXPECT_FALSE(files.RecentFiles().contains(runs[10]));
    EXPECT_EQ(files.MenuRecent->actions().size(), 9);
}

TEST(FormFiles, DroppedCameraClipLoadsThroughTheLapList) {
    Window w(EditionHD2);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Q(w.dir / "prefs"));
    const auto clip = gpsclip::MakeDrivingClip(w.dir / "GX010001.MP4");
    w.dialogs->LapAnswers.push_back(std::vector<int>{0});
    ASSERT_TRUE(Drop(w.form, {Q(clip)}));
    EXPECT_EQ(w.dialogs->LapLists.size(), 1u);
    ASSERT_EQ(w.form.Model().LapDtCount, 1);
    EXPECT_FALSE(w.form.Model().LapDtRecs[0].CameraRecording.empty());  // cut from the clip's GPS
    EXPECT_TRUE(w.dialogs->Errors.isEmpty()) << w.dialogs->Errors.join('\n').toStdString();
}

TEST(FormFiles, FullSlotsSayHowManyWereLoadedByButtonAndLapList) {
    Window w(EditionHD2);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Q(w.dir / "prefs"));
    TFormMain& f = w.form;
    const int max = f.Model().MaxSlots;
    for (int i = 0; i < max - 1; ++i)
        w.LoadByButton(w.WriteRun("r" + std::to_string(i) + ".dtb", StraightRun(35, 139, 6)));
    ASSERT_EQ(f.Model().LapDtCount, max - 1);

    // Three laps chosen for the one free slot: the first is loaded, the note tells of the others.
    const stadium::TTrack track;
    const stadium::TSession s = stadium::Make(track, {25, 28, 26, 27}, 10, 1777770728.0L);
    const auto csv = w.dir / "phone.csv";
    testsupport::WriteFile(csv,
                           sessionwriters::TrackAddictText(s.Points, {.RowsPerFix = 10,
                                                                      .EndLat = track.GateLat(),
                                                                      .EndLon = track.GateLon(),
                                                                      .EndHeading = 90}));
    w.dialogs->Answers << Q(csv);
    w.dialogs->LapAnswers.push_back(std::vector<int>{0, 1, 2});
    f.Sessions->ActionLoadSession->trigger();
    EXPECT_EQ(f.Model().LapDtCount, max);
    EXPECT_EQ(f.Label[max - 1]->text(), QStringLiteral("phone L1"));
    ASSERT_EQ(w.dialogs->Infos.size(), 1);
    EXPECT_TRUE(w.dialogs->Infos[0].startsWith("1 個") && w.dialogs->Infos[0].contains("2 個"))
        << w.dialogs->Infos[0].toStdString();

    // The load button and the menu item with every slot full: no dialog, a note why.
    const int asked = w.dialogs->Asked;
    f.SpeedButtonLoadClick();
    f.Sessions->ActionLoadSession->trigger();
    EXPECT_EQ(w.dialogs->Asked, asked);
    ASSERT_EQ(w.dialogs->Infos.size(), 3);
    EXPECT_TRUE(w.dialogs->Infos[1].contains("空きスロットがない"));
    EXPECT_EQ(w.dialogs->Infos[2], w.dialogs->Infos[1]);
}
