#include "app/StatusBar.h"

#include <QLayout>
#include <QPainter>
#include <QStyleOption>
#include <climits>

namespace {

// Qt's own margins of a status bar's message.
constexpr int LeftMargin = 6;
constexpr int RightMargin = 12;
constexpr int PermanentGap = 2;
constexpr int LineGap = 2;  // above and below the lines
constexpr int Flow = Qt::AlignLeading | Qt::AlignVCenter | Qt::TextWordWrap;

}  // namespace

TStatusBar::TStatusBar(QWidget* parent) : QStatusBar(parent) {
    connect(this, &QStatusBar::messageChanged, this, [this] { Fit(); });
}

QRect TStatusBar::MessageRect() const {
    int right = width() - RightMargin;
    for (const QObject* child : children()) {
        const auto* w = qobject_cast<const QWidget*>(child);
        // The permanent controls lie right of the message; the normal ones hide under it.
        if (w && w->isVisible() && w->x() > LeftMargin)
            right = std::min(right, w->x() - PermanentGap);
    }
    return QRect(LeftMargin, 0, std::max(0, right - LeftMargin), height());
}

QRect TStatusBar::MessageBounds() const {
    const QRect area = MessageRect();
    return fontMetrics().boundingRect(area, Flow, currentMessage());
}

void TStatusBar::paintEvent(QPaintEvent* event) {
    if (currentMessage().isEmpty()) {
        QStatusBar::paintEvent(event);
        return;
    }
    // As Qt paints a bar with a message (the panel, the frames of the permanent controls), but
    // the message wrapped.
    QPainter p(this);
    QStyleOption panel;
    panel.initFrom(this);
    style()->drawPrimitive(QStyle::PE_PanelStatusBar, &panel, &p, this);
    for (QObject* child : children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || !w->isVisible() || w->x() <= LeftMargin) continue;
        QStyleOption frame(0);
        frame.rect = w->geometry().adjusted(-2, -1, 2, 1);
        frame.palette = palette();
        frame.state = QStyle::State_None;
        style()->drawPrimitive(QStyle::PE_FrameStatusBarItem, &frame, &p, w);
    }
    p.setPen(palette().windowText().color());
    p.drawText(MessageRect(), Flow, currentMessage());
}

void TStatusBar::resizeEvent(QResizeEvent* event) {
    QStatusBar::resizeEvent(event);
    Fit();
}

void TStatusBar::Fit() {
    const QString message = currentMessage();
    const int width = MessageRect().width();
    const int lines =
        message.isEmpty() || width <= 0
            ? 0
            : fontMetrics()
                  .boundingRect(QRect(0, 0, width, INT_MAX / 2), Qt::TextWordWrap, message)
                  .height();
    const int base = height() - grown_;
    const int grown = std::max(0, lines + 2 * LineGap - base);
    if (grown == grown_) return;
    QWidget* window = this->window();
    const int change = grown - grown_;
    grown_ = grown;
    setMinimumHeight(grown > 0 ? base + grown : 0);
    // The window takes the lines from below the client area and gives them back.
    if (window != this && !window->isMaximized() && !window->isFullScreen() && change < 0) {
        if (window->layout()) window->layout()->activate();  // its smaller minimum first
        window->resize(window->width(), window->height() + change);
    }
    update();
}
