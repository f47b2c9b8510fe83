#include <benchmark/benchmark.h>

#include <cmath>

#include "analysis/LapPlot.h"
#include "render/Canvas.h"
#include "render/LapPlots.h"
#include "render/ViewFont.h"

namespace {

constexpr int Runs = 6;
constexpr int SamplesPerRun = 3600 * 20;  // one hour at 20 Hz
constexpr double LapMetres = 4500;

// Six one-hour runs, lap after lap along the reference's 4.5 km: gaps and speeds that wander.
TLapPlotData HourLongRuns() {
    TLapPlotData data;
    data.ReferenceSlot = 0;
    data.LapMetres = LapMetres;
    for (int slot = 0; slot < Runs; ++slot) {
        TPlotSeries gap, speed;
        gap.Slot = speed.Slot = slot;
        for (int i = 0; i < SamplesPerRun; ++i) {
            const double t = i / 20.0;
            const double x = std::fmod(t * 45, LapMetres);
            gap.X.push_back(x);
            gap.Y.push_back(slot * 0.3 + 0.5 * std::sin(t / 7 + slot));
            gap.T.push_back(t);
            speed.X.push_back(x);
            speed.Y.push_back(140 + 60 * std::sin(x / 300 + slot * 0.1));
            speed.T.push_back(t);
        }
        data.Gap.push_back(std::move(gap));
        data.Speed.push_back(std::move(speed));
    }
    for (int k = 1; k < 4; ++k) data.SectorMetres.push_back(LapMetres * k / 4);
    return data;
}

// Both plots redrawn, as the window does at every cursor move: the target is under 16 ms.
void BM_RedrawBothPlotsSixHourLongRuns(benchmark::State& state) {
    const TLapPlotData data = HourLongRuns();
    TCanvas canvas(1600, 900);
    canvas.SetFont(MakeViewFont());
    double cursor = 0;
    for (auto _ : state) {
        DrawLapPlots(canvas, data, {}, cursor);
        benchmark::DoNotOptimize(canvas.Image().constBits());
        cursor = std::fmod(cursor + 37, LapMetres);
    }
    state.counters["points"] = 2.0 * Runs * SamplesPerRun;
}
BENCHMARK(BM_RedrawBothPlotsSixHourLongRuns)->Unit(benchmark::kMillisecond);

}  // namespace
