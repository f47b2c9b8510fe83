#pragma once

#include <QColor>
#include <QFont>

// The view's font: the Japanese proportional gothic the window asks for, 15 pixels high, regular.
// Where that family is not installed the IPA proportional gothic stands in; its metrics match.
inline constexpr int ViewFontPixelSize = 15;

QFont MakeViewFont();

// Colour of the view font: the window-text colour, black.
QColor ViewFontColor();
