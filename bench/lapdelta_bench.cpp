#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "rundata/LapDelta.h"
#include "rundata/LapState.h"
#include "rundata/Model.h"

namespace {

constexpr int ReferenceSamples = 100000;
constexpr long double ReferenceRate = 100;  // samples a second: a 1000 s lap
constexpr long double LapMetres = 5000;
constexpr long double OriginLat = 35.37L, OriginLon = 138.93L;
constexpr long double FrameStep = 0.066L;  // run time between export frames at x1

// A 5 km circuit with wiggles: the place `s` metres from the start line, `apart` metres outside.
void CircuitAt(long double s, long double apart, long double& lat, long double& lon) {
    const long double a = 2 * Pi * s / LapMetres;
    const long double radius = LapMetres / (2 * Pi) * (1 + 0.15L * std::sin(5 * a)) + apart;
    const long double metresPerDegree = EarthRadius * Pi / 180;
    lat = OriginLat + radius * std::sin(a) / metresPerDegree;
    lon = OriginLon + radius * std::cos(a) / (metresPerDegree * std::cos(OriginLat * Pi / 180));
}

// A lap of `samples` samples at `rate` a second whose distance from the line at time t is
// distance(t) laps.
template <typename Distance>
TLapDtRec Lap(int samples, long double rate, long double apart, Distance distance) {
    TLapDtRec run;
    run.Samples.resize(static_cast<std::size_t>(samples));
    for (int i = 0; i < samples; ++i) {
        TLapDtSample& s = run.Samples[static_cast<std::size_t>(i)];
        s.ElapsedSec = i / rate;
        s.ElapsedDays = static_cast<double>(s.ElapsedSec / 86400);
        CircuitAt(distance(s.ElapsedSec) * LapMetres, apart, s.Lat, s.Lon);
        s.Speed = 100;
        s.SatCount = 9;
    }
    run.Count = samples;
    run.Duration = run.Samples.back().ElapsedDays;
    run.TimesNonDecreasing = true;
    return run;
}

const TLapDtRec& Reference() {
    static const TLapDtRec lap = Lap(ReferenceSamples, ReferenceRate, 0, [](long double t) {
        const long double end = (ReferenceSamples - 1) / ReferenceRate;
        return t / end + 0.01L * std::sin(2 * Pi * t / end);
    });
    return lap;
}

// The other run: a little slower at first and faster later, half a metre outside, at `rate`.
TLapDtRec OtherRun(long double rate) {
    const long double end = (ReferenceSamples - 1) / ReferenceRate * 1.01L;
    const int samples = static_cast<int>(end * rate) + 1;
    return Lap(samples, rate, 0.5L,
               [end](long double t) { return t / end - 0.02L * std::sin(Pi * t / end); });
}

// The gap of one run at every frame of a playback at the factor given (times 4, so 2 is x0.5),
// frame after frame, starting over at the end: the cost per run per frame, amortised over the
// playback (the restart at the end included).
void BM_LapDeltaPerFrame(benchmark::State& state) {
    const long double factor = state.range(0) / 4.0L;
    const TLapDtRec& reference = Reference();
    const TLapDtRec run = OtherRun(static_cast<long double>(state.range(1)));
    const long double end = run.Samples.back().ElapsedSec;
    TLapDeltas deltas;
    long double t = 0;
    int frames = 0, playbacks = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(deltas.Gap(reference, run, 1, t));
        ++frames;
        t += FrameStep * factor;
        if (t > end) {
            t = 0;
            ++playbacks;
        }
    }
    state.counters["frames_per_playback"] = static_cast<double>(end / (FrameStep * factor));
    state.counters["run_samples"] = static_cast<double>(run.Samples.size());
    state.SetItemsProcessed(frames);
}
BENCHMARK(BM_LapDeltaPerFrame)
    ->ArgNames({"factor_x4", "run_hz"})
    ->Args({4, 10})
    ->Args({32, 10})
    ->Args({2, 10})
    ->Args({4, 100})
    ->Args({32, 100});

// A single frame with nothing remembered (a snapshot at a time): the whole run replayed.
void BM_LapDeltaAfresh(benchmark::State& state) {
    const TLapDtRec& reference = Reference();
    const TLapDtRec run = OtherRun(10);
    const long double t = run.Samples.back().ElapsedSec / 2;
    for (auto _ : state) benchmark::DoNotOptimize(LapDelta(reference, run, t));
}
BENCHMARK(BM_LapDeltaAfresh)->Unit(benchmark::kMillisecond);

}  // namespace
