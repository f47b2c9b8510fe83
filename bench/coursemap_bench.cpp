/*
 * Builds a million-point course map text once and times three things: parsing it from memory,
 * loading it from a temporary file into a model, and converting a few number strings. The map is a
 * function-local static built on first use, so building it stays outside every timed loop. Each
 * benchmark reports bytes or items per second from its iteration count.
 */
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "coursemap/CourseMap.h"
#include "coursemap/NumberText.h"
#include "editions/Edition.h"

namespace {

constexpr int MapPoints = 1'000'000;
constexpr int PointsPerPolyline = 5000;

// A course map of a million points with coordinates written to seven decimals, as a logger
// would, in polylines of a few thousand points with CR LF line ends.
const std::string& MillionPointMap() {
    static const std::string text = [] {
        std::string t;
        // A point line is 26 bytes, e.g. "139.7000000,35.6500000,0\r\n", so 28 a point also covers
        // the polyline markers without reallocating.
        t.reserve(static_cast<std::size_t>(MapPoints) * 28);
        char line[64];
        for (int i = 0; i < MapPoints; ++i) {
            // With 1,000,000 points in polylines of 5000, this opens 200 polylines, and the check
            // below closes every one.
            if (i % PointsPerPolyline == 0) t += "<path>\r\n";
            // The two different moduli keep longitude and latitude from cycling together, so
            // neighbouring points differ.
            const double lon = 139.7 + (i % 9973) * 1e-7;
            const double lat = 35.65 + (i % 7919) * 1.3e-7;
            const int n = std::snprintf(line, sizeof line, "%.7f,%.7f,0\r\n", lon, lat);
            t.append(line, static_cast<std::size_t>(n));
            if (i % PointsPerPolyline == PointsPerPolyline - 1) t += "</path>\r\n";
        }
        return t;
    }();
    return text;
}

void BM_ParseCourseMap(benchmark::State& state) {
    const std::string& text = MillionPointMap();
    for (auto _ : state) {
        auto paths = ParseCourseMap(text);
        benchmark::DoNotOptimize(paths.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseCourseMap)->Unit(benchmark::kMillisecond);

void BM_LoadCourseMap(benchmark::State& state) {
    const std::string& text = MillionPointMap();
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("k2a-bench-" + std::to_string(::getpid()) + ".pth");
    std::ofstream(path, std::ios::binary)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
    TModel model(EditionHD2);
    for (auto _ : state) {
        const TCourseMapLoad load = LoadCourseMap(model, path.string());
        // A failed load stops the loop at once, so no time is reported for an empty model.
        if (load.Status != TCourseMapStatus::Loaded || model.PathRecs.empty()) {
            state.SkipWithError("the course map did not load");
            break;
        }
    }
    std::filesystem::remove(path);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_LoadCourseMap)->Unit(benchmark::kMillisecond);

void BM_SafeStrToFloat(benchmark::State& state) {
    const std::string texts[] = {"139.7012345", " 35.6512345", "-1.5e-3",
                                 "0.1000000000000000000001"};
    for (auto _ : state)
        for (const std::string& t : texts) benchmark::DoNotOptimize(SafeStrToFloat(t));
    // Four conversions per iteration, one for each string in texts.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 4);
}
BENCHMARK(BM_SafeStrToFloat);

}  // namespace
