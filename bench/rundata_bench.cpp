#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "rundata/DtbFormat.h"
#include "rundata/LapState.h"
#include "rundata/RunLoader.h"

namespace {

constexpr int RunSamples = 100000;
constexpr int QueryTimes = 10000;

// A lap round a circuit at 10 samples a second; the first heading decides whether kestr2aviHD2
// derives headings while reading.
std::vector<TLapDtSample> MakeLap(long double firstHeading) {
    std::vector<TLapDtSample> out(RunSamples);
    for (int i = 0; i < RunSamples; ++i) {
        TLapDtSample& s = out[i];
        const long double a = i * 0.001L;
        s.ElapsedSec = i / 10.0L;
        s.ElapsedDays = static_cast<double>(s.ElapsedSec / 86400);
        s.Lat = 35.37L + 0.004L * std::sin(a);
        s.Lon = 138.93L + 0.005L * std::cos(a);
        s.Speed = 80 + 60 * std::sin(a * 7);
        s.Heading = i == 0 ? firstHeading : std::fmod(i * 0.0573L, 360.0L);
        s.SatCount = 9;
    }
    return out;
}

// The two lap files, written once per process into the temporary folder and removed at exit;
// the loads read them from the page cache.
struct TLapFiles {
    std::string Cardinal, Recorded;
    TLapFiles() : Cardinal(Write(true)), Recorded(Write(false)) {}
    ~TLapFiles() {
        std::error_code ec;
        std::filesystem::remove(Cardinal, ec);
        std::filesystem::remove(Recorded, ec);
    }
    static std::string Write(bool cardinal) {
        const auto path =
            std::filesystem::temp_directory_path() /
            ("k2a-bench-" + std::to_string(::getpid()) + (cardinal ? "-c" : "-r") + ".dtb");
        if (!WriteDtbFile(path.string(), MakeLap(cardinal ? 180 : 123.4L))) std::abort();
        return path.string();
    }
};

const std::string& LapFile(bool cardinalFirstHeading) {
    static const TLapFiles files;
    return cardinalFirstHeading ? files.Cardinal : files.Recorded;
}

// Arguments: edition index (0 kestr2aviHD2, 1 kestr2aviHD, 2 kestr2avi), first heading 180 (1)
// or not (0).
void BM_LoadDtb(benchmark::State& state) {
    const TEdition& edition = *AllEditions[state.range(0)];
    const std::string& path = LapFile(state.range(1) != 0);
    for (auto _ : state) {
        TModel model(edition);
        const TLoadResult r = LoadDtb(model, path);
        if (r.Status != TLoadStatus::Added) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(model.LapDtRecs.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{RunSamples} * DtbRecordSize);
}
BENCHMARK(BM_LoadDtb)
    ->ArgNames({"edition", "cardinal"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();  // the reader uses a thread per processor

// The state of a 100,000-sample run at 10,000 times spread over it; one iteration is one call.
void BM_CalcLapDtState(benchmark::State& state) {
    TLapDtRec run;
    run.Samples = MakeLap(123.4L);
    run.Count = RunSamples;
    run.TimesNonDecreasing = TimesNonDecreasing(run.Samples) && state.range(0) != 0;
    const long double end = run.Samples.back().ElapsedSec;
    std::vector<long double> times(QueryTimes);
    for (int q = 0; q < QueryTimes; ++q) times[q] = end * (q + 0.37L) / QueryTimes;
    TLapDtState s;
    std::size_t q = 0;
    for (auto _ : state) {
        CalcLapDtState(run, times[q], s);
        benchmark::DoNotOptimize(s);
        q = q + 1 == times.size() ? 0 : q + 1;
    }
}
// 1: bisection over the ordered times; 0: the plain scan, for comparison.
BENCHMARK(BM_CalcLapDtState)->ArgName("ordered")->Arg(1)->Arg(0);

}  // namespace
