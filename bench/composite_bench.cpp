// Compositing onto a camera video, whole process, side by side with the ffmpeg program run as a
// separate process on the same clip in the same run:
//  - a 1080p H.264 camera clip at 30000/1001 with a tone (made by ffmpeg in tmpfs), the three
//    sample laps with the circuit laid over it through kestr2aviHD2 --export --onto, in the corner
//    and over the whole picture (--pip full), against ffmpeg re-encoding the same clip alone with
//    the same x264 preset and CRF (medium, 18: what quality 10000 gives) and copying the sound
//    (targets: CPU at most 1.15 times ffmpeg's for the whole picture);
//  - the peak resident memory of both for a 4K clip of a few seconds and an 8K (7680 x 4320) clip
//    of two (target at every size: ours at most 1.25 times ffmpeg's), each measured as a child
//    process of its own (wait4's maximum RSS);
//  - the peak resident memory of our process for a clip and for one three times as long (every
//    queue between decoding, drawing and encoding is bounded, so it stays flat).
// Wall and CPU seconds are reported; on a shared machine compare repeated runs.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/ChildRun.h"

namespace {

constexpr int ShortSeconds = 6;
constexpr int UhdSeconds = 3;
// Two seconds: longer than x264's look-ahead (40 pictures at the medium preset), so that both
// programs reach the memory they keep for good.
constexpr int EightKSeconds = 2;
constexpr int LongFactor = 3;
constexpr const char* CameraRate = "30000/1001";

std::filesystem::path SourceDir() { return std::filesystem::path(K2A_SOURCE_DIR); }

std::filesystem::path WorkDir() {
    const auto dir =
        std::filesystem::path("/dev/shm") / ("k2a-composite-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

// A camera clip with a tone, made once per size and length.
std::string CameraClip(int seconds, const std::string& size = "1920x1080") {
    const auto file = WorkDir() / ("camera-" + size + "-" + std::to_string(seconds) + ".mp4");
    if (!std::filesystem::exists(file)) {
        const std::string d = std::to_string(seconds);
        RunChild({"ffmpeg",     "-v",
                  "error",      "-y",
                  "-f",         "lavfi",
                  "-i",         "testsrc2=size=" + size + ":rate=" + CameraRate + ":duration=" + d,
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

TChildRun Ours(const std::string& camera, const std::string& output,
               const std::string& pip = "br,40,60") {
    const auto samples = SourceDir() / "samples";
    // The runs start 1 s into the clip; the whole video is kept.
    return RunChild({ProgramPath(), "--export", output, "--onto", camera, "--sync", "1", "--span",
                     "video", "--pip", pip, "--course", (samples / "circuit.pth").string(),
                     (samples / "lap_fast.dtb").string(), (samples / "lap_medium.dtb").string(),
                     (samples / "lap_slow.dtb").string()});
}

TChildRun Ffmpeg(const std::string& camera, const std::string& output) {
    return RunChild({"ffmpeg",  "-v",     "error",     "-y",         "-i",       camera,
                     "-map",    "0:v",    "-map",      "0:a",        "-c:v",     "libx264",
                     "-preset", "medium", "-crf",      "18",         "-pix_fmt", "yuv420p",
                     "-c:a",    "copy",   "-movflags", "+faststart", output});
}

// Ffmpeg, then ours, on the same clip: wall and CPU seconds and peak memory of each, and ours
// against theirs.
void AgainstFfmpeg(benchmark::State& state, const std::string& camera, const std::string& pip) {
    const auto dir = WorkDir();
    state.SetLabel("--pip " + pip);
    for (auto _ : state) {
        const TChildRun theirs = Ffmpeg(camera, (dir / "ffmpeg.mp4").string());
        const TChildRun ours = Ours(camera, (dir / "ours.mp4").string(), pip);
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
        state.counters["memory_ratio"] = ours.PeakMegabytes / theirs.PeakMegabytes;
    }
}

// range(0): 0 the overlay in the corner, 1 over the whole picture.
void BM_Composite1080pAgainstFfmpeg(benchmark::State& state) {
    AgainstFfmpeg(state, CameraClip(ShortSeconds), state.range(0) == 1 ? "full" : "br,40,60");
}
BENCHMARK(BM_Composite1080pAgainstFfmpeg)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// Peak memory on a 4K clip, ours (over the whole picture, the larger overlay) against ffmpeg's.
void BM_Composite4KAgainstFfmpeg(benchmark::State& state) {
    AgainstFfmpeg(state, CameraClip(UhdSeconds, "3840x2160"), "full");
}
BENCHMARK(BM_Composite4KAgainstFfmpeg)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// The same at 8K, the largest camera picture.
void BM_Composite8KAgainstFfmpeg(benchmark::State& state) {
    AgainstFfmpeg(state, CameraClip(EightKSeconds, "7680x4320"), "full");
}
BENCHMARK(BM_Composite8KAgainstFfmpeg)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void BM_CompositeMemoryOverLength(benchmark::State& state) {
    const std::string shortClip = CameraClip(ShortSeconds);
    const std::string longClip = CameraClip(ShortSeconds * LongFactor);
    const auto dir = WorkDir();
    for (auto _ : state) {
        const TChildRun first = Ours(shortClip, (dir / "short.mp4").string());
        const TChildRun second = Ours(longClip, (dir / "long.mp4").string());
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
BENCHMARK(BM_CompositeMemoryOverLength)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
