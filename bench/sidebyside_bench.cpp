// Two camera videos side by side, whole process, against the ffmpeg program run as a separate
// process on the same clips in the same run:
//  - two 1080p30 H.264 clips with a tone (made by ffmpeg in tmpfs), two sample laps cut to fit
//    them, through kestr2aviHD2 --export with two --onto into a 1920 x 1080 side-by-side (each
//    pane 960 x 540, the overlay and the labels over them), against ffmpeg scaling both clips to
//    960 x 540 (bicubic, as ours), stacking them into the same 1920 x 1080 picture and encoding it
//    with the same x264 preset and CRF (medium, 18: what quality 10000 gives), the first clip's
//    sound copied (target: wall time at most 1.3 times ffmpeg's);
//  - the peak resident memory of our process for clips and for clips three times as long (every
//    queue between the readers, the composing and the encoder is bounded, so it stays flat).
// Wall and CPU seconds are reported; on a shared machine compare repeated runs.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/ChildRun.h"

namespace {

// Each run starts SyncSeconds into its clip and ends SyncSeconds before the clip's end, so that
// the side-by-side (the runs with 3 s before and after) spans the clips exactly.
constexpr int ShortSeconds = 10;
constexpr int LongFactor = 3;
constexpr int SyncSeconds = 3;
constexpr int SamplesPerSecond = 10;  // of the sample laps
constexpr int DtbRecordBytes = 128;

std::filesystem::path SourceDir() { return std::filesystem::path(K2A_SOURCE_DIR); }

std::filesystem::path WorkDir() {
    const auto dir =
        std::filesystem::path("/dev/shm") / ("k2a-sidebyside-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

// A 1080p30 camera clip with a tone, made once per length and pattern.
std::string CameraClip(int seconds, const std::string& pattern) {
    const auto file = WorkDir() / ("camera-" + pattern + "-" + std::to_string(seconds) + ".mp4");
    if (!std::filesystem::exists(file)) {
        const std::string d = std::to_string(seconds);
        RunChild({"ffmpeg",     "-v",
                  "error",      "-y",
                  "-f",         "lavfi",
                  "-i",         pattern + "=size=1920x1080:rate=30:duration=" + d,
                  "-f",         "lavfi",
                  "-i",         "sine=frequency=440:sample_rate=48000:duration=" + d,
                  "-c:v",       "libx264",
                  "-preset",    "veryfast",
                  "-crf",       "20",
                  "-pix_fmt",   "yuv420p",
                  "-c:a",       "aac",
                  file.string()});
    }
    return file.string();
}

// A sample lap cut to its first `seconds`.
std::string CutLap(const std::string& name, int seconds) {
    const auto file = WorkDir() / (std::to_string(seconds) + "-" + name);
    if (!std::filesystem::exists(file)) {
        std::ifstream in(SourceDir() / "samples" / name, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bytes.resize(
            std::min(bytes.size(),
                     static_cast<std::size_t>(seconds * SamplesPerSecond + 1) * DtbRecordBytes));
        std::ofstream(file, std::ios::binary) << bytes;
    }
    return file.string();
}

TChildRun Ours(int seconds, const std::string& output) {
    const std::string sync = std::to_string(SyncSeconds);
    const int lap = seconds - 2 * SyncSeconds;
    return RunChild({ProgramPath(), "--export", output, "--onto", CameraClip(seconds, "testsrc2"),
                     "--sync", sync, "--onto", CameraClip(seconds, "testsrc"), "--sync", sync,
                     "--size", "1920x1080", "--course",
                     (SourceDir() / "samples" / "circuit.pth").string(),
                     CutLap("lap_fast.dtb", lap), CutLap("lap_medium.dtb", lap)});
}

TChildRun Ffmpeg(int seconds, const std::string& output) {
    return RunChild({"ffmpeg",
                     "-v",
                     "error",
                     "-y",
                     "-i",
                     CameraClip(seconds, "testsrc2"),
                     "-i",
                     CameraClip(seconds, "testsrc"),
                     "-filter_complex",
                     "[0:v]scale=960:540:flags=bicubic[a];[1:v]scale=960:540:flags=bicubic[b];"
                     "[a][b]hstack=inputs=2,pad=1920:1080:0:270[v]",
                     "-map",
                     "[v]",
                     "-map",
                     "0:a",
                     "-c:v",
                     "libx264",
                     "-preset",
                     "medium",
                     "-crf",
                     "18",
                     "-pix_fmt",
                     "yuv420p",
                     "-c:a",
                     "copy",
                     "-movflags",
                     "+faststart",
                     output});
}

void BM_SideBySide1080pAgainstFfmpeg(benchmark::State& state) {
    const auto dir = WorkDir();
    for (auto _ : state) {
        const TChildRun theirs = Ffmpeg(ShortSeconds, (dir / "ffmpeg.mp4").string());
        const TChildRun ours = Ours(ShortSeconds, (dir / "ours.mp4").string());
        if (ours.Status != 0 || theirs.Status != 0) {
            state.SkipWithError("a process failed");
            break;
        }
        state.SetIterationTime(ours.WallSeconds);
        state.counters["ours_s"] = ours.WallSeconds;
        state.counters["ffmpeg_s"] = theirs.WallSeconds;
        state.counters["ratio"] = ours.WallSeconds / theirs.WallSeconds;
        state.counters["ours_cpu_s"] = ours.CpuSeconds;
        state.counters["ffmpeg_cpu_s"] = theirs.CpuSeconds;
        state.counters["cpu_ratio"] = ours.CpuSeconds / theirs.CpuSeconds;
        state.counters["ours_peak_MB"] = ours.PeakMegabytes;
        state.counters["ffmpeg_peak_MB"] = theirs.PeakMegabytes;
    }
}
BENCHMARK(BM_SideBySide1080pAgainstFfmpeg)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

void BM_SideBySideMemoryOverLength(benchmark::State& state) {
    const auto dir = WorkDir();
    for (auto _ : state) {
        const TChildRun first = Ours(ShortSeconds, (dir / "short.mp4").string());
        const TChildRun second = Ours(ShortSeconds * LongFactor, (dir / "long.mp4").string());
        if (first.Status != 0 || second.Status != 0) {
            state.SkipWithError("a process failed");
            break;
        }
        state.SetIterationTime(second.WallSeconds);
        state.counters["short_peak_MB"] = first.PeakMegabytes;
        state.counters["long_peak_MB"] = second.PeakMegabytes;
        state.counters["growth"] = second.PeakMegabytes / first.PeakMegabytes;
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_SideBySideMemoryOverLength)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
