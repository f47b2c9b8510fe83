#pragma once

// One input of the frame fuzz target: a whole frame drawn from a fuzzed run and course map, the
// window's view and two export frames on one canvas kept between them, as an export keeps it.
//
// Input: a 24-byte header (missing bytes read as 0), then the run file's records, then the
// course-map text. Header bytes:
//   0      edition                      1-3    frame size: full size, or W and H up to 526
//   4      zoom step (1 to 16 by 0.25)   5      flags: deceleration display, two runs, map shifts
//   6-7    first time as a fraction of the end time     8-9   second time, the same way
//   10     bit 0: the first time is the raw extended value at 12-21 instead
//   11     speed factor                 22-23  number of 128-byte records in the run part

#include <QImage>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

#include "FuzzSupport.h"
#include "coursemap/CourseMap.h"
#include "coursemap/ViewControls.h"
#include "editions/Edition.h"
#include "render/Canvas.h"
#include "render/Overlay.h"
#include "rundata/DtbFormat.h"
#include "rundata/RunLoader.h"
#include "rundata/StatesAtTime.h"

namespace frameinput {

using fuzzsupport::Check;
using fuzzsupport::CheckModel;

// What an input reached, so that a replay of the corpus can tell it still covers the paths.
struct TSummary {
    int Runs = 0;            // runs loaded
    bool CourseMap = false;  // a course map drawn under a run
    bool FullSize = false;   // the edition's own frame size
    bool TurnFlag = false;   // an arrow marker
};

inline constexpr std::size_t HeaderSize = 24;
inline constexpr int FullSizeChoices = 8;  // one header value in eight draws the full edition size
inline constexpr int MinSide = 16;
inline constexpr int ZoomSteps = 61;  // 1 to 16 in steps of 0.25
inline constexpr long double PlaySpeeds[] = {0.5L, 1, 2, 4, 8};
inline constexpr long double FractionDenominator = 65535;
inline constexpr int MaxShifts = 4;

inline std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

inline void CheckFrame(const QImage& image, int width, int height) {
    Check(image.width() == width && image.height() == height, "the frame has the canvas's size");
}

// Runs one input (QGuiApplication must exist); a broken invariant throws
// fuzzsupport::TBrokenInvariant.
inline TSummary RunInput(const std::uint8_t* data, std::size_t size,
                         const fuzzsupport::TScratch& scratch) {
    std::uint8_t h[HeaderSize] = {};
    std::memcpy(h, data, std::min(size, HeaderSize));
    const std::size_t body = std::min(size, HeaderSize);
    const std::size_t records = std::min<std::size_t>(U16(h + 22), (size - body) / DtbRecordSize);
    const auto* text = reinterpret_cast<const char*>(data);
    const std::string_view runBytes(text + body, records * DtbRecordSize);
    const std::string_view mapText(text + body + runBytes.size(), size - body - runBytes.size());

    const TEdition& edition = *AllEditions[h[0] % std::size(AllEditions)];
    TModel model(edition);
    const bool fullSize = h[1] % FullSizeChoices == 0;
    const int width = fullSize ? edition.FrameWidth : MinSide + 2 * h[2];
    const int height = fullSize ? edition.FrameHeight : MinSide + 2 * h[3];
    model.ViewScale = ViewScaleMin + ViewScaleStep * (h[4] % ZoomSteps);
    model.DecelDisplay = (h[5] & 1) != 0;
    model.PlaySpeed = PlaySpeeds[h[11] % std::size(PlaySpeeds)];

    // One run, or the run part cut in two runs.
    const bool twoRuns = (h[5] & 2) != 0 && records >= 2;
    const std::size_t firstBytes = twoRuns ? records / 2 * DtbRecordSize : runBytes.size();
    if (!runBytes.empty()) {
        LoadDtb(model, scratch.Write("a.dtb", runBytes.substr(0, firstBytes)));
        if (twoRuns) LoadDtb(model, scratch.Write("b.dtb", runBytes.substr(firstBytes)));
    }
    model.PathRecs = ParseCourseMap(mapText);
    model.PathCount = static_cast<std::int32_t>(model.PathRecs.size());
    const int shifts = (h[5] >> 2) % (MaxShifts + 1);
    for (int i = 0; i < shifts; ++i) ShiftCourseMap(model, static_cast<TMapShift>((h[5] >> 5) % 4));
    CheckModel(model);

    const long double t1 = (h[10] & 1) != 0 ? DecodeExtended(h + 12)
                                            : model.EndTime * U16(h + 6) / FractionDenominator;
    const long double t2 = model.EndTime * U16(h + 8) / FractionDenominator;

    // The view after a click that chose t1.
    model.CurTime.Store(t1);
    BringStatesToTime(model, t1);
    CheckFrame(RenderViewFrame(model, width, height), width, height);

    // Two export frames on one canvas.
    TCanvas canvas(width, height);
    PrepareFrameCanvas(canvas);
    RenderExportFrame(canvas, model);
    CheckFrame(canvas.Image(), width, height);
    model.CurTime.Store(t2);
    BringStatesToTime(model, t2);
    RenderExportFrame(canvas, model);
    CheckFrame(canvas.Image(), width, height);
    CheckModel(model);

    TSummary summary;
    summary.Runs = model.LapDtCount;
    summary.CourseMap = model.LapDtCount > 0 && model.PathCount > 0;
    summary.FullSize = fullSize;
    for (const TLapDtRec& run : model.LapDtRecs) summary.TurnFlag |= run.TurnFlag != 0;
    return summary;
}

}  // namespace frameinput
