/*
 * Two top-level windows that read a model shared by reference. The plot window keeps plot data
 * rebuilt by Refresh and a view range (empty meaning the whole lap), renders into picture_ on each
 * paint with a cursor at the current time's place, and polls that time on a timer so it repaints
 * only after playback moves. Mouse input is turned into metres along the lap through
 * PlotMetresAtPixel: a drag pans, a plain click seeks through the seek callback, and the wheel
 * zooms about the pointer. The table window rebuilds its QTableWidget from MakeSectorTable on
 * every Refresh.
 */
#include "app/AnalysisWindows.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "analysis/Sectors.h"
#include "app/Units.h"
#include "render/Traces.h"
#include "rundata/Slots.h"
#include "sessions/Laps.h"

namespace {
constexpr int FollowIntervalMs = 30;  // the cursor follows playback at about 30 Hz
constexpr double WheelZoom = 1.25;    // per notch
constexpr double NarrowestMetres = 10;
// A press that moves 2 pixels or less before its release still counts as a click.
constexpr int DragPixels = 3;  // a press that moves less is a click
}  // namespace

TLapPlotWindow::TLapPlotWindow(const TModel& model, std::function<void(long double)> seek,
                               QWidget* parent)
    : QWidget(parent, Qt::Window), model_(model), seek_(std::move(seek)) {
    setObjectName(QStringLiteral("LapPlotWindow"));
    setWindowTitle(tr("区間差グラフ"));
    resize(960, 540);
    timer_ = new QTimer(this);
    timer_->setInterval(FollowIntervalMs);
    connect(timer_, &QTimer::timeout, this, &TLapPlotWindow::FollowTime);
    // The timer runs from construction on; FollowTime checks visibility, so a hidden window costs
    // only that check.
    timer_->start();
    Refresh();
}

void TLapPlotWindow::Refresh() {
    data_ = MakeLapPlotData(model_);
    // The view goes back to the whole lap, since a range in metres of the old data may not fit the
    // new.
    view_ = {};
    update();
}

void TLapPlotWindow::FollowTime() {
    // shownTime_ is the time of the last painted picture, so the window repaints only once per
    // change of the playback time.
    if (isVisible() && model_.CurTime.Load() != shownTime_) update();
}

void TLapPlotWindow::paintEvent(QPaintEvent*) {
    // Stored before rendering so FollowTime compares against the time this very picture shows.
    shownTime_ = model_.CurTime.Load();
    picture_ = RenderLapPlots(data_, width(), height(), view_, ReferenceMetresAt(data_, shownTime_),
                              LapPlotTexts(model_.Units));
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
}

double TLapPlotWindow::Metres(int x) const {
    return PlotMetresAtPixel(data_, view_, width(), height(), x);
}

void TLapPlotWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // pressX_ marks a left press in progress; it is -1 otherwise, so moves and releases without a
    // press in this window are ignored.
    pressX_ = lastX_ = event->position().toPoint().x();
    dragged_ = false;
}

void TLapPlotWindow::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) || pressX_ < 0) return;
    const int x = event->position().toPoint().x();
    // Once past the threshold dragged_ stays set until the next press, so moving back near the
    // start point keeps panning.
    if (std::abs(x - pressX_) >= DragPixels) dragged_ = true;
    if (!dragged_) return;
    double x0 = 0, x1 = 0;
    PlotViewRange(data_, view_, x0, x1);
    // The shift is measured from the previous event, not the press, with the view as it still is:
    // dragging right makes Metres(x) larger than Metres(lastX_), the shift negative, and the lap
    // follows the pointer.
    const double shift = Metres(lastX_) - Metres(x);
    view_ = {x0 + shift, x1 + shift};
    lastX_ = x;
    update();
}

void TLapPlotWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || pressX_ < 0) return;
    const bool click = !dragged_;
    pressX_ = -1;
    if (!click) return;
    // A time that is not finite gives no seek.
    const long double time = ReferenceTimeAt(data_, Metres(event->position().toPoint().x()));
    if (std::isfinite(time) && seek_) seek_(time);
    update();
}

void TLapPlotWindow::wheelEvent(QWheelEvent* event) {
    // 120 units make a notch, so a smaller delta, as some touchpads send, gives 0 by integer
    // division and is ignored.
    const int notches = event->angleDelta().y() / 120;
    event->accept();
    if (notches == 0) return;
    double x0 = 0, x1 = 0;
    PlotViewRange(data_, view_, x0, x1);
    const double at = Metres(static_cast<int>(event->position().x()));
    // One notch away from the user gives 1.25^-1 = 0.8, a span 20% narrower; one notch toward
    // gives 1.25 times the span.
    const double factor = std::pow(WheelZoom, -notches);
    double whole0 = 0, whole1 = 0;
    // An empty view asks PlotViewRange for the whole lap's range.
    PlotViewRange(data_, {}, whole0, whole1);
    // Example: whole lap 0..1000 m, view 200..400 m, one notch in: 200 × 0.8 = 160 m, inside [10,
    // 1000], so the span is 160 m.
    const double span = std::clamp((x1 - x0) * factor, NarrowestMetres, whole1 - whole0);
    // Zooming out to the whole lap or beyond resets the view instead of keeping a range that could
    // reach outside the lap.
    if (span >= whole1 - whole0) {
        view_ = {};  // all of the lap again
    } else {
        // The metre under the pointer keeps its place: at = 300 in 200..400 gives left = 300 − 100
        // × 160 / 200 = 220, view 220..380, with 300 still at the middle.
        const double left = at - (at - x0) * span / (x1 - x0);
        view_ = {left, left + span};
    }
    update();
}

TSectorTableWindow::TSectorTableWindow(const TModel& model, QWidget* parent)
    : QWidget(parent, Qt::Window), model_(model) {
    setObjectName(QStringLiteral("SectorTableWindow"));
    setWindowTitle(tr("区間タイム表"));
    table_ = new QTableWidget(this);
    table_->setObjectName(QStringLiteral("SectorTable"));
    // The table is read-only.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table_);
    resize(640, 240);
    Refresh();
}

namespace {
QString Seconds(long double t) {
    // A sector with no finite time shows "-"; others show seconds to three decimals.
    return std::isfinite(t) ? QString::number(static_cast<double>(t), 'f', 3) : QStringLiteral("-");
}
}  // namespace

void TSectorTableWindow::Refresh() {
    const TSectorTable sectors = MakeSectorTable(model_);
    const int n = sectors.SectorCount;
    QStringList header{tr("ラップ")};
    for (int k = 1; k <= n; ++k) header << tr("S%1").arg(k);
    header << tr("理論ベストとの差");
    // clear drops every item and header label; the columns and rows are then sized afresh, as the
    // sector count may have changed.
    table_->clear();
    table_->setColumnCount(static_cast<int>(header.size()));
    // One row more than the runs for the theoretical best.
    table_->setRowCount(static_cast<int>(sectors.Rows.size()) + 1);
    table_->setHorizontalHeaderLabels(header);
    QStringList names;
    // setItem gives the table ownership of each new item; a best cell gets bold text, a green
    // background and a tooltip.
    auto put = [this](int row, int column, const QString& text, QColor colour, bool best) {
        auto* item = new QTableWidgetItem(text);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        item->setForeground(colour);
        if (best) {
            QFont font = item->font();
            font.setBold(true);
            item->setFont(font);
            item->setBackground(QColor(210, 240, 210));
            item->setToolTip(tr("この区間のベスト"));
        }
        table_->setItem(row, column, item);
    };
    for (std::size_t r = 0; r < sectors.Rows.size(); ++r) {
        const TSectorRow& row = sectors.Rows[r];
        const int i = static_cast<int>(r);
        const QColor colour = ToQColor(SlotColors[static_cast<std::size_t>(row.Slot)]);
        // Names collect in row order and become the vertical header labels once every row is
        // filled.
        names << QString::fromStdString(RunOfSlot(model_, row.Slot)->Name);
        put(i, 0, QString::fromStdString(FormatLapTime(row.LapTime)), colour, false);
        for (int k = 0; k < n; ++k)
            put(i, k + 1, Seconds(row.Times[static_cast<std::size_t>(k)]), colour,
                sectors.BestSlot[static_cast<std::size_t>(k)] == row.Slot);
        put(i, n + 1, Seconds(row.LossToTheoretical), colour, false);
    }
    const int last = static_cast<int>(sectors.Rows.size());
    names << tr("理論ベスト");
    put(last, 0, QString::fromStdString(FormatLapTime(sectors.TheoreticalBest)), Qt::black, false);
    for (int k = 0; k < n; ++k)
        put(last, k + 1, Seconds(sectors.Best[static_cast<std::size_t>(k)]), Qt::black, false);
    // The theoretical best row has an empty last cell, as its loss to itself is not shown.
    put(last, n + 1, QString(), Qt::black, false);
    table_->setVerticalHeaderLabels(names);
    // The vertical header items exist only after setVerticalHeaderLabels, so they are coloured
    // here; the last row keeps the default colour.
    for (int r = 0; r < last; ++r)
        if (QTableWidgetItem* item = table_->verticalHeaderItem(r))
            item->setForeground(ToQColor(SlotColors[static_cast<std::size_t>(
                sectors.Rows[static_cast<std::size_t>(r)].Slot)]));
    table_->resizeColumnsToContents();
}
