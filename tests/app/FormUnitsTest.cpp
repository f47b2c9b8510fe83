// "表示" → "単位": km/h or mph, remembered; the view, the lap list and the plots follow it, and
// --units sets it for the command line's outputs.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QRegularExpression>
#include <QSettings>
#include <QTableWidget>
#include <QTimer>

#include "FormTestSupport.h"
#include "app/AnalysisController.h"
#include "app/AnalysisWindows.h"
#include "app/CommandLine.h"
#include "app/Language.h"
#include "app/LapListDialog.h"
#include "app/MainWindowUnits.h"
#include "app/Units.h"
#include "app/UserPreferences.h"
#include "render/Overlay.h"
#include "tools/SessionWriters.h"
#include "tools/StadiumSession.h"

using namespace formtest;

namespace {

// The user's settings of a test in its own folder, empty; set before a window reads them.
struct TUserSettings {
    // Points the user-scope native settings into this test's temporary folder and empties them, so
    // every window in the test starts from default preferences.
    TUserSettings() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Q(dir / "settings"));
        UserPreferences().clear();
    }
    // Holds the folder the settings live in. It stays alive as long as the settings object does.
    testsupport::TempDir dir;
};

// Converts the grab to one fixed format so that the equality checks below compare pixels.
QImage ViewPicture(TFormMain& f) {
    return f.PaintBoxView->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool HasJapanese(const QString& text) {
    // Built once and matches any character in the listed code point ranges. The plot title test
    // uses it to check that no Japanese is left in the English titles.
    static const QRegularExpression japanese(
        QStringLiteral("[\\x{3000}-\\x{30ff}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    return text.contains(japanese);
}

}  // namespace

TEST(FormUnits, TheMenuChoiceIsShownAtOnceAndRemembered) {
    TUserSettings settings;
    {
        // With empty settings, the window starts in km/h, and the units menu sits inside the view
        // menu.
        Window w(EditionHD2);
        TFormMain& f = w.form;
        TUnitsController& u = *f.Units;
        EXPECT_TRUE(f.MenuView->actions().contains(u.MenuUnits->menuAction()));
        EXPECT_TRUE(u.ActionKmh->isChecked());
        EXPECT_EQ(f.Model().Units, TUnits::Kmh);
        // A loaded run gives the view speeds to draw, so a change of units can change the picture.
        w.LoadByButton(w.WriteRun("a.dtb", StraightRun(35, 139, 60)));
        const QImage kmh = ViewPicture(f);
        // Triggering the menu action changes the checked item, the model and the saved preference
        // all at once.
        u.ActionMph->trigger();
        EXPECT_TRUE(u.ActionMph->isChecked());
        EXPECT_EQ(f.Model().Units, TUnits::Mph);
        EXPECT_EQ(SavedUnits(), TUnits::Mph);
        const QImage mph = ViewPicture(f);
        EXPECT_FALSE(mph == kmh);
        // The repainted view must match a fresh render of the model at the same size, so nothing
        // stale stays on screen.
        EXPECT_TRUE(mph == RenderViewFrame(f.Model(), mph.width(), mph.height()));
        // An export's frames keep the units they started with.
        f.SetExportLocked(true);
        // Locking for an export disables the whole units menu, and unlocking enables it again.
        EXPECT_FALSE(u.MenuUnits->isEnabled());
        f.SetExportLocked(false);
        EXPECT_TRUE(u.MenuUnits->isEnabled());
    }
    {
        // The first window is gone. This one reads the mph that was saved above.
        Window again(EditionHD2);
        EXPECT_TRUE(again.form.Units->ActionMph->isChecked());
        EXPECT_EQ(again.form.Model().Units, TUnits::Mph);
        // The command line's units hold for their run and leave the saved choice alone.
        again.form.Units->Use(TUnits::Kmh);
        // Use changes the menu check and the model but writes nothing. Only a menu trigger saves,
        // as the next step shows.
        EXPECT_TRUE(again.form.Units->ActionKmh->isChecked());
        EXPECT_EQ(again.form.Model().Units, TUnits::Kmh);
        EXPECT_EQ(SavedUnits(), TUnits::Mph);
        again.form.Units->ActionKmh->trigger();
        EXPECT_EQ(SavedUnits(), TUnits::Kmh);
    }
    // The preference is stored under "View/Units" as a lowercase string.
    EXPECT_EQ(UserPreferences().value("View/Units").toString(), QStringLiteral("kmh"));
}

TEST(FormUnits, TheLapListAndThePlotsFollowTheUnits) {
    TUserSettings settings;
    Window w(EditionHD2);
    TFormMain& f = w.form;
    const stadium::TTrack track;
    const stadium::TSession s = stadium::Make(track, {25, 28, 26}, 10, 1777770728.3L);
    const auto gpx = w.dir / "morning.gpx";
    testsupport::WriteFile(gpx, sessionwriters::GpxText(s.Points));
    // The first load takes the whole session; with it in slot 0 the next two list the same laps.
    for (QAction* units : {f.Units->ActionKmh, f.Units->ActionKmh, f.Units->ActionMph}) {
        // Each pass sets the units, queues the GPX file as the file dialog's answer and queues lap
        // 0 as the lap dialog's choice, then loads the session.
        units->trigger();
        w.dialogs->Answers << Q(gpx);
        w.dialogs->LapAnswers.push_back(std::vector<int>{0});
        f.Sessions->ActionLoadSession->trigger();
    }
    ASSERT_EQ(w.dialogs->LapLists.size(), 3u);
    // Each lap list is drawn in the units that were active when its session was loaded.
    EXPECT_EQ(w.dialogs->LapUnits, (std::vector<TUnits>{TUnits::Kmh, TUnits::Kmh, TUnits::Mph}));
    ASSERT_EQ(w.dialogs->LapLists[1].size(), w.dialogs->LapLists[2].size());
    const TLapListRow& kmh = w.dialogs->LapLists[1][0];
    const TLapListRow& mph = w.dialogs->LapLists[2][0];
    EXPECT_EQ(mph.LapTime, kmh.LapTime);
    // Lap times do not depend on units. Max speeds convert at 1.609344 km per mile, so 120 km/h
    // shows as about 74.57 mph.
    EXPECT_NEAR(mph.MaxSpeed.toDouble(), kmh.MaxSpeed.toDouble() / 1.609344, 0.06);
    EXPECT_LT(mph.MaxSpeed.toDouble(), kmh.MaxSpeed.toDouble());

    // The list itself names the unit above the speeds.
    QString heading;
    // The lap list runs as a modal dialog. The zero-delay timer fires once its event loop is
    // running, reads the third column's heading and rejects the dialog. A rejected dialog makes
    // ShowLapList return false.
    QTimer::singleShot(0, [&heading] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        if (auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("LapTable")))
            heading = table->horizontalHeaderItem(2)->text();
        dialog->reject();
    });
    EXPECT_FALSE(ShowLapList(&f, QStringLiteral("x.gpx"), {}, {mph}, TUnits::Mph));
    EXPECT_EQ(heading, QStringLiteral("最高速度 mph"));

    // The plots' speeds follow a change of units while they are open.
    f.Analysis().ActionPlots->trigger();
    // The last load left the units at mph, so the open plots hold mph until km/h is triggered
    // below. Both maxima must then differ by exactly the km-per-mile factor.
    TLapPlotWindow* plots = f.Analysis().PlotWindow();
    ASSERT_NE(plots, nullptr);
    const double top =
        *std::max_element(plots->Data().Speed[0].Y.begin(), plots->Data().Speed[0].Y.end());
    f.Units->ActionKmh->trigger();
    const double topKmh =
        *std::max_element(plots->Data().Speed[0].Y.begin(), plots->Data().Speed[0].Y.end());
    EXPECT_NEAR(top, topKmh / 1.609344, 1e-9);
    plots->close();
}

// The plots' titles are the window's language; without a translation, the program's Japanese.
TEST(FormUnits, PlotTitlesFollowTheLanguageAndTheUnits) {
    // With no translation installed, the km/h texts equal a default-built TLapPlotTexts, and only
    // the speed title carries the unit.
    const TLapPlotTexts japanese = LapPlotTexts(TUnits::Kmh);
    const TLapPlotTexts defaults;
    EXPECT_EQ(japanese.GapTitle, defaults.GapTitle);
    EXPECT_EQ(japanese.SpeedTitle, defaults.SpeedTitle);
    EXPECT_EQ(LapPlotTexts(TUnits::Mph).SpeedTitle, QStringLiteral("速度 (mph)"));
    ASSERT_TRUE(InstallTranslations(TLanguage::English));
    const TLapPlotTexts english = LapPlotTexts(TUnits::Mph);
    // Switches back to Japanese so that later tests see the program's own language.
    InstallTranslations(TLanguage::Japanese);
    for (const QString& title : {english.GapTitle, english.SpeedTitle})
        EXPECT_FALSE(HasJapanese(title)) << title.toStdString();
    EXPECT_TRUE(english.SpeedTitle.contains(QStringLiteral("mph")));
}

TEST(FormUnits, CommandLineOption) {
    std::string error;
    // Without --units, the parsed option stays empty, so the saved choice is left in force.
    const auto none = ParseCommandLine({"a.dtb"}, error);
    ASSERT_TRUE(none) << error;
    EXPECT_FALSE(none->Units.has_value());
    for (const auto& [name, units] :
         {std::pair{"kmh", TUnits::Kmh}, std::pair{"mph", TUnits::Mph}}) {
        const auto cl = ParseCommandLine({"--frame", "f.png", "--units", name, "a.dtb"}, error);
        ASSERT_TRUE(cl) << error;
        EXPECT_EQ(cl->Units, units);
    }
    // Only the exact lowercase words are accepted. Capitals, an empty value and "km/h" all fail
    // with one message.
    for (const char* bad : {"knots", "MPH", "", "km/h"}) {
        EXPECT_FALSE(ParseCommandLine({"--units", bad, "a.dtb"}, error)) << bad;
        EXPECT_EQ(error, "--units must be kmh or mph");
    }
    // The usage text must list the option with both of its values.
    EXPECT_NE(UsageText("kestr2aviHD2").find("--units kmh|mph"), std::string::npos);
}
