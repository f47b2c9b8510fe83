// Reading an hour of camera GPS: 3,600 telemetry payloads of GPS5 at 18 Hz (64,800 samples)
// parsed and put on the camera's timeline as a session, as a clip's track is read once its
// payloads are out of the file. The target is under 100 ms.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "sessions/Gpmf.h"
#include "sessions/SessionReaders.h"
#include "tools/GpmfWriter.h"

namespace {

constexpr int Seconds = 3600;
constexpr int PerSecond = 18;

const std::vector<std::string>& HourOfPayloads() {
    static const std::vector<std::string> payloads = [] {
        std::vector<std::string> out;
        for (int s = 0; s < Seconds; ++s) {
            std::vector<gpmfwriter::TFix> fixes;
            for (int i = 0; i < PerSecond; ++i) {
                const double t = s + i / double(PerSecond);
                gpmfwriter::TFix f;
                f.Utc = 1777770728.0L + t;
                f.Lat = 35.3655 + 1e-3 * std::sin(t / 40);
                f.Lon = 138.9135 + 1e-3 * std::cos(t / 40);
                f.Alt = 561;
                f.Speed = 30 + 10 * std::sin(t / 7);
                fixes.push_back(f);
            }
            out.push_back(gpmfwriter::Payload(fixes, gpmfwriter::TKind::Gps5));
        }
        return out;
    }();
    return payloads;
}

void BM_HourOfGpmf(benchmark::State& state) {
    const std::vector<std::string>& payloads = HourOfPayloads();
    for (auto _ : state) {
        TSession session;
        for (std::size_t i = 0; i < payloads.size(); ++i)
            AppendGpmfSamples(ParseGpmfGps(payloads[i]), static_cast<double>(i), 1.0, session);
        std::string message;
        if (session.Samples.size() != std::size_t{Seconds} * PerSecond ||
            !CloseSession(session, message))
            std::abort();
        benchmark::DoNotOptimize(session.Samples.data());
    }
    state.SetItemsProcessed(state.iterations() * Seconds * PerSecond);
}
BENCHMARK(BM_HourOfGpmf)->Unit(benchmark::kMillisecond);

}  // namespace
