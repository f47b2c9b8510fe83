// Where the time goes, in the window: the sector lines of the "ファイル" menu, and in "表示" the
// gaps' reference, the minisectors, the plots and the sector table.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTableWidget>
#include <QTest>

#include "FormTestSupport.h"
#include "analysis/LapPlot.h"
#include "app/AnalysisController.h"
#include "app/AnalysisWindows.h"
#include "coursemap/Viewport.h"
#include "render/LapPlots.h"
#include "render/Overlay.h"
#include "render/Traces.h"
#include "render/ViewFont.h"
#include "support/KnownLaps.h"

namespace {

using knownlaps::MakeLap;
using knownlaps::TLapPlan;

const TLapPlan A{20, 10, 150, nullptr, "A"};
const TLapPlan B{10, 20, 160, nullptr, "B"};

struct AnalysisWindow : formtest::Window {
    AnalysisWindow() : formtest::Window(EditionHD2) {
        LoadByButton(WriteRun("A.dtb", MakeLap(A).Samples));
        LoadByButton(WriteRun("B.dtb", MakeLap(B).Samples));
        form.Model().ViewLat = knownlaps::Lat0;
        form.Model().ViewLon = knownlaps::LonAt(200);
        form.Model().ViewScale = 1;
    }
    TAnalysisController& analysis() { return form.Analysis(); }
    // A sector line by the menu item and a click on slot 0's trace at x metres.
    void AddLineAt(double x) {
        analysis().ActionAddSectorLine->trigger();
        const TPixel p = LatLonToPixel(form.Model(), knownlaps::Lat0, knownlaps::LonAt(x),
                                       form.PaintBoxView->width(), form.PaintBoxView->height());
        form.PaintBoxViewMouseDown(Qt::LeftButton, p.X, p.Y);
    }
};

TEST(FormAnalysis, MenuItemsWithTheirTexts) {
    AnalysisWindow w;
    TAnalysisController& a = w.analysis();
    const QList<QAction*> file = w.form.MenuFile->actions();
    const qsizetype gate = file.indexOf(w.form.Sessions->ActionSetGate);
    ASSERT_GE(gate, 0);
    EXPECT_EQ(file.value(gate + 1), a.ActionAddSectorLine);
    EXPECT_EQ(file.value(gate + 2), a.ActionClearSectors);
    EXPECT_EQ(a.ActionAddSectorLine->text(), QStringLiteral("セクターラインを追加"));
    EXPECT_EQ(a.ActionClearSectors->text(), QStringLiteral("セクターをすべて消去"));
    const QList<QAction*> view = w.form.MenuView->actions();
    for (QAction* action : {a.ActionPlots, a.ActionMinisectors, a.ActionSectorTable})
        EXPECT_TRUE(view.contains(action)) << action->text().toStdString();
    EXPECT_EQ(a.ActionPlots->text(), QStringLiteral("区間差グラフ"));
    EXPECT_EQ(a.ActionMinisectors->text(), QStringLiteral("ミニセクター"));
    EXPECT_EQ(a.ActionSectorTable->text(), QStringLiteral("区間タイム表"));
    QMenu* reference = w.form.MenuView->findChild<QMenu*>(QStringLiteral("MenuDeltaReference"));
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->title(), QStringLiteral("区間差の基準"));
    EXPECT_TRUE(a.ActionReferenceSlot0->isChecked());
    EXPECT_FALSE(a.ActionMinisectors->isChecked());
}

TEST(FormAnalysis, SectorLinesByClickAndTheTableFollowing) {
    AnalysisWindow w;
    TAnalysisController& a = w.analysis();
    const QImage before = RenderViewFrame(w.form.Model(), 640, 480);
    a.ActionSectorTable->trigger();
    ASSERT_NE(a.TableWindow(), nullptr);
    EXPECT_TRUE(a.TableWindow()->isVisible());
    QTableWidget* table = a.TableWindow()->Table();
    EXPECT_EQ(table->rowCount(), 3);     // two runs and the theoretical best
    EXPECT_EQ(table->columnCount(), 3);  // lap, the one sector, the loss

    // Lines clicked out of order are kept in lap order.
    w.AddLineAt(200);
    w.AddLineAt(100);
    ASSERT_EQ(w.form.Model().SectorLines.size(), 2u);
    // A click takes the trace's sample nearest to it (6 m apart here).
    const TGate& first = w.form.Model().SectorLines[0];
    const double lineX =
        ((first.Lon1 + first.Lon2) / 2 - knownlaps::Lon0) / (knownlaps::LonAt(1) - knownlaps::Lon0);
    EXPECT_NEAR(lineX, 100, 3.1);
    EXPECT_EQ(table->columnCount(), 5);
    // S1 (to the line near 100 m): A about 5 s, the best, marked; B about 10 s.
    EXPECT_EQ(table->item(0, 1)->text(), QString::number(A.TimeAt(lineX), 'f', 3));
    EXPECT_TRUE(table->item(0, 1)->font().bold());
    EXPECT_EQ(table->item(1, 1)->text(), QString::number(B.TimeAt(lineX), 'f', 3));
    EXPECT_FALSE(table->item(1, 1)->font().bold());
    EXPECT_EQ(table->verticalHeaderItem(2)->text(), QStringLiteral("理論ベスト"));
    EXPECT_EQ(table->item(0, 1)->foreground().color(), QColor(255, 0, 0));
    // The clicks chose no moment and changed no frame.
    EXPECT_EQ(RenderViewFrame(w.form.Model(), 640, 480), before);

    w.form.RemoveSlotClick(1);
    EXPECT_EQ(table->rowCount(), 2);
    a.ActionClearSectors->trigger();
    EXPECT_TRUE(w.form.Model().SectorLines.empty());
    EXPECT_EQ(table->columnCount(), 3);
}

TEST(FormAnalysis, MinisectorsAndTheReference) {
    AnalysisWindow w;
    TAnalysisController& a = w.analysis();
    const QImage before = RenderViewFrame(w.form.Model(), 640, 480);
    a.ActionMinisectors->trigger();
    EXPECT_EQ(w.form.Model().Minisectors.size(), 25u);
    EXPECT_NE(RenderViewFrame(w.form.Model(), 640, 480), before);
    a.ActionMinisectors->trigger();
    EXPECT_TRUE(w.form.Model().Minisectors.empty());
    EXPECT_EQ(RenderViewFrame(w.form.Model(), 640, 480), before);

    a.ActionReferenceBest->trigger();
    EXPECT_EQ(w.form.Model().DeltaReference, TDeltaReference::Best);
    a.ActionReferenceSlot0->trigger();
    EXPECT_EQ(w.form.Model().DeltaReference, TDeltaReference::Slot0);
}

TEST(FormAnalysis, PlotsSeekZoomAndPan) {
    AnalysisWindow w;
    TAnalysisController& a = w.analysis();
    a.ActionPlots->trigger();
    TLapPlotWindow* plots = a.PlotWindow();
    ASSERT_NE(plots, nullptr);
    ASSERT_TRUE(plots->isVisible());
    plots->resize(800, 450);
    EXPECT_NEAR(plots->Data().LapMetres, 400, 0.01);

    // A click seeks to where the reference was at that distance.
    const int x = 400;
    const double metres = PlotMetresAtPixel(plots->Data(), plots->View(), 800, 450, x);
    QTest::mouseClick(plots, Qt::LeftButton, {}, QPoint(x, 100));
    EXPECT_NEAR(static_cast<double>(w.form.Model().CurTime.Load()), A.TimeAt(metres), 0.01);

    // The wheel zooms about the cursor, a drag pans.
    formtest::Wheel(plots, QPoint(x, 100), 240);
    const TPlotView zoomed = plots->View();
    ASSERT_GT(zoomed.X1, zoomed.X0);
    EXPECT_LT(zoomed.X1 - zoomed.X0, 400);
    EXPECT_NEAR(PlotMetresAtPixel(plots->Data(), zoomed, 800, 450, x), metres, 1);
    const long double time = w.form.Model().CurTime.Load();
    QTest::mousePress(plots, Qt::LeftButton, {}, QPoint(400, 100));
    QTest::mouseMove(plots, QPoint(300, 100));
    QTest::mouseRelease(plots, Qt::LeftButton, {}, QPoint(300, 100));
    EXPECT_GT(plots->View().X0, zoomed.X0);
    EXPECT_EQ(w.form.Model().CurTime.Load(), time);  // a drag does not seek

    // The wheel back out shows the whole lap again.
    formtest::Wheel(plots, QPoint(x, 100), -1200);
    EXPECT_FALSE(plots->View().X1 > plots->View().X0);

    // The cursor follows the time: the picture changes when the time moves.
    plots->grab();
    const QImage at = plots->Picture();
    w.form.SeekTo(time + 1);
    plots->grab();
    EXPECT_NE(plots->Picture(), at);

    // A legend beside the plots names each run in its slot's colour.
    TCanvas measure(1, 1);
    measure.SetFont(MakeViewFont());
    const TBox legend =
        LapPlotLayout(800, 450, LapPlotLegendWidth(measure, plots->Data(), 800)).Legend;
    const QImage picture = plots->Picture().convertToFormat(QImage::Format_RGB32);
    for (int slot = 0; slot < 2; ++slot)
        EXPECT_EQ(picture.pixel(legend.Left + 9, legend.Top + slot * (ViewFontPixelSize + 2) +
                                                     ViewFontPixelSize / 2),
                  ToQColor(SlotColors[static_cast<std::size_t>(slot)]).rgb())
            << slot;
}

}  // namespace
