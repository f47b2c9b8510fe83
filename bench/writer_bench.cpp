// The AVI writer's speed with 1280 x 720 frames: without a compressor (target under 1.5 ms a
// frame from the page cache) and with MJPG, next to the ffmpeg program encoding the same frames
// the same way (target: at least 80% of its frame rate). Also one frame's conversion into 4:2:0
// YUV for the MPEG-4, MJPG and H.264 compressors: our converter beside the library's scaler,
// which write the same bytes.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "export/AviWriter.h"
#include "export/FrameConverter.h"
#include "export/Yuv420Converter.h"

namespace {

constexpr int Width = 1280;
constexpr int Height = 720;
constexpr int FrameTime = 66;
constexpr int DistinctFrames = 30;
constexpr int FramesPerVideo = 50;  // uncompressed videos are restarted to stay in the cache
constexpr int EncodedFrames = 90;   // frames per MJPG run, ours and ffmpeg's

std::filesystem::path WorkDir() {
    auto dir =
        std::filesystem::temp_directory_path() / ("k2a-writer-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

// Frames that look like the overlay: white ground, coloured traces, text-like blocks.
const std::vector<QImage>& Frames() {
    static const std::vector<QImage> frames = [] {
        std::vector<QImage> list;
        for (int f = 0; f < DistinctFrames; ++f) {
            QImage image(Width, Height, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            for (int k = 0; k < 6; ++k) {
                p.setPen(QPen(QColor::fromHsv(k * 60, 255, 220), 2));
                for (int i = 0; i < 200; ++i) {
                    const int x = (i * 37 + k * 91 + f * 7) % Width;
                    const int y = (i * 53 + k * 17 + f * 5) % Height;
                    p.drawLine(x, y, (x + 40 + k * 3) % Width, (y + 25) % Height);
                }
            }
            p.fillRect(20 + f * 10, 600, 300, 80, QColor(30, 30, 30));
            p.setPen(Qt::black);
            p.drawText(40, 40, QString("Frame %1").arg(f));
            list.push_back(image);
        }
        return list;
    }();
    return frames;
}

void BM_AppendUncompressed(benchmark::State& state) {
    const auto dir = WorkDir();
    const auto file = (dir / "raw.avi").string();
    const auto& frames = Frames();
    TAviWriter writer;
    writer.SetFilename(file);
    writer.SetFrameTime(FrameTime);
    writer.BeginVideo(frames[0]);
    int inVideo = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        writer.AppendFrame(frames[next]);
        next = (next + 1) % frames.size();
        if (++inVideo == FramesPerVideo) {
            state.PauseTiming();
            writer.EndFrameInput();
            writer.CompleteVideo();
            // Deleted at once, the file's pages never queue for the disk.
            std::filesystem::remove(file);
            writer.BeginVideo(frames[0]);
            inVideo = 0;
            state.ResumeTiming();
        }
    }
    writer.EndFrameInput();
    writer.CompleteVideo();
    std::filesystem::remove_all(dir);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AppendUncompressed)->Unit(benchmark::kMillisecond);

void BM_AppendMjpg(benchmark::State& state) {
    const auto dir = WorkDir();
    const auto& frames = Frames();
    TAviWriter writer;
    writer.SetWidth(Width);
    writer.SetHeight(Height);
    writer.SelectCompressor("MJPG");
    writer.SetQuality(10000);
    writer.SetFrameTime(FrameTime);
    writer.SetFilename((dir / "mjpg.avi").string());
    for (auto _ : state) {
        writer.BeginVideo(frames[0]);
        for (int i = 0; i < EncodedFrames; ++i) writer.AppendFrame(frames[i % frames.size()]);
        writer.EndFrameInput();
        writer.CompleteVideo();
    }
    std::filesystem::remove_all(dir);
    state.counters["fps"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * EncodedFrames, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AppendMjpg)->Unit(benchmark::kMillisecond)->UseRealTime();

// The ffmpeg program encoding the same frames to MJPEG in AVI at the same quantiser (2, what the
// writer's top quality maps to) and chroma (4:2:0), frames piped in raw.
void BM_FfmpegProgramMjpg(benchmark::State& state) {
    const auto dir = WorkDir();
    const auto& frames = Frames();
    const std::string command =
        "ffmpeg -v error -y -f rawvideo -pix_fmt bgra -s 1280x720 -framerate 1000/66 -i - "
        "-c:v mjpeg -q:v 2 -pix_fmt yuvj420p '" +
        (dir / "ffmpeg.avi").string() + "'";
    for (auto _ : state) {
        FILE* pipe = ::popen(command.c_str(), "w");
        if (!pipe) {
            state.SkipWithError("cannot start ffmpeg");
            break;
        }
        for (int i = 0; i < EncodedFrames; ++i) {
            const QImage& f = frames[i % frames.size()];
            std::fwrite(f.constBits(), 1, static_cast<std::size_t>(f.sizeInBytes()), pipe);
        }
        if (::pclose(pipe) != 0) {
            state.SkipWithError("ffmpeg failed");
            break;
        }
    }
    std::filesystem::remove_all(dir);
    state.counters["fps"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * EncodedFrames, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FfmpegProgramMjpg)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arguments: 1 for our converter, 0 for the scaler.
void BM_ConvertToYuv420(benchmark::State& state) {
    const bool own = state.range(0) != 0;
    ff::FramePtr picture(av_frame_alloc());
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = Width;
    picture->height = Height;
    ff::SwsPtr scaler = NewFrameScaler(Width, Height, AV_PIX_FMT_YUV420P);
    auto converter = TYuv420Converter::Create(Width, Height, false);
    if (av_frame_get_buffer(picture.get(), 0) < 0 || !scaler || !converter) {
        state.SkipWithError("no converter");
        return;
    }
    std::size_t next = 0;
    for (auto _ : state) {
        const QImage& frame = Frames()[next++ % Frames().size()];
        if (own) {
            converter->Convert(frame.constBits(), frame.bytesPerLine(), picture.get());
        } else {
            const uint8_t* source[4] = {frame.constBits(), nullptr, nullptr, nullptr};
            const int stride[4] = {static_cast<int>(frame.bytesPerLine()), 0, 0, 0};
            sws_scale(scaler.get(), source, stride, 0, Height, picture->data, picture->linesize);
        }
        benchmark::DoNotOptimize(picture->data[1][0]);
    }
}
BENCHMARK(BM_ConvertToYuv420)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
