/*
 * Drives the main window through the Window fixture from FormTestSupport, with clicks, wheel turns
 * and button presses, and checks what the view model then holds and what the view shows. A click
 * on the view sets the current time from the run drawn under the cursor. The wheel and the zoom
 * buttons change the view's scale within fixed limits. A course map loads from a file and shifts
 * with the arrow buttons, a switch turns the deceleration display on and off, and the playback
 * speed buttons set the play factor.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include "FormTestSupport.h"
#include "coursemap/Viewport.h"

using namespace formtest;

namespace {
// Both pictures in each comparison come from this same widget in its default format, so they are
// compared without converting either one.
QImage ViewPixels(TFormMain& f) { return f.PaintBoxView->grab().toImage(); }
}  // namespace

TEST(FormView, ClickPicksAMomentAndFocusesTheExportButton) {
    Window w(EditionHD2);
    w.LoadByButton(w.WriteRun("A.dtb", StraightRun(35, 139, 10)));
    w.LoadByButton(w.WriteRun("B.dtb", StraightRun(35, 139.001L, 10)));
    TFormMain& f = w.form;
    f.show();
    QApplication::setActiveWindow(&f);
    // Focus starts on the combo box, so the check after the left click shows that the click itself
    // moved the focus to the export button.
    f.ComboBox1->setFocus();
    // The pixel of sample 4 of slot 0's run.
    const TPixel p =
        LatLonToPixel(f.Model(), 35.0004L, 139, f.PaintBoxView->width(), f.PaintBoxView->height());

    // A right click picks nothing: the time stays at 0 and the focus stays where it was.
    QTest::mouseClick(f.PaintBoxView, Qt::RightButton, {}, QPoint(p.X, p.Y));
    EXPECT_EQ(f.Model().CurTime.Load(), 0);
    EXPECT_FALSE(f.ButtonGo->hasFocus());

    QTest::mouseClick(f.PaintBoxView, Qt::LeftButton, {}, QPoint(p.X, p.Y));
    // Sample 4 of a StraightRun sits 4 s into the run, so a click on its pixel sets the time to
    // about 4.0.
    EXPECT_NEAR(double(f.Model().CurTime.Load()), 4.0, 0.05);
    // Run B is parallel to run A, so at the same moment slot 1 reaches the same latitude as slot
    // 0, and the view centres on slot 0's position.
    EXPECT_NEAR(double(f.Model().SlotStates[1].Lat), double(f.Model().SlotStates[0].Lat), 1e-9);
    EXPECT_EQ(f.Model().ViewLat, f.Model().SlotStates[0].Lat);
    EXPECT_TRUE(f.ButtonGo->hasFocus());
}

TEST(FormView, WheelZoomsOnlyOverTheViewAndIsNeverPassedOn) {
    Window w(EditionHD);
    TFormMain& f = w.form;
    f.show();
    Wheel(f.PaintBoxView, {10, 10}, 120);
    // With no run loaded, the wheel leaves the scale at 1.0.
    EXPECT_EQ(f.Model().ViewScale, 1.0L);  // no run loaded
    w.LoadByButton(w.WriteRun("A.dtb", StraightRun(35, 139, 10)));

    // The scroll bar's position is saved here to show later that the wheel event never reached the
    // scroll box around the view.
    const int before = f.ScrollBox1->verticalScrollBar()->value();
    Wheel(f.PaintBoxView, {10, 10}, 120);
    // One notch up from 1.0 gives 1.25, and one notch down returns to 1.0, which is the lower
    // limit, so a second notch down changes nothing.
    EXPECT_EQ(f.Model().ViewScale, 1.25L);
    Wheel(f.PaintBoxView, {10, 10}, -120);
    EXPECT_EQ(f.Model().ViewScale, 1.0L);
    Wheel(f.PaintBoxView, {10, 10}, -120);
    EXPECT_EQ(f.Model().ViewScale, 1.0L);                           // at the lower limit
    EXPECT_EQ(f.ScrollBox1->verticalScrollBar()->value(), before);  // the scroll box saw nothing

    Wheel(f.ButtonSetup, {5, 5}, 120);  // cursor outside the view
    EXPECT_EQ(f.Model().ViewScale, 1.0L);

    // Seventy clicks are more than enough to reach the upper limit of 16. One zoom-out click then
    // takes 0.25 off, giving 15.75.
    for (int i = 0; i < 70; ++i) f.SpeedButtonZin->click();
    EXPECT_EQ(f.Model().ViewScale, 16.0L);
    f.SpeedButtonZout->click();
    EXPECT_EQ(f.Model().ViewScale, 15.75L);
}

TEST(FormView, CourseMapLoadShiftAndDecelerationSwitchRepaint) {
    Window w(EditionHD2);
    TFormMain& f = w.form;
    f.show();
    w.LoadByButton(w.WriteRun("A.dtb", StraightRun(35, 139, 10)));
    // A path file is a "<path>" block of longitude,latitude lines with CRLF endings.
    testsupport::WriteFile(w.dir / "c.pth",
                           "<path>\r\n139.0001,35.0001\r\n139.0003,35.0002\r\n</path>\r\n");
    const QImage plain = ViewPixels(f);

    // Each queued answer is what the next file dialog returns. With none queued, the dialog counts
    // as cancelled.
    w.dialogs->Answers.push_back(Q(w.dir / "c.pth"));
    f.SpeedButtonLdPthClick();
    ASSERT_EQ(f.Model().PathCount, 1);
    const QImage withMap = ViewPixels(f);
    EXPECT_NE(withMap, plain);

    // Neither the missing file nor the cancelled dialog adds a second map or leaves an error
    // behind.
    w.dialogs->Answers.push_back(Q(w.dir / "nothing-here.pth"));
    f.SpeedButtonLdPthClick();
    f.SpeedButtonLdPthClick();  // cancelled
    EXPECT_EQ(f.Model().PathCount, 1);

    const long double lon = f.Model().PathRecs[0].Points[0].Lon;
    // The east button moves every map point to a higher longitude, and the west button then moves
    // it back, so the picture matches the one taken before the shift.
    f.SpeedButtonE->click();
    EXPECT_GT(f.Model().PathRecs[0].Points[0].Lon, lon);
    f.SpeedButtonW->click();
    EXPECT_EQ(ViewPixels(f), withMap);

    // The panel acts as a toggle. Its sunken frame means the display is on, and a click flips both
    // the flag and the frame. Two clicks restore the first picture.
    ASSERT_EQ(f.PanelViewRdu->frameShadow(), QFrame::Sunken);
    f.PanelViewRduClick();
    EXPECT_FALSE(f.Model().DecelDisplay);
    EXPECT_EQ(f.PanelViewRdu->frameShape(), QFrame::NoFrame);
    f.PanelViewRduClick();
    EXPECT_TRUE(f.Model().DecelDisplay);
    EXPECT_EQ(ViewPixels(f), withMap);
    EXPECT_TRUE(w.dialogs->Errors.isEmpty());
}

// The deceleration switch's picture is what the mouse is over: it shows its hint, and a click on
// it switches the display as a click on the panel does.
TEST(FormView, DecelerationPictureShowsItsHintAndPassesClicksOn) {
    // Image2 covers the panel's centre, so the mouse is over the picture, not the panel, and the
    // picture must carry the hint and pass on the click.
    Window w(EditionHD);
    TFormMain& f = w.form;
    f.show();
    const QPoint centre = f.Image2->geometry().center();
    QWidget* under = f.PanelViewRdu->childAt(centre);
    ASSERT_EQ(under, f.Image2);
    EXPECT_EQ(under->toolTip(), QStringLiteral("減速区間表示／非表示"));
    ASSERT_TRUE(f.Model().DecelDisplay);
    QTest::mouseClick(f.Image2, Qt::LeftButton);
    EXPECT_FALSE(f.Model().DecelDisplay);
    // The point (2, 2) is near the panel's corner, outside the picture, so this click reaches the
    // panel directly.
    QTest::mouseClick(f.PanelViewRdu, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(f.Model().DecelDisplay);
}

TEST(FormView, SpeedButtonsSetTheFactor) {
    Window w(EditionSD);
    TFormMain& f = w.form;
    // The list ends with the x1 button, so the factor ends at 1. Each click must check its button
    // and set that factor.
    const std::pair<QToolButton*, long double> cases[] = {{f.SpeedButtonx2, 2},
                                                          {f.SpeedButtonx4, 4},
                                                          {f.SpeedButtonx8, 8},
                                                          {f.SpeedButtonx05, 0.5L},
                                                          {f.SpeedButtonx1, 1}};
    for (auto [button, factor] : cases) {
        button->click();
        EXPECT_TRUE(button->isChecked());
        EXPECT_EQ(f.Model().PlaySpeed, factor);
    }
}
