#pragma once

#include <QWidget>
#include <functional>

#include "analysis/LapPlot.h"
#include "render/LapPlots.h"
#include "rundata/Model.h"

class QTableWidget;
class QTimer;

// "区間差グラフ": the gap and speed plots of the model's runs, a cursor at the current time, a
// click that seeks there, the wheel to zoom and a drag to pan.
class TLapPlotWindow : public QWidget {
    Q_OBJECT
  public:
    TLapPlotWindow(const TModel& model, std::function<void(long double)> seek, QWidget* parent);

    // The runs, their sector lines or the gaps' reference changed.
    void Refresh();
    const TLapPlotData& Data() const { return data_; }
    TPlotView View() const { return view_; }
    // The picture as last painted (tests read it).
    const QImage& Picture() const { return picture_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    double Metres(int x) const;
    void FollowTime();

    const TModel& model_;
    std::function<void(long double)> seek_;
    TLapPlotData data_;
    TPlotView view_;
    QImage picture_;
    QTimer* timer_ = nullptr;
    long double shownTime_ = -1;
    int pressX_ = -1, lastX_ = -1;
    bool dragged_ = false;
};

// "区間タイム表": a row per run in its colour, a column per sector, the best of each sector marked,
// the theoretical best as the last row.
class TSectorTableWindow : public QWidget {
    Q_OBJECT
  public:
    TSectorTableWindow(const TModel& model, QWidget* parent);
    void Refresh();
    QTableWidget* Table() const { return table_; }

  private:
    const TModel& model_;
    QTableWidget* table_ = nullptr;
};
