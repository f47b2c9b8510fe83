// Frame composition speed: one export frame of six runs over a course map, drawn on one persistent
// canvas as the export does. Target: median under 4 ms per 1280 x 720 frame.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cmath>

#include "coursemap/Viewport.h"
#include "editions/Edition.h"
#include "render/Canvas.h"
#include "render/Overlay.h"
#include "rundata/LapState.h"
#include "rundata/Model.h"

namespace {

constexpr int RunCount = 6;
constexpr int SamplesPerRun = 3000;
constexpr int CoursePoints = 2000;
constexpr long double CentreLat = 35.0L, CentreLon = 139.0L;
// Length of one degree of latitude on a sphere of radius EarthRadius, in metres.
constexpr long double MetresPerDegreeLat = Pi * EarthRadius / 180;

// A point on an oval circuit about 700 m by 400 m, `offset` metres outside the centre line.
TPathPoint OnCircuit(long double t, long double offset) {
    // Both semi-axes grow by the offset, so a positive offset lies outside the centre line and a
    // negative one inside.
    const long double a = 350 + offset, b = 200 + offset;
    const long double x = a * std::cos(2 * Pi * t), y = b * std::sin(2 * Pi * t);
    // A degree of longitude shrinks with the cosine of latitude: at 35 degrees it is about 0.82 of
    // a degree of latitude.
    const long double metresPerDegreeLon = MetresPerDegreeLat * std::cos(CentreLat * Pi / 180);
    return {CentreLat + y / MetresPerDegreeLat, CentreLon + x / metresPerDegreeLon};
}

void BuildModel(TModel& model) {
    model.ViewLat = CentreLat;
    model.ViewLon = CentreLon;
    model.ViewScale = 1;
    TPathRec path;
    for (int i = 0; i < CoursePoints; ++i)
        path.Points.push_back(OnCircuit(static_cast<long double>(i) / (CoursePoints - 1), 0));
    path.Count = CoursePoints;
    model.PathRecs.push_back(path);
    model.PathCount = 1;
    for (int r = 0; r < RunCount; ++r) {
        TLapDtRec run;
        for (int i = 0; i < SamplesPerRun; ++i) {
            // Here t stops short of 1, so no sample repeats the start of the lap.
            const long double t = static_cast<long double>(i) / SamplesPerRun;
            // Run r keeps 2r - 5 metres off the line (-5, -3, ... 5 for the six runs), weaving one
            // metre either side twenty times a lap.
            const TPathPoint p = OnCircuit(t, 2.0L * r - 5 + std::sin(40 * Pi * t));
            TLapDtSample s;
            // Samples are 0.1 s apart, so a run lasts 299.9 s; ElapsedDays holds the same time in
            // days.
            s.ElapsedSec = i * 0.1L;
            s.ElapsedDays = static_cast<double>(s.ElapsedSec / 86400);
            s.Lat = p.Lat;
            s.Lon = p.Lon;
            // Speed rises and falls along the lap, with small wobbles: many dotted stretches.
            s.Speed = 90 + 40 * std::sin(6 * Pi * t) + 3 * std::sin(300 * Pi * t + r);
            s.Heading = std::fmod(360 * t + 90, 360.0L);
            // One 200-sample block in every seven has only three satellites.
            s.SatCount = (i / 200) % 7 == 3 ? 3 : 9;
            run.MaxSpeed = std::max(run.MaxSpeed, s.Speed);
            run.MinSpeed = std::min(run.MinSpeed, s.Speed);
            run.Samples.push_back(s);
        }
        run.Count = SamplesPerRun;
        run.Duration = run.Samples.back().ElapsedDays;
        run.TimesNonDecreasing = true;
        run.Motion.resize(SamplesPerRun);
        run.TurnFlag = r % 2;
        model.SpeedMin = std::min(model.SpeedMin, run.MinSpeed);
        model.SpeedMax = std::max(model.SpeedMax, run.MaxSpeed);
        // Duration is in days, so it is turned back into seconds for EndTime.
        model.EndTime = std::max(model.EndTime, run.Duration * 86400.0L);
        model.LapDtRecs.push_back(std::move(run));
        model.Slots[r] = {true, r};
    }
    model.LapDtCount = RunCount;
    // Every run's state is computed at 100 s, and the view is centred on where the first run is
    // then.
    model.CurTime.Store(100);
    for (int r = 0; r < RunCount; ++r) CalcLapDtState(model.LapDtRecs[r], 100, model.SlotStates[r]);
    model.ViewLat = model.SlotStates[0].Lat;
    model.ViewLon = model.SlotStates[0].Lon;
}

void BM_ExportFrame(benchmark::State& state) {
    TModel model(EditionHD2);
    BuildModel(model);
    TCanvas canvas(EditionHD2.FrameWidth, EditionHD2.FrameHeight);
    // Prepared once and reused each iteration, so only the per-frame drawing is timed.
    PrepareFrameCanvas(canvas);
    for (auto _ : state) {
        RenderExportFrame(canvas, model);
        benchmark::DoNotOptimize(canvas.Image().constBits());
    }
}
BENCHMARK(BM_ExportFrame)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_ViewFrame(benchmark::State& state) {
    TModel model(EditionHD2);
    BuildModel(model);
    for (auto _ : state) {
        // Unlike the export case, each call makes and returns a new image.
        const QImage img = RenderViewFrame(model, EditionHD2.FrameWidth, EditionHD2.FrameHeight);
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_ViewFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
