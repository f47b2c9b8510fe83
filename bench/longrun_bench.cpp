// Long work: six runs of one hour at 10 samples a second (read from .dtb files as the load button
// reads them), exported at x8 without a compressor and with MJPEG through the same export run as
// the window, and the view repainted with those runs loaded.
//
// The export reports the resident memory (VmRSS) at frame 10, its highest value over the run and
// at the last frame: memory must stay flat from the first frame to the last. The uncompressed
// export writes about 18 GB in parts below 2 GB into a temporary folder; each part is deleted as
// soon as the next one begins, and the folder at the end. Target of the repaint: under a screen
// refresh (16.7 ms) for a 1280 x 720 view.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <QEventLoop>
#include <QGuiApplication>
#include <QThread>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/Playback.h"
#include "editions/Edition.h"
#include "export/AviWriter.h"
#include "export/ExportRun.h"
#include "render/Overlay.h"
#include "rundata/DtbFormat.h"
#include "rundata/RunLoader.h"
#include "rundata/StatesAtTime.h"

namespace {

constexpr int RunCount = 6;
constexpr int SampleRate = 10;  // samples a second
constexpr int RunSeconds = 3600;
constexpr long double ExportSpeed = 8;
constexpr long double CentreLat = 35.0L, CentreLon = 139.0L;
constexpr long double MetresPerDegreeLat = Pi * EarthRadius / 180;
constexpr double Megabyte = 1024.0 * 1024.0;

// The resident memory of this process, in bytes (VmRSS or VmHWM of /proc/self/status).
double StatusBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) * 1024;
    }
    return 0;
}

// Uniform in [-1, 1), the same for the same (run, sample, axis) in every program.
long double Jitter(int run, int i, int axis) {
    std::uint64_t z = (std::uint64_t(run) << 40) ^ (std::uint64_t(i) << 2) ^ std::uint64_t(axis);
    z += 0x9E3779B97F4A7C15ull;  // splitmix64
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<long double>(z >> 11) / (1ull << 52) - 1;
}

// A lap of an oval club circuit of about 1.8 km, a little wider for each run; laps of 80 to 90 s
// with the speed rising on the straights and falling into the bends. Positions carry up to 1.5 m
// of receiver noise, so no lap retraces the one before pixel for pixel.
TLapDtSample SampleAt(int run, int i) {
    const long double t = static_cast<long double>(i) / SampleRate;
    const long double lap = 80 + 2 * run;
    const long double phase = t / lap;
    const long double a = 350 + 2 * run, b = 200 + 2 * run;
    const long double angle = 2 * Pi * phase + 0.2L * std::sin(4 * Pi * phase);
    const long double metresPerDegreeLon = MetresPerDegreeLat * std::cos(CentreLat * Pi / 180);
    TLapDtSample s;
    s.ElapsedSec = t;
    s.ElapsedDays = static_cast<double>(t / 86400);
    constexpr long double NoiseMetres = 1.5L;
    s.Lat =
        CentreLat + (b * std::sin(angle) + NoiseMetres * Jitter(run, i, 0)) / MetresPerDegreeLat;
    s.Lon =
        CentreLon + (a * std::cos(angle) + NoiseMetres * Jitter(run, i, 1)) / metresPerDegreeLon;
    s.Speed = 90 + 40 * std::cos(4 * Pi * phase) + 2 * std::sin(7 * t);
    s.Heading = std::fmod(360 - std::fmod(angle * 180 / Pi, 360.0L) + 360, 360.0L) + 0.5L;
    s.SatCount = 9;
    return s;
}

// Frames of the export: one per 66 ms of the hour played at x8.
double ExpectedFrames() { return RunSeconds / ExportSpeed / 0.066L; }

// The six hour-long runs, written once per program into a temporary folder.
class TLongRuns {
  public:
    TLongRuns() {
        dir_ =
            std::filesystem::temp_directory_path() / ("k2a-longrun-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        for (int r = 0; r < RunCount; ++r) {
            std::vector<TLapDtSample> samples;
            samples.reserve(RunSeconds * SampleRate + 1);
            for (int i = 0; i <= RunSeconds * SampleRate; ++i) samples.push_back(SampleAt(r, i));
            files_.push_back((dir_ / ("hour" + std::to_string(r) + ".dtb")).string());
            WriteDtbFile(files_.back(), samples);
        }
    }
    ~TLongRuns() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    const std::filesystem::path& Dir() const { return dir_; }

    bool Load(TModel& model) const {
        for (const std::string& f : files_)
            if (LoadDtb(model, f).Status != TLoadStatus::Added) return false;
        return true;
    }

  private:
    std::filesystem::path dir_;
    std::vector<std::string> files_;
};

const TLongRuns& LongRuns() {
    static const TLongRuns runs;
    return runs;
}

void BM_LongExport(benchmark::State& state, const std::string& compressor) {
    const TLongRuns& runs = LongRuns();
    for (auto _ : state) {
        TModel model(EditionHD2);
        if (!runs.Load(model)) {
            state.SkipWithError("the runs could not be loaded");
            return;
        }
        model.PlaySpeed = ExportSpeed;
        TAviWriter writer;  // set up as the window sets it up
        writer.SetWidth(EditionHD2.FrameWidth);
        writer.SetHeight(EditionHD2.FrameHeight);
        writer.SetPixelFormat(TPixelFormat::pf24bit);
        writer.SelectCompressor(compressor);
        TExportRun run(model, writer);
        double rssAtFrame10 = 0, rssHighest = 0, rssLast = 0;
        double heapAtFrame10 = 0, heapLast = 0;
        std::vector<double> rssQuarters, heapQuarters;  // at each quarter of the run
        const int quarter = static_cast<int>(ExpectedFrames() / 4);
        std::size_t partsSeen = 1;
        QObject::connect(&run, &TExportRun::FrameMade, [&](int frame) {
            const double rss = StatusBytes("VmRSS");
            const struct mallinfo2 info = mallinfo2();
            const double heap = static_cast<double>(info.uordblks + info.hblkhd);
            if (frame == 10) rssAtFrame10 = rss, heapAtFrame10 = heap;
            if (frame >= 10) rssHighest = std::max(rssHighest, rss);
            if (quarter > 0 && frame % quarter == 0 && rssQuarters.size() < 3) {
                rssQuarters.push_back(rss);
                heapQuarters.push_back(heap);
            }
            rssLast = rss;
            heapLast = heap;
            // A part is complete once the next has begun: free its disk space at once.
            const auto parts = writer.PartFileNames();
            for (; partsSeen < parts.size(); ++partsSeen)
                std::filesystem::remove(parts[partsSeen - 1]);
        });
        QEventLoop loop;
        QObject::connect(&run, &TExportRun::Finished, &loop, &QEventLoop::quit);
        const std::string output = (runs.Dir() / ("long-" + compressor + ".avi")).string();
        run.Start(output, TExportRun::QualityForIndex(0));
        loop.exec();
        std::uintmax_t lastPartBytes = 0;
        for (const std::string& part : writer.PartFileNames()) {
            std::error_code ec;
            lastPartBytes = std::filesystem::file_size(part, ec);
            std::filesystem::remove(part, ec);
        }
        if (!run.Error().empty()) {
            state.SkipWithError(run.Error().c_str());
            return;
        }
        state.counters["frames"] = run.FramesMade();
        state.counters["parts"] = static_cast<double>(writer.PartFileNames().size());
        state.counters["last_part_MB"] = lastPartBytes / Megabyte;
        state.counters["rss_frame10_MB"] = rssAtFrame10 / Megabyte;
        state.counters["rss_highest_MB"] = rssHighest / Megabyte;
        state.counters["rss_last_MB"] = rssLast / Megabyte;
        state.counters["rss_growth_MB"] = (rssLast - rssAtFrame10) / Megabyte;
        for (std::size_t q = 0; q < rssQuarters.size(); ++q) {
            const std::string name = "_q" + std::to_string(q + 1);
            state.counters["rss" + name + "_MB"] = rssQuarters[q] / Megabyte;
            state.counters["heap" + name + "_growth_KB"] = (heapQuarters[q] - heapAtFrame10) / 1024;
        }
        // The memory in use by malloc's own count, large blocks mapped on their own included: what
        // the program holds, apart from how the allocator lays it out in pages.
        state.counters["heap_growth_KB"] = (heapLast - heapAtFrame10) / 1024;
        state.counters["peak_VmHWM_MB"] = StatusBytes("VmHWM") / Megabyte;
        state.counters["fps"] = benchmark::Counter(run.FramesMade(), benchmark::Counter::kIsRate);
    }
}
BENCHMARK_CAPTURE(BM_LongExport, Uncompressed, std::string())
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_LongExport, MJPEG, std::string("MJPG"))
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

// A repaint of the 1280 x 720 view with the six hour-long runs loaded, half way through the hour,
// from the widest zoom to the closest.
void BM_ViewRepaintLongRuns(benchmark::State& state) {
    TModel model(EditionHD2);
    if (!LongRuns().Load(model)) {
        state.SkipWithError("the runs could not be loaded");
        return;
    }
    model.ViewScale = static_cast<long double>(state.range(0));
    const long double half = RunSeconds / 2.0L;
    model.CurTime.Store(half);
    BringStatesToTime(model, half);
    for (auto _ : state) {
        const QImage view = RenderViewFrame(model, EditionHD2.FrameWidth, EditionHD2.FrameHeight);
        benchmark::DoNotOptimize(view.constBits());
    }
}
BENCHMARK(BM_ViewRepaintLongRuns)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Playback in the window with the six hour-long runs at zoom 1: for three seconds of wall clock at
// x8, each 60 Hz tick draws the view at the clock's time (states, view centred, the frame), as the
// window's playback timer does; a tick that finds the last frame still being drawn is skipped.
// The run time is the wall clock's whatever the drawing costs; reports the frames drawn and skipped
// and the wall time a drawn frame took.
void BM_PlaybackLongRuns(benchmark::State& state) {
    TModel model(EditionHD2);
    if (!LongRuns().Load(model)) {
        state.SkipWithError("the runs could not be loaded");
        return;
    }
    model.LapDeltaDisplay = state.range(0) != 0;
    constexpr double PlaySeconds = 3;
    const long double from = RunSeconds / 2.0L;
    TSteadyPlaybackClock clock;
    TPlayback playback;
    std::int64_t drawingNs = 0;
    for (auto _ : state) {
        playback.Play(from, ExportSpeed, model.EndTime, clock.NowNs());
        const std::int64_t start = clock.NowNs();
        const std::int64_t end = start + static_cast<std::int64_t>(PlaySeconds * 1e9);
        for (std::int64_t tick = 1;; ++tick) {
            const std::int64_t due = start + tick * PlaybackFrameNs;
            if (due > end) break;
            while (clock.NowNs() < due) QThread::usleep(200);
            const std::int64_t now = clock.NowNs();
            if (now >= due + PlaybackFrameNs) continue;  // this tick's moment has passed
            const long double time = playback.TimeAt(now);
            model.CurTime.Store(time);
            BringStatesToTime(model, time);
            const QImage view =
                RenderViewFrame(model, EditionHD2.FrameWidth, EditionHD2.FrameHeight);
            benchmark::DoNotOptimize(view.constBits());
            playback.FrameDrawn(now);
            drawingNs += clock.NowNs() - now;
        }
    }
    state.counters["frames_drawn"] = static_cast<double>(playback.FramesDrawn());
    state.counters["frames_skipped"] = static_cast<double>(playback.FramesSkipped());
    state.counters["ms_per_frame_drawn"] =
        playback.FramesDrawn() > 0 ? drawingNs / 1e6 / playback.FramesDrawn() : 0;
}
BENCHMARK(BM_PlaybackLongRuns)
    ->ArgName("delta")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
