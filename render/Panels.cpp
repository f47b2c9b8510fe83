/*
 * Formats numbers, clocks and lap texts without using the locale, and draws the speed bars and the
 * time texts. Every number goes through FormatFixed, which uses std::to_chars, or through
 * FormatClock. DrawSpeedBars and DrawTimeTexts combine these with the slot colours. Pixel
 * positions come from Step, which clamps them to ±PixelLimit. Both drawing functions turn bold off
 * at the end. DrawTimeTexts restores the font's pixel size but leaves the font colour black and
 * the brush white for whatever follows.
 */
#include "render/Panels.h"

#include <QColor>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "render/Traces.h"
#include "rundata/Numbers.h"
#include "rundata/Slots.h"
#include "rundata/StatesAtTime.h"

namespace {

// Lap durations are stored as day fractions; FormatLapLine multiplies by this.
constexpr long double SecondsPerDay = 86400;
constexpr std::int64_t MsPerSecond = 1000;
constexpr std::int64_t MsPerMinute = 60 * MsPerSecond;
constexpr std::int64_t MsPerHour = 60 * MsPerMinute;
// Beyond this the clock is not a lap time any more (and milliseconds would leave 64 bits).
constexpr long double ClockLimitSeconds = 1e15L;
constexpr const char* UnknownClock = "-:--.---";
constexpr int SpeedLabelWidth = 6;
constexpr int SpeedDecimals = 2;

// A pixel row or column of i * step from base, kept in the int range for any count.
int Step(std::int64_t base, std::int64_t i, std::int64_t step) {
    // Computed in 64 bits and then clamped: for a 640-pixel canvas with 3 active runs, Step(640,
    // 3, -20) puts slot 0's bar at 580.
    const std::int64_t v = base + i * step;
    return static_cast<int>(std::clamp<std::int64_t>(v, -PixelLimit, PixelLimit));
}

int ActiveCount(const TModel& model) {
    // The count of runs, not of active slots, sets where the bars and the watermark sit.
    return std::clamp(static_cast<int>(model.LapDtCount), 0, MaxSlotsLimit);
}

int SlotCount(const TModel& model) { return std::clamp(model.MaxSlots, 0, MaxSlotsLimit); }

}  // namespace

QString FormatFixed(long double value, int decimals) {
    // std::to_chars reports an error when the text does not fit in these 64 characters.
    std::array<char, 64> buffer{};
    char* const first = buffer.data();
    char* const last = first + buffer.size();
    std::to_chars_result r = std::to_chars(first, last, value, std::chars_format::fixed, decimals);
    if (r.ec != std::errc{})  // too many digits for a label: the scientific form instead
        r = std::to_chars(first, last, value, std::chars_format::scientific, decimals);
    // "?" only when even the scientific form does not fit.
    if (r.ec != std::errc{}) return QStringLiteral("?");
    return QString::fromLatin1(first, static_cast<int>(r.ptr - first));
}

QString FormatSpeedLabel(long double speed) {
    // 123.456 gives "123.46" and 5.5 gives "  5.50"; a longer text is not cut.
    return FormatFixed(speed, SpeedDecimals).rightJustified(SpeedLabelWidth, u' ');
}

QString FormatClock(long double seconds) {
    // Tested before scaling, so the milliseconds stay below about 1e18, well within llround's 64
    // bits.
    if (!std::isfinite(seconds) || std::fabs(seconds) >= ClockLimitSeconds)
        return QString::fromLatin1(UnknownClock);
    // The fields are split from the rounded milliseconds: 59.9996 s becomes 60000 ms and prints
    // "1:00.000".
    std::int64_t ms = std::llround(seconds * MsPerSecond);
    const bool negative = ms < 0;
    // The fields use the magnitude; -0.0004 s rounds to 0 and prints with no sign.
    if (negative) ms = -ms;
    const auto hours = static_cast<long long>(ms / MsPerHour);
    const int minutes = static_cast<int>(ms % MsPerHour / MsPerMinute);
    const int secs = static_cast<int>(ms % MsPerMinute / MsPerSecond);
    const int millis = static_cast<int>(ms % MsPerSecond);
    const QString sign = negative ? QStringLiteral("-") : QString();
    // Minutes are not padded: 83.5 s prints "1:23.500".
    if (hours == 0) return sign + QString::asprintf("%d:%02d.%03d", minutes, secs, millis);
    // 3723.004 s prints "1:02:03.004".
    return sign + QString::asprintf("%lld:%02d:%02d.%03d", hours, minutes, secs, millis);
}

QString FormatSpeedFactor(long double playSpeed) {
    // A speed of 4 gives "(x4) ".
    if (playSpeed > 1)
        return QStringLiteral("(x") + FormatFixed(playSpeed, 0) + QStringLiteral(") ");
    // Every speed below 1 shows "(1/2) "; a NaN speed fails both tests and shows nothing.
    if (playSpeed < 1) return QStringLiteral("(1/2) ");
    return {};
}

QString FormatTimeText(long double seconds, long double playSpeed) {
    return FormatSpeedFactor(playSpeed) + FormatClock(seconds);
}

QString FormatLapLine(double durationDays, long double maxSpeed, TUnits units) {
    // The clock's trailing space and " MAX=" leave two spaces: a duration of 0.001 day is 86.4 s
    // and starts "1:26.400  MAX=".
    return FormatClock(static_cast<long double>(durationDays) * SecondsPerDay) +
           QStringLiteral(" ") + QStringLiteral(" MAX=") +
           FormatFixed(SpeedIn(units, maxSpeed), SpeedDecimals) +
           QString::fromLatin1(SpeedUnitText(units)) + QStringLiteral(" ");
}

int SpeedBarHeight(long double speed, long double speedMin, long double speedMax) {
    // With a minimum of 0 and a maximum of 200, a speed of 50 gives 360 * 50 / 200 = 90 pixels;
    // equal limits and speed give 0 / 0, a NaN, so 0.
    const long double h = SpeedBarMaxHeight * (speed - speedMin) / (speedMax - speedMin);
    if (std::isnan(h)) return 0;
    return std::clamp(TruncToInt(h), 0, SpeedBarMaxHeight);
}

void DrawSpeedBars(TCanvas& canvas, const TModel& model) {
    const int w = canvas.Width(), h = canvas.Height();
    canvas.SetFontBold(true);
    const long double range = model.SpeedMax - model.SpeedMin;
    // With no range no bar is drawn, though bold is still reset below.
    if (range != 0) {
        const int active = ActiveCount(model);
        const int bottom = h - SpeedBarBottomMargin;
        for (int k = 0; k < SlotCount(model); ++k) {
            if (!model.Slots[k].Active) continue;
            const long double v = model.SlotStates[k].Speed;
            // Bars line up leftwards from the right edge: with a 640-pixel canvas and 2 runs, slot
            // 0 is at 600 and slot 1 at 620.
            const int x = Step(w, active - k, -SpeedBarPitch);
            const int top = bottom - SpeedBarHeight(v, model.SpeedMin, model.SpeedMax);
            const QString label = FormatSpeedLabel(SpeedIn(model.Units, v));
            const int labelY = h - SpeedLabelBottomMargin;
            // Black on white above the bar, white on the bar's colour where the bar covers it.
            canvas.SetBrushColor(Qt::white);
            canvas.SetFontColor(Qt::black);
            canvas.TextOutUp(x, labelY, label);
            const QColor colour = ToQColor(SlotColors[k]);
            // Bars are 18 pixels wide at a 20-pixel pitch, leaving a 2-pixel gap between
            // neighbours.
            const TBox bar{x, top, Step(x, 1, SpeedBarWidth), bottom};
            canvas.SetBrushColor(colour);
            canvas.FillRect(bar);
            canvas.SetFontColor(Qt::white);
            canvas.TextRectUp(bar, x, labelY, label);
        }
    }
    canvas.SetFontBold(false);
}

QString FormatLapDelta(long double gap) {
    if (!std::isfinite(gap) || std::fabs(gap) >= ClockLimitSeconds) return {};
    // 0.4234 s rounds to 423 ms and prints "+0.423"; -0.0004 s rounds to 0 and prints "+0.000".
    long long ms = std::llround(gap * MsPerSecond);
    const char sign = ms < 0 ? '-' : '+';
    if (ms < 0) ms = -ms;
    return QString::asprintf("%c%lld.%03lld", sign, ms / 1000, ms % 1000);
}

void DrawLapDelta(TCanvas& canvas, const TModel& model, int slot, const TLapDtRec& run,
                  int lineHeight) {
    const QString gap = FormatLapDelta(SlotLapDelta(model, slot, model.CurTime.Load()));
    // No gap value means nothing is drawn for this slot.
    if (gap.isEmpty()) return;
    // The gap follows the lap line's width, measured in the font that DrawTimeTexts holds while it
    // draws that line.
    const int x =
        TextMargin + canvas.TextWidth(FormatLapLine(run.Duration, run.MaxSpeed, model.Units));
    canvas.TextOut(x, Step(TextMargin, slot, lineHeight + LapLineGap), gap);
}

void DrawTimeTexts(TCanvas& canvas, const TModel& model) {
    const int w = canvas.Width();
    const QString time = FormatTimeText(model.CurTime.Load(), model.PlaySpeed);
    // Saved so the watermark is written at the canvas's own size.
    const int savedSize = canvas.FontPixelSize();
    canvas.SetFontPixelSize(TimeTextPixelSize);
    canvas.SetFontColor(Qt::black);
    canvas.SetFontBold(true);
    canvas.SetBrushColor(Qt::white);
    // The clock's height, taken at the larger size, is also the line height of the lap lines and
    // the watermark.
    const int tw = canvas.TextWidth(time), th = canvas.TextHeight(time);
    canvas.TextOut(w - TextMargin - tw, TextMargin, time);
    // The reference slot gets no gap; -1 when gaps are off matches no slot.
    const int referenceSlot = model.LapDeltaDisplay ? DeltaReferenceSlot(model) : -1;
    for (int k = 0; k < SlotCount(model); ++k) {
        if (!model.Slots[k].Active) continue;
        const TLapDtRec* run = RunOfSlot(model, k);
        if (run == nullptr) continue;
        canvas.SetFontColor(ToQColor(SlotColors[k]));
        // Rows follow the slot index, so an inactive slot or one without a run leaves its row
        // empty.
        canvas.TextOut(TextMargin, Step(TextMargin, k, th + LapLineGap),
                       FormatLapLine(run->Duration, run->MaxSpeed, model.Units));
        if (model.LapDeltaDisplay && k != referenceSlot) DrawLapDelta(canvas, model, k, *run, th);
    }
    canvas.SetFontPixelSize(savedSize);
    canvas.SetFontColor(Qt::black);
    // The watermark goes below as many rows as there are runs, in the restored size.
    canvas.TextOut(TextMargin, Step(TextMargin, ActiveCount(model), th + LapLineGap),
                   QString::fromLatin1(Watermark));
    canvas.SetFontBold(false);
}
