#pragma once

#include <QStatusBar>

// The window's status bar. Its message wraps onto as many lines as it needs left of the
// permanent controls (the time slider, the progress) instead of being cut where they begin; the
// bar, and with it the window, grows by those lines and gives them back when the message goes.
class TStatusBar : public QStatusBar {
  public:
    explicit TStatusBar(QWidget* parent);

    // Where the message is drawn: from the left edge to the first permanent control shown.
    QRect MessageRect() const;
    // The message's lines wrapped to the width of MessageRect, where they are drawn.
    QRect MessageBounds() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void Fit();

    int grown_ = 0;  // the height added to the bar for the message's lines beyond the first
};
