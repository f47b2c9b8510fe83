#pragma once

#include <QColor>
#include <QFont>

// The view's font: the Japanese proportional gothic the window asks for, 15 pixels high, regular.
// Where that family is not installed the IPA proportional gothic stands in. Its glyphs and
// advances are close, but its cell is taller (16 pixels at 15, 21 at 19): the canvas lays text out
// in the named font's cell instead (see TCanvas::TextHeight).
inline constexpr int ViewFontPixelSize = 15;

QFont MakeViewFont();

// Colour of the view font: the window-text colour, black.
QColor ViewFontColor();
