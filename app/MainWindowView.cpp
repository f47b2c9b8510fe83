// The view's handlers: picking a moment, zoom and wheel, the course map and its shifts, the speed
// factor.
#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QWheelEvent>

#include "app/AnalysisController.h"
#include "app/MainWindow.h"
#include "app/MainWindowFiles.h"
#include "app/MainWindowPlayback.h"
#include "app/MainWindowSessions.h"
#include "app/Messages.h"
#include "coursemap/CourseMap.h"
#include "coursemap/Picking.h"
#include "coursemap/ViewControls.h"

// Clicks go in order to the start/finish line pick, then the sector line pick, each of which may
// consume the click. Only then does a left click, with slot 0 loaded and no export, pick a moment.
void TFormMain::PaintBoxViewMouseDown(Qt::MouseButton button, int x, int y) {
    if (Sessions->PickGate(button, x, y)) return;
    if (analysis_->PickSectorLine(button, x, y)) return;
    if (button != Qt::LeftButton) return;
    if (!model_.Slots[0].Active) return;
    if (ExportRunning()) return;
    Player->StopPlayback();  // a click while playing pauses first
    if (PickMoment(model_, x, y, PaintBoxView->width(), PaintBoxView->height()))
        PaintBoxViewPaint();
    // Focus goes to ButtonGo after every click that gets this far, picked or not.
    ButtonGo->setFocus();
}

void TFormMain::SpeedButtonLdPthClick() {
    if (const auto path = dialogs_->OpenPth(this, OpenPthFolder)) LoadCourseMapFile(*path);
}

bool TFormMain::LoadCourseMapFile(const QString& path) {
    const TCourseMapLoad result = LoadCourseMap(model_, path.toStdString());
    // A missing file returns false without a message or a repaint.
    if (result.Status == TCourseMapStatus::NotFound) return false;
    if (result.Status == TCourseMapStatus::Failed)
        ShowError(WindowMessage(result.Message));
    else
        Files->Remember(path);
    PaintBoxViewPaint();
    // False after a failure, which has already shown its error.
    return result.Status != TCourseMapStatus::Failed;
}

void TFormMain::SpeedButtonZinClick() {
    if (ZoomIn(model_)) PaintBoxViewPaint();
}

void TFormMain::SpeedButtonZoutClick() {
    if (ZoomOut(model_)) PaintBoxViewPaint();
}

// The cursor and the view's corner are compared in global coordinates, so a wheel outside the view
// does not zoom.
void TFormMain::ViewWheelZoom(QPoint globalCursor, int wheelDelta) {
    if (ExportRunning()) return;
    const QPoint corner = PaintBoxView->mapToGlobal(QPoint(0, 0));
    if (!CursorOverView(globalCursor.x(), globalCursor.y(), corner.x(), corner.y(),
                        PaintBoxView->width(), PaintBoxView->height()))
        return;
    if (WheelZoom(model_, wheelDelta)) PaintBoxViewPaint();
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
    // Returning false lets Client handle its own resize as well.
    if (watched == Client && event->type() == QEvent::Resize) {
        // The controls above keep their places; the view's box takes the client area's new size.
        const int top = model_.Edition.Panel1Height;
        ScrollBox1->setGeometry(0, top, Client->width(), Client->height() - top);
        return false;
    }
    // Every wheel event in this window is consumed, even with a zero delta, so scroll areas never
    // scroll by wheel.
    if (event->type() == QEvent::Wheel && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const int delta = wheel->angleDelta().y();
        if (delta != 0) ViewWheelZoom(wheel->globalPosition().toPoint(), delta);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TFormMain::SpeedButtonEClick() {
    if (ShiftCourseMap(model_, TMapShift::East)) PaintBoxViewPaint();
}

void TFormMain::SpeedButtonWClick() {
    if (ShiftCourseMap(model_, TMapShift::West)) PaintBoxViewPaint();
}

void TFormMain::SpeedButtonSClick() {
    if (ShiftCourseMap(model_, TMapShift::South)) PaintBoxViewPaint();
}

void TFormMain::SpeedButtonNClick() {
    if (ShiftCourseMap(model_, TMapShift::North)) PaintBoxViewPaint();
}

// The first checked of ×2, ×4, ×8 and ×0.5 wins. With ×1 or none checked, the speed is 1.
long double TFormMain::SelectedPlaySpeed() const {
    if (SpeedButtonx2->isChecked()) return 2;
    if (SpeedButtonx4->isChecked()) return 4;
    if (SpeedButtonx8->isChecked()) return 8;
    if (SpeedButtonx05->isChecked()) return 0.5L;
    return 1;
}

void TFormMain::SpeedButtonx1Click() {
    // The speed is read from whichever button is checked rather than set to 1, then passed on to a
    // running playback.
    model_.PlaySpeed = SelectedPlaySpeed();
    Player->PlaybackFactorChanged();
    PaintBoxViewPaint();
}
