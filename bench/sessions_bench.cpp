// Loading and splitting a long session of another logger: two hours at 25 Hz (180,000 points) in
// each format, read from the file, cut into laps at its gate, and the best lap made a run; the
// GPX file read alone (wall time), and its bytes through one expat parser for comparison; and the
// peak memory of reading each file against its size.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editions/Edition.h"
#include "rundata/RunLoader.h"
#include "sessions/Laps.h"
#include "sessions/SessionReaders.h"
#include "tools/SessionWriters.h"
#include "tools/StadiumSession.h"

namespace {

constexpr double Hz = 25;
constexpr double SessionSeconds = 2 * 3600;
constexpr std::size_t Points = 180'000;

const stadium::TTrack Track;

// The session's files, written once per process into the temporary folder, removed at exit.
struct TSessionFiles {
    std::vector<std::string> Paths;  // GPX 1.1 (Garmin extensions), NMEA, RaceChrono, VBOX, GPX 1.0
    TSessionFiles() {
        // Laps of about 39 s at a few speeds, as many as two hours hold.
        std::vector<double> speeds;
        while (speeds.size() * Track.Length() / 27 < SessionSeconds)
            speeds.push_back(24 + speeds.size() % 7);
        stadium::TSession s = stadium::Make(Track, speeds, Hz, 1777770728.3L);
        if (s.Points.size() < Points) std::abort();
        s.Points.resize(Points);
        const TGate g = GateAcross(Track.GateLat(), Track.GateLon(), 90, 24);
        const std::string base = (std::filesystem::temp_directory_path() /
                                  ("k2a-bench-" + std::to_string(::getpid()) + "-session"))
                                     .string();
        Write(base + ".gpx", sessionwriters::GpxText(s.Points));
        Write(base + ".nmea", sessionwriters::NmeaText(s.Points, {.TimeDecimals = 2}));
        Write(base + ".csv", sessionwriters::RaceChronoText(s.Points));
        Write(base + ".vbo",
              sessionwriters::VboxText(
                  s.Points, {.Gate = sessionwriters::TVboxGate{g.Lat1, g.Lon1, g.Lat2, g.Lon2}}));
        Write(base + "-10.gpx", sessionwriters::GpxText(s.Points, {.Version = 10}));
    }
    ~TSessionFiles() {
        std::error_code ec;
        for (const std::string& p : Paths) std::filesystem::remove(p, ec);
    }
    void Write(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
        Paths.push_back(path);
    }
};

const std::string& SessionFile(int format) {
    static const TSessionFiles files;
    return files.Paths[static_cast<std::size_t>(format)];
}

void BM_LoadAndSplitSession(benchmark::State& state) {
    const std::string& path = SessionFile(static_cast<int>(state.range(0)));
    const TGate gate = GateAcross(Track.GateLat(), Track.GateLon(), 90);
    std::size_t laps = 0;
    for (auto _ : state) {
        const TSessionRead read = ReadSessionFile(path);
        if (!read.Ok || read.Session.Samples.size() != Points) {
            state.SkipWithError(read.Message.c_str());
            return;
        }
        const TLapSplit split = SplitLaps(read.Session, &gate);
        laps = split.Laps.size();
        TLapDtRec run;
        MakeRunFromSamples(LapSamples(read.Session, split.Laps[split.Best]), EditionHD2, "best",
                           run);
        benchmark::DoNotOptimize(run.Count);
    }
    state.counters["laps"] = static_cast<double>(laps);
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    state.SetLabel(path.substr(path.rfind('.') + 1));
}
BENCHMARK(BM_LoadAndSplitSession)
    ->ArgName("format")
    ->DenseRange(0, 4)
    ->MeasureProcessCPUTime()  // the GPX reader's parts run on several threads
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_ReadGpx(benchmark::State& state) {
    const std::string& path = SessionFile(0);
    for (auto _ : state) {
        const TSessionRead read = ReadSessionFile(path);
        if (!read.Ok || read.Session.Samples.size() != Points) {
            state.SkipWithError(read.Message.c_str());
            return;
        }
    }
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}
BENCHMARK(BM_ReadGpx)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The same bytes through one expat parser, the reading whose session the pieces reproduce: what
// the tree parser and the threads save.
void BM_ReadGpxOneExpatParser(benchmark::State& state) {
    std::ifstream file(SessionFile(0), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};
    for (auto _ : state) {
        const TSessionRead read = ReadGpx(bytes, 0);
        if (!read.Ok || read.Session.Samples.size() != Points) {
            state.SkipWithError(read.Message.c_str());
            return;
        }
    }
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_ReadGpxOneExpatParser)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// Kilobytes of a "VmRSS:"-like line of /proc/self/status.
double StatusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::strlen(key)));
    return 0;
}

// The most memory reading the file takes beyond what the process held before, in file sizes:
// measured in a child process that gave the room earlier reads left in the heap back first, so
// that every page the read takes counts.
double PeakPerFileByte(const std::string& path) {
    int pipe[2];
    if (::pipe(pipe) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::malloc_trim(0);
        const double before = StatusKb("VmRSS:");
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
        double peak = -1;
        if (ReadSessionFile(path).Ok) peak = StatusKb("VmHWM:") - before;
        const bool sent = ::write(pipe[1], &peak, sizeof peak) == sizeof peak;
        ::_exit(sent ? 0 : 1);
    }
    ::close(pipe[1]);
    double peak = -1;
    if (child < 0 || ::read(pipe[0], &peak, sizeof peak) != sizeof peak) peak = -1;
    ::close(pipe[0]);
    if (child > 0) ::waitpid(child, nullptr, 0);
    return peak * 1024 / static_cast<double>(std::filesystem::file_size(path));
}

void BM_SessionPeakMemory(benchmark::State& state) {
    const std::string& path = SessionFile(static_cast<int>(state.range(0)));
    double ratio = 0;
    for (auto _ : state) ratio = PeakPerFileByte(path);
    if (ratio < 0) state.SkipWithError("the file could not be read");
    state.counters["peak_per_file_byte"] = ratio;
    state.SetLabel(path.substr(path.rfind('.') + 1));
}
BENCHMARK(BM_SessionPeakMemory)
    ->ArgName("format")
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
