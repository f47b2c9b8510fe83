// The headless export of the three sample laps over the sample circuit, x1, 1280 x 720, through
// the same export run, model loading and writer set-up as the program's --export:
//  - without a compressor, frames per second end to end into a tmpfs folder, so that the disk is
//    not what is measured (target: at least 150 fps);
//  - with H.264 (x264 at the writer's settings for quality 10000), side by side with the ffmpeg
//    program encoding the same frames, pre-rendered into a raw file, with the same settings
//    (target: our time at most 1.15 times ffmpeg's, drawing and encoding overlapping);
//  - an MP4 (H.264, CRF 18, preset medium, BT.709 4:2:0, index first) the same way beside the
//    ffmpeg program writing the same MP4 (target: at most 1.15 times ffmpeg's);
//  - a transparent QuickTime Animation overlay into tmpfs (target: at least 60 frames a second).
// Wall and CPU seconds are reported for both; on a shared machine compare repeated runs.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/Headless.h"
#include "export/AviWriter.h"
#include "export/ExportClock.h"
#include "export/ExportRun.h"
#include "render/Canvas.h"
#include "render/Overlay.h"
#include "rundata/StatesAtTime.h"

namespace {

constexpr int FullQuality = 10000;  // the command line's default quality
constexpr int WriterFrameTimeAtSetUp = 1000;
// The x264 settings that the writer's defaults give at quality 10000: CRF 18, preset medium,
// full-range 4:2:0, one key frame a second (15 frames at 66 ms), no B-frames (as every AVI stream),
// threads chosen by x264.
constexpr const char* FfmpegX264Options =
    "-c:v libx264 -preset medium -crf 18 -g 15 -bf 0 -pix_fmt yuvj420p -threads 0";
// What the media writer gives an MP4 at quality 10000: CRF 18, preset medium, x264's own key-frame
// interval, BT.709 limited-range 4:2:0, the index moved to the front.
constexpr const char* FfmpegMp4Options =
    "-vf scale=out_color_matrix=bt709:out_range=tv:flags=bicubic+accurate_rnd -c:v libx264 "
    "-preset medium -crf 18 -pix_fmt yuv420p -colorspace bt709 -color_primaries bt709 -color_trc "
    "bt709 -color_range tv -threads 0 -movflags +faststart";
// x264 writes its settings into the stream; the two files are compared on this line.
constexpr const char* X264SettingsMark = "options: ";

const TEdition& BenchEdition() { return EditionHD2; }

std::filesystem::path SamplesDir() { return std::filesystem::path(K2A_SOURCE_DIR) / "samples"; }

TCommandLine SampleExport(const std::string& output, const std::string& compressor) {
    TCommandLine cl;
    cl.Mode = TCommandLine::TMode::Export;
    cl.Output = output;
    const auto dir = SamplesDir();
    cl.Runs = {(dir / "lap_fast.dtb").string(), (dir / "lap_medium.dtb").string(),
               (dir / "lap_slow.dtb").string()};
    cl.CourseMap = (dir / "circuit.pth").string();
    cl.Compressor = compressor;
    cl.Quality = FullQuality;
    return cl;
}

// tmpfs, so that neither our files nor ffmpeg's wait for a disk.
std::filesystem::path WorkDir() {
    const auto dir =
        std::filesystem::path("/dev/shm") / ("k2a-export-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

double CpuSeconds(int who) {
    rusage usage{};
    ::getrusage(who, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

using Clock = std::chrono::steady_clock;
double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct TTimed {
    double Wall = 0;
    double Cpu = 0;
    int Frames = 0;
    std::string Error;
};

// The program's --export from loading the inputs to the completed file: the model loaded as the
// command line loads it, the writer set up as the headless export sets it up, the export run
// started and its event loop run until it has finished.
// `media`: through the media writer with these settings instead of the AVI writer.
TTimed TimeExport(const TCommandLine& cl, const TMediaSettings* media = nullptr) {
    TTimed t;
    const auto start = Clock::now();
    const double cpu = CpuSeconds(RUSAGE_SELF);
    TModel model(BenchEdition());
    if (LoadInputs(model, cl, t.Error) != ExitDone) return t;
    TAviWriter writer;
    writer.SetWidth(BenchEdition().FrameWidth);
    writer.SetHeight(BenchEdition().FrameHeight);
    writer.SetFrameTime(WriterFrameTimeAtSetUp);
    writer.SetStretch(true);
    writer.SetPixelFormat(TPixelFormat::pf24bit);
    TExportRun run(model, writer);
    QEventLoop loop;
    QObject::connect(&run, &TExportRun::Finished, &loop, &QEventLoop::quit);
    try {
        if (media) {
            run.StartMedia(cl.Output, *media);
        } else {
            writer.SelectCompressor(cl.Compressor);
            run.Start(TExportRun::AviFileName(cl.Output), cl.Quality);
        }
    } catch (const std::exception& e) {
        t.Error = e.what();
        return t;
    }
    loop.exec();
    t.Wall = SecondsSince(start);
    t.Cpu = CpuSeconds(RUSAGE_SELF) - cpu;
    t.Frames = run.FramesMade();
    t.Error = run.Error();
    return t;
}

void RemoveFiles(const std::vector<std::string>& files) {
    std::error_code ec;
    for (const auto& f : files) std::filesystem::remove(f, ec);
}

// Frames per second of an export end to end into its tmpfs folder, emptied after each run.
void EndToEndFps(benchmark::State& state, const TCommandLine& cl, const TMediaSettings* media) {
    const auto dir = std::filesystem::path(cl.Output).parent_path();
    double wall = 0, cpu = 0;
    int frames = 0;
    for (auto _ : state) {
        const TTimed t = TimeExport(cl, media);
        if (!t.Error.empty()) {
            state.SkipWithError(t.Error.c_str());
            break;
        }
        state.SetIterationTime(t.Wall);
        wall += t.Wall;
        cpu += t.Cpu;
        frames += t.Frames;
        // Removed at once: gigabytes of frames should not stay in memory between runs.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    std::filesystem::remove_all(dir);
    if (wall > 0) {
        state.counters["frames"] = frames / static_cast<double>(state.iterations());
        state.counters["fps"] = frames / wall;
        state.counters["cpu_ms_per_frame"] = 1000 * cpu / frames;
    }
}

void BM_ExportUncompressed(benchmark::State& state) {
    EndToEndFps(state, SampleExport((WorkDir() / "raw.avi").string(), ""), nullptr);
}
BENCHMARK(BM_ExportUncompressed)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(3);

// Every frame of the export, rendered as the export run renders it, into a raw BGRA file.
int PreRenderFrames(const std::string& path) {
    TModel model(BenchEdition());
    std::string error;
    if (LoadInputs(model, SampleExport("", ""), error) != ExitDone) return -1;
    TCanvas canvas(BenchEdition().FrameWidth, BenchEdition().FrameHeight);
    PrepareFrameCanvas(canvas);
    std::ofstream out(path, std::ios::binary);
    int frames = 0;
    for (const long double t : ClockFrameTimes(model.EndTime, model.PlaySpeed)) {
        model.CurTime.Store(t);
        BringStatesToTime(model, t);
        RenderExportFrame(canvas, model);
        const QImage& image = canvas.Image();
        for (int y = 0; y < image.height(); ++y)
            out.write(reinterpret_cast<const char*>(image.constScanLine(y)), image.width() * 4);
        ++frames;
    }
    out.close();
    return out ? frames : -1;
}

// The settings line x264 wrote into a file's stream.
std::string X264Settings(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string head(std::istreambuf_iterator<char>(in), {});
    const auto at = head.find(X264SettingsMark);
    if (at == std::string::npos) return {};
    return head.substr(at, head.find('\0', at) - at);
}

// Our export of `file` beside the ffmpeg program encoding the same frames into the same kind of
// file with `ffmpegOptions`; both must have run x264 with the same settings.
void BesideFfmpeg(benchmark::State& state, const std::string& file, const std::string& compressor,
                  const TMediaSettings* media, const std::string& ffmpegOptions) {
    const auto dir = WorkDir();
    const std::string raw = (dir / "frames.bgra").string();
    const int frames = PreRenderFrames(raw);
    if (frames <= 0) {
        state.SkipWithError("cannot pre-render the frames");
        return;
    }
    const TCommandLine cl = SampleExport((dir / ("ours-" + file)).string(), compressor);
    const std::string theirs = (dir / ("ffmpeg-" + file)).string();
    const std::string command = "ffmpeg -nostdin -v error -y -f rawvideo -pix_fmt bgra -s " +
                                std::to_string(BenchEdition().FrameWidth) + "x" +
                                std::to_string(BenchEdition().FrameHeight) +
                                " -framerate 1000/66 -i '" + raw + "' " + ffmpegOptions + " '" +
                                theirs + "'";
    double ours = 0, ffmpeg = 0, oursCpu = 0, ffmpegCpu = 0;
    for (auto _ : state) {
        const TTimed t = TimeExport(cl, media);
        if (!t.Error.empty() || t.Frames != frames) {
            state.SkipWithError(t.Error.empty() ? "frame counts differ" : t.Error.c_str());
            break;
        }
        const auto start = Clock::now();
        const double childCpu = CpuSeconds(RUSAGE_CHILDREN);
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("ffmpeg failed");
            break;
        }
        const double theirWall = SecondsSince(start);
        const std::string settings = X264Settings(cl.Output);
        if (settings.empty() || settings != X264Settings(theirs)) {
            state.SkipWithError("x264 ran with other settings than in the ffmpeg program");
            break;
        }
        state.SetIterationTime(t.Wall);
        ours += t.Wall;
        oursCpu += t.Cpu;
        ffmpeg += theirWall;
        ffmpegCpu += CpuSeconds(RUSAGE_CHILDREN) - childCpu;
        RemoveFiles({cl.Output, theirs});
    }
    std::filesystem::remove_all(dir);
    if (ffmpeg > 0) {
        const double n = static_cast<double>(state.iterations());
        state.counters["frames"] = frames;
        state.counters["ours_s"] = ours / n;
        state.counters["ours_cpu_s"] = oursCpu / n;
        state.counters["ffmpeg_s"] = ffmpeg / n;
        state.counters["ffmpeg_cpu_s"] = ffmpegCpu / n;
        state.counters["ratio"] = ours / ffmpeg;
    }
}

void BM_ExportH264BesideFfmpeg(benchmark::State& state) {
    BesideFfmpeg(state, "clip.avi", "H264", nullptr, FfmpegX264Options);
}
BENCHMARK(BM_ExportH264BesideFfmpeg)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(2);

void BM_ExportMp4BesideFfmpeg(benchmark::State& state) {
    const TMediaSettings mp4{TMediaCodec::H264, 0, 0, Rate66ms, FullQuality};
    BesideFfmpeg(state, "clip.mp4", "", &mp4, FfmpegMp4Options);
}
BENCHMARK(BM_ExportMp4BesideFfmpeg)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(2);

void BM_ExportOverlayQtRle(benchmark::State& state) {
    const TMediaSettings overlay{TMediaCodec::QtRle, 0, 0, Rate66ms, FullQuality};
    EndToEndFps(state, SampleExport((WorkDir() / "overlay.mov").string(), ""), &overlay);
}
BENCHMARK(BM_ExportOverlayQtRle)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(2);

}  // namespace
