#pragma once

#include <QString>

#include "render/Canvas.h"
#include "rundata/Model.h"

// The instrument panels: speed bars along the right edge, the clock at the top right, one lap
// line per run at the top left and the watermark below them.

inline constexpr int SpeedBarWidth = 18;
inline constexpr int SpeedBarPitch = 20;
inline constexpr int SpeedBarMaxHeight = 360;
inline constexpr int SpeedBarBottomMargin = 4;  // bottom edge at H - 4 (excluded)
inline constexpr int SpeedLabelBottomMargin = 8;
inline constexpr int TimeTextPixelSize = 19;  // 14 points at 96 dots per inch
inline constexpr int TextMargin = 4;
inline constexpr int LapLineGap = 2;
inline constexpr const char* Watermark = "Kestrane";

// Number formats. None depends on the user's locale.

// printf's "%.<decimals>f": a point as decimal separator, no grouping.
QString FormatFixed(long double value, int decimals);
// "%6.2f": right-aligned in six characters.
QString FormatSpeedLabel(long double speed);
// A time in seconds as "n:ss.zzz" below one hour, "h:nn:ss.zzz" from one hour on, milliseconds
// rounded (the form follows the rounded value). Non-finite or absurdly large times print as
// "-:--.---".
QString FormatClock(long double seconds);
// The prefix of the clock: "(x%.0f) " above 1, "(1/2) " below 1, nothing at 1.
QString FormatSpeedFactor(long double playSpeed);
// The clock text: the prefix followed by the clock.
QString FormatTimeText(long double seconds, long double playSpeed);
// A run's lap line: its lap time (a day fraction) as a clock with a trailing space, then
// " MAX=%.2fkm/h " (its top speed in km/h), or " MAX=%.2fmph " in mph.
QString FormatLapLine(double durationDays, long double maxSpeed, TUnits units = TUnits::Kmh);

// Pixels of a speed bar: 0 at SpeedMin, 360 at SpeedMax, clamped between; 0 for NaN.
int SpeedBarHeight(long double speed, long double speedMin, long double speedMax);

// A gap to slot 0 in seconds, always signed, three decimals: "+0.423", "-0.118"; empty when there
// is none.
QString FormatLapDelta(long double gap);

void DrawSpeedBars(TCanvas& canvas, const TModel& model);
void DrawTimeTexts(TCanvas& canvas, const TModel& model);
// With the gaps switched on: slot `slot`'s gap to slot 0 at CurTime right after its lap line (of
// `lineHeight`), in the lap line's font and colour.
void DrawLapDelta(TCanvas& canvas, const TModel& model, int slot, const TLapDtRec& run,
                  int lineHeight);
