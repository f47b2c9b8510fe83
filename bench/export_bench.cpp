// The headless export of the three sample laps over the sample circuit, x1, 1280 x 720, through
// the same export run, model loading and writer set-up as the program's --export:
//  - without a compressor, frames per second end to end into a tmpfs folder, so that the disk is
//    not what is measured (target: at least 150 fps);
//  - the compressed AVI (H.264 at the writer's settings for quality 10000, and the other listed
//    compressors that use more than one thread) as the program's own process, beside the ffmpeg
//    program encoding the same frames, read from the program's uncompressed export, with the same
//    settings (target: our wall time at most 1.15 times ffmpeg's; the cores each keeps busy are
//    reported too, as CPU over wall time);
//  - an MP4 (H.264, CRF 18, preset medium, BT.709 4:2:0, index first) in-process, beside the
//    ffmpeg program writing the same MP4 from pre-rendered frames (target: at most 1.15 times
//    ffmpeg's);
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
#include <sstream>
#include <string>
#include <vector>

#include "app/Headless.h"
#include "export/AviWriter.h"
#include "export/ExportClock.h"
#include "export/ExportRun.h"
#include "render/Canvas.h"
#include "render/Overlay.h"
#include "rundata/StatesAtTime.h"
#include "support/ChildRun.h"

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

// The compressed AVI export as the program makes it, a process of its own (kestr2aviHD2 --export
// --compressor CODE --quality 10000), beside the ffmpeg program encoding the same frames, read from
// the program's own uncompressed export through the concat demuxer, with the settings the writer
// gives that compressor. Both are measured alone, one after the other, in the same run.
struct TAviRecipe {
    const char* Code;
    const char* FfmpegOptions;
};

// The compressors listed at 1280 x 720 that use more than one thread and encode this recipe
// in seconds, with the writer's settings at quality 10000: a fixed quantiser of 2 for the
// MPEG kind, CRF 18 for x264, the lossless ones in the RGB format the writer picks; every kind
// with key frames has one a second (15 frames) and no B-frames.
constexpr TAviRecipe AviRecipes[] = {
    {"H264", FfmpegX264Options},
    {"MJPG", "-c:v mjpeg -q:v 2 -pix_fmt yuvj420p"},
    {"FMP4", "-c:v mpeg4 -q:v 2 -g 15 -bf 0 -pix_fmt yuv420p"},
    {"HFYU", "-c:v huffyuv -pix_fmt rgb24"},
    {"FFVH", "-c:v ffvhuff -pix_fmt bgr0"},
    {"FFV1", "-c:v ffv1 -g 15 -pix_fmt bgr0"},
    {"ULRG", "-c:v utvideo -pix_fmt gbrp"},
    {"M8RG", "-c:v magicyuv -pix_fmt gbrp"},
};

std::vector<std::string> SampleExportArguments(const std::string& output) {
    const auto dir = SamplesDir();
    return {ProgramPath(),
            "--export",
            output,
            "--course",
            (dir / "circuit.pth").string(),
            (dir / "lap_fast.dtb").string(),
            (dir / "lap_medium.dtb").string(),
            (dir / "lap_slow.dtb").string()};
}

// The program's uncompressed export of the recipe, made once per benchmark program into a tmpfs
// folder of its own (removed at the end) and its parts listed for the concat demuxer: the frames
// both sides encode. Empty when the export failed.
std::string UncompressedFrames() {
    struct TFrames {
        std::filesystem::path Dir =
            std::filesystem::path("/dev/shm") / ("k2a-avi-frames-" + std::to_string(::getpid()));
        std::string List;
        TFrames() {
            std::filesystem::create_directories(Dir);
            const std::string first = (Dir / "frames.avi").string();
            if (RunChild(SampleExportArguments(first)).Status != 0) return;
            const auto path = Dir / "parts.txt";
            std::ofstream out(path);
            out << "file '" << first << "'\n";
            for (const std::string& part : ExistingPartFiles(first))
                out << "file '" << part << "'\n";
            if (out) List = path.string();
        }
        ~TFrames() {
            std::error_code ec;
            std::filesystem::remove_all(Dir, ec);
        }
    };
    static const TFrames frames;
    return frames.List;
}

// The number of frames in an AVI's index, as ffprobe reads it; -1 when it cannot.
long FramesInAvi(const std::string& path) {
    const std::string command =
        "ffprobe -v error -select_streams v:0 -show_entries stream=nb_frames "
        "-of csv=p=0 '" +
        path + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    long frames = -1;
    if (std::fscanf(pipe, "%ld", &frames) != 1) frames = -1;
    ::pclose(pipe);
    return frames;
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

void AviBesideFfmpeg(benchmark::State& state, const TAviRecipe& recipe) {
    const std::string frames = UncompressedFrames();
    if (frames.empty()) {
        state.SkipWithError("the uncompressed export failed");
        return;
    }
    const auto dir = WorkDir();
    const std::string ours = (dir / "ours.avi").string();
    const std::string theirs = (dir / "ffmpeg.avi").string();
    std::vector<std::string> oursArgs = SampleExportArguments(ours);
    oursArgs.insert(oursArgs.begin() + 3, {"--compressor", recipe.Code, "--quality", "10000"});
    std::vector<std::string> ffmpegArgs = {"ffmpeg", "-nostdin", "-v", "error", "-y",  "-f",
                                           "concat", "-safe",    "0",  "-i",    frames};
    for (const std::string& w : Words(recipe.FfmpegOptions)) ffmpegArgs.push_back(w);
    ffmpegArgs.insert(ffmpegArgs.end(), {"-f", "avi", theirs});
    TChildRun sum, ffmpegSum;
    for (auto _ : state) {
        const TChildRun us = RunChild(oursArgs);
        const TChildRun them = RunChild(ffmpegArgs);
        if (us.Status != 0 || them.Status != 0) {
            state.SkipWithError("a process failed");
            break;
        }
        const long made = FramesInAvi(ours);
        if (made <= 0 || made != FramesInAvi(theirs)) {
            state.SkipWithError("frame counts differ");
            break;
        }
        if (std::string(recipe.Code) == "H264" && X264Settings(ours) != X264Settings(theirs)) {
            state.SkipWithError("x264 ran with other settings than in the ffmpeg program");
            break;
        }
        state.SetIterationTime(us.WallSeconds);
        state.counters["frames"] = static_cast<double>(made);
        sum.WallSeconds += us.WallSeconds;
        sum.CpuSeconds += us.CpuSeconds;
        ffmpegSum.WallSeconds += them.WallSeconds;
        ffmpegSum.CpuSeconds += them.CpuSeconds;
        RemoveFiles({ours, theirs});
    }
    std::filesystem::remove_all(dir);
    if (ffmpegSum.WallSeconds > 0 && sum.WallSeconds > 0) {
        const double n = static_cast<double>(state.iterations());
        state.counters["ours_s"] = sum.WallSeconds / n;
        state.counters["ours_cpu_s"] = sum.CpuSeconds / n;
        state.counters["ours_cores"] = sum.CpuSeconds / sum.WallSeconds;
        state.counters["ffmpeg_s"] = ffmpegSum.WallSeconds / n;
        state.counters["ffmpeg_cpu_s"] = ffmpegSum.CpuSeconds / n;
        state.counters["ffmpeg_cores"] = ffmpegSum.CpuSeconds / ffmpegSum.WallSeconds;
        state.counters["ratio"] = sum.WallSeconds / ffmpegSum.WallSeconds;
    }
}

void RegisterAviBesideFfmpeg() {
    for (const TAviRecipe& recipe : AviRecipes) {
        benchmark::RegisterBenchmark(
            (std::string("BM_AviBesideFfmpeg/") + recipe.Code).c_str(),
            [&recipe](benchmark::State& state) { AviBesideFfmpeg(state, recipe); })
            ->Unit(benchmark::kSecond)
            ->UseManualTime()
            ->Iterations(2);
    }
}
const bool aviBesideFfmpegRegistered = (RegisterAviBesideFfmpeg(), true);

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
