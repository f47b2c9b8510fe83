// The "ファイル" menu's session items: a session file through the lap list into the free slots,
// and the start/finish line set by a click on slot 0's trace.

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QToolButton>

#include "FormTestSupport.h"
#include "coursemap/Viewport.h"
#include "sessions/Laps.h"
#include "tools/FitWriter.h"
#include "tools/SessionWriters.h"
#include "tools/StadiumSession.h"
#include "tools/TrackAddictWriter.h"

namespace {

const stadium::TTrack Track;

TEST(FormSessions, MenuItemsLapListAndGateByClick) {
    formtest::Window w(EditionHD2);
    TFormMain& f = w.form;
    ASSERT_NE(f.Sessions->ActionLoadSession, nullptr);
    EXPECT_EQ(f.Sessions->ActionLoadSession->text(), QStringLiteral("他のロガーの記録を読み込む…"));
    EXPECT_TRUE(f.MenuFile->actions().contains(f.Sessions->ActionLoadSession));
    EXPECT_TRUE(f.MenuFile->actions().contains(f.Sessions->ActionSetGate));

    // A phone's GPX: no start line of its own, and no run loaded yet: the whole session.
    const stadium::TSession s = stadium::Make(Track, {25, 28, 26, 27}, 10, 1777770728.3L);
    const auto gpx = w.dir / "morning.gpx";
    testsupport::WriteFile(gpx, sessionwriters::GpxText(s.Points));
    w.dialogs->Answers << formtest::Q(gpx);
    w.dialogs->LapAnswers.push_back(std::vector<int>{0});
    f.Sessions->ActionLoadSession->trigger();
    ASSERT_EQ(w.dialogs->LapLists.size(), 1u);
    ASSERT_EQ(w.dialogs->LapLists[0].size(), 1u);
    EXPECT_EQ(w.dialogs->LapLists[0][0].Lap, QStringLiteral("全体"));
    ASSERT_EQ(f.Model().LapDtCount, 1);
    EXPECT_EQ(f.Label[0]->text(), QStringLiteral("morning"));
    EXPECT_FALSE(f.SpeedButtonClr[0]->isHidden());
    EXPECT_EQ(f.Model().LapDtRecs[0].Count, static_cast<int>(s.Points.size()));

    // The start/finish line: the menu item, then a click on the trace where it crosses the gate.
    f.Model().CurTime.Store(3.5L);
    f.Sessions->ActionSetGate->trigger();
    const TPixel at = LatLonToPixel(f.Model(), Track.GateLat(), Track.GateLon(),
                                    f.PaintBoxView->width(), f.PaintBoxView->height());
    f.PaintBoxViewMouseDown(Qt::LeftButton, at.X, at.Y);
    ASSERT_TRUE(f.Sessions->UserGate().has_value());
    EXPECT_EQ(f.Model().CurTime.Load(), 3.5L);  // the click chose no moment
    const TGate& g = *f.Sessions->UserGate();
    EXPECT_NEAR(g.Bearing, 90, 1);
    EXPECT_NEAR((g.Lat1 + g.Lat2) / 2, Track.GateLat(), 2e-5);
    EXPECT_NEAR((g.Lon1 + g.Lon2) / 2, Track.GateLon(), 2e-5);
    EXPECT_TRUE(
        f.StatusBar->currentMessage().startsWith(QStringLiteral("スタート/フィニッシュライン")));

    // Now the same file has three laps; the fastest is marked and the chosen ones fill the slots.
    w.dialogs->Answers << formtest::Q(gpx);
    w.dialogs->LapAnswers.push_back(std::vector<int>{0, 2});
    f.Sessions->ActionLoadSession->trigger();
    ASSERT_EQ(w.dialogs->LapLists.size(), 2u);
    const std::vector<TLapListRow>& rows = w.dialogs->LapLists[1];
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].Lap, QStringLiteral("L2"));
    EXPECT_TRUE(rows[1].Fastest);
    EXPECT_FALSE(rows[0].Fastest || rows[2].Fastest);
    EXPECT_NE(w.dialogs->LapReports[1].indexOf(QStringLiteral("指定のラインで 3 周")), -1)
        << w.dialogs->LapReports[1].toStdString();
    ASSERT_EQ(f.Model().LapDtCount, 3);
    EXPECT_EQ(f.Label[1]->text(), QStringLiteral("morning L1"));
    EXPECT_EQ(f.Label[2]->text(), QStringLiteral("morning L3"));
    EXPECT_EQ(f.StatusBar->currentMessage(), w.dialogs->LapReports[1]);

    // A cancelled list adds nothing; a file that is no session says so, naming it.
    w.dialogs->Answers << formtest::Q(gpx);
    f.Sessions->ActionLoadSession->trigger();
    EXPECT_EQ(f.Model().LapDtCount, 3);
    const auto bad = w.dialogs->Answers.size();
    testsupport::WriteFile(w.dir / "notes.txt", "nothing of use\n");
    w.dialogs->Answers << formtest::Q(w.dir / "notes.txt");
    f.Sessions->ActionLoadSession->trigger();
    EXPECT_EQ(w.dialogs->Answers.size(), bad);
    ASSERT_EQ(w.dialogs->Errors.size(), 1);
    EXPECT_TRUE(w.dialogs->Errors[0].contains(QStringLiteral("notes.txt: GPX、NMEA")));
    EXPECT_EQ(f.Model().LapDtCount, 3);
}

// A phone's TrackAddict file gives its own laps; a watch's FIT file then takes the first run's
// start line, not the watch's own laps.
TEST(FormSessions, TrackAddictAndFitFilesThroughTheMenu) {
    formtest::Window w(EditionHD2);
    TFormMain& f = w.form;
    const stadium::TSession s = stadium::Make(Track, {25, 28, 26, 27}, 10, 1777770728.0L);
    const auto csv = w.dir / "phone.csv";
    testsupport::WriteFile(csv,
                           sessionwriters::TrackAddictText(s.Points, {.RowsPerFix = 10,
                                                                      .EndLat = Track.GateLat(),
                                                                      .EndLon = Track.GateLon(),
                                                                      .EndHeading = 90}));
    std::vector<sessionwriters::TPoint> perSecond;
    for (std::size_t i = 0; i < s.Points.size(); i += 10) perSecond.push_back(s.Points[i]);
    const auto fit = w.dir / "watch.fit";
    testsupport::WriteFile(fit, sessionwriters::FitBytes(perSecond, {.BigEndian = true}));

    const QString points = QString::number(perSecond.size()) + QStringLiteral(" 点（1.0 Hz）");
    w.dialogs->Answers << formtest::Q(csv);
    w.dialogs->LapAnswers.push_back(std::vector<int>{1});
    f.Sessions->ActionLoadSession->trigger();
    ASSERT_EQ(w.dialogs->LapLists.size(), 1u);
    EXPECT_EQ(w.dialogs->LapLists[0].size(), 3u);
    EXPECT_NE(w.dialogs->LapReports[0].indexOf(QStringLiteral("TrackAddict CSV、") + points +
                                               QStringLiteral("、ファイルの周回番号で 3 周")),
              -1)
        << w.dialogs->LapReports[0].toStdString();
    ASSERT_EQ(f.Model().LapDtCount, 1);
    EXPECT_EQ(f.Label[0]->text(), QStringLiteral("phone L2"));

    w.dialogs->Answers << formtest::Q(fit);
    w.dialogs->LapAnswers.push_back(std::vector<int>{0});
    f.Sessions->ActionLoadSession->trigger();
    ASSERT_EQ(w.dialogs->LapLists.size(), 2u);
    EXPECT_EQ(w.dialogs->LapLists[1].size(), 3u);
    EXPECT_NE(w.dialogs->LapReports[1].indexOf(QStringLiteral("FIT、") + points +
                                               QStringLiteral("、走行1のスタートラインで 3 周")),
              -1)
        << w.dialogs->LapReports[1].toStdString();
    ASSERT_EQ(f.Model().LapDtCount, 2);
    EXPECT_EQ(f.Label[1]->text(), QStringLiteral("watch L1"));
}

}  // namespace
