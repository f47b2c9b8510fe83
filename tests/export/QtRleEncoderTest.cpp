// Our QuickTime Animation encoder alone, read back by libavcodec's qtrle decoder: every frame of a
// sequence chosen to hit the edges of the codes must decode to exactly what was given, alpha
// included, and the chunks must carry only the lines that changed.

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "export/FfmpegPtr.h"
#include "export/MediaWriter.h"
#include "export/QtRleEncoder.h"
#include "support/TestSupport.h"

namespace {

// libavcodec's decoder, fed one chunk at a time as a player would.
class TReader {
  public:
    TReader(int width, int height) {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_QTRLE);
        EXPECT_NE(codec, nullptr);
        context_.reset(avcodec_alloc_context3(codec));
        context_->width = width;
        context_->height = height;
        context_->bits_per_coded_sample = 32;  // ARGB
        EXPECT_EQ(avcodec_open2(context_.get(), codec, nullptr), 0);
    }

    // The decoded picture as 0xAARRGGBB words, or empty when the decoder refused the chunk.
    std::vector<std::uint32_t> Decode(std::span<const std::uint8_t> chunk, bool key) {
        ff::PacketPtr packet = ff::NewPacket();
        if (av_new_packet(packet.get(), static_cast<int>(chunk.size())) < 0) return {};
        std::memcpy(packet->data, chunk.data(), chunk.size());
        if (key) packet->flags |= AV_PKT_FLAG_KEY;
        if (avcodec_send_packet(context_.get(), packet.get()) < 0) return {};
        ff::FramePtr frame = ff::NewFrame();
        if (avcodec_receive_frame(context_.get(), frame.get()) < 0) return {};
        EXPECT_EQ(frame->format, AV_PIX_FMT_ARGB);
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < frame->height; ++y) {
            const std::uint8_t* p = frame->data[0] + y * frame->linesize[0];
            for (int x = 0; x < frame->width; ++x, p += 4)
                pixels.push_back(std::uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3]);
        }
        return pixels;
    }

  private:
    ff::CodecContextPtr context_;
};

std::vector<std::uint32_t> Words(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    std::vector<std::uint32_t> words;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        words.insert(words.end(), line, line + argb.width());
    }
    return words;
}

// Colours no run of the frames repeats by chance: a small generator of its own.
QRgb Noise(std::uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state;
}

void Fill(QImage& image, int y, int from, int to, QRgb colour) {
    for (int x = from; x < to; ++x) image.setPixel(x, y, colour);
}

struct TStep {
    const char* what;
    std::function<void(QImage&)> change;  // applied to the previous frame
    bool key;
    // The lines in the chunk: first and count; an unchanged frame is a chunk of 7 bytes.
    int firstLine, lineCount;
};

// Encodes each step's frame and decodes it with libavcodec: equal pixel for pixel, and the chunk
// says what the step expects of it.
void RunSteps(int width, int height, int keyInterval, const std::vector<TStep>& steps) {
    TQtRleEncoder encoder(width, height, keyInterval);
    TReader reader(width, height);
    QImage frame(width, height, QImage::Format_ARGB32);
    frame.fill(qRgba(255, 255, 255, 0));
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(frame);
        const auto chunk = encoder.Encode(frame);
        ASSERT_GE(chunk.size(), 7u);
        EXPECT_LE(chunk.size(), encoder.MaxChunkSize());
        const std::uint32_t size =
            std::uint32_t{chunk[0]} << 24 | chunk[1] << 16 | chunk[2] << 8 | chunk[3];
        EXPECT_EQ(size, chunk.size());
        EXPECT_EQ(encoder.KeyFrame(), step.key);
        if (step.lineCount == 0) {
            EXPECT_EQ(chunk.size(), 7u);
        } else if (step.firstLine == 0 && step.lineCount == height) {
            EXPECT_EQ(chunk[4] << 8 | chunk[5], 0);  // every line
        } else {
            ASSERT_GE(chunk.size(), 14u);
            EXPECT_EQ(chunk[4] << 8 | chunk[5], 8);
            EXPECT_EQ(chunk[6] << 8 | chunk[7], step.firstLine);
            EXPECT_EQ(chunk[10] << 8 | chunk[11], step.lineCount);
        }
        EXPECT_EQ(chunk.back(), 0);
        EXPECT_TRUE(reader.Decode(chunk, encoder.KeyFrame()) == Words(frame));
    }
}

}  // namespace

TEST(QtRleEncoder, DecodesExactlyAcrossTheEdgesOfItsCodes) {
    constexpr int W = 300, H = 6;
    std::uint32_t seed = 7;
    const std::vector<TStep> steps = {
        {"key frame: repeats of 127, 128 and 129, a literal line, pairs, a transparent line",
         [&](QImage& f) {
             Fill(f, 0, 0, 127, qRgba(10, 20, 30, 255));
             Fill(f, 0, 127, W, qRgba(10, 20, 31, 255));
             Fill(f, 1, 0, 128, qRgba(0, 0, 0, 128));
             Fill(f, 1, 128, W, qRgba(1, 0, 0, 128));
             Fill(f, 2, 0, 129, qRgba(200, 100, 50, 1));
             Fill(f, 2, 129, W, Noise(seed));
             for (int x = 0; x < W; ++x) f.setPixel(x, 3, Noise(seed));
             for (int x = 0; x < W; ++x) f.setPixel(x, 4, (x / 2) % 2 ? 0xFF00FF00u : Noise(seed));
         },
         true, 0, H},
        {"the same frame again", [](QImage&) {}, false, 0, 0},
        {"one middle line, after a skip longer than 254",
         [&](QImage& f) {
             for (int x = 280; x < 283; ++x) f.setPixel(x, 3, Noise(seed));
         },
         false, 3, 1},
        {"the first and the last line, at their ends, skips longer than 254 inside a line",
         [](QImage& f) {
             f.setPixel(0, 0, qRgba(1, 2, 3, 4));
             f.setPixel(W - 1, 0, qRgba(1, 2, 3, 4));
             f.setPixel(W - 1, H - 1, qRgba(5, 6, 7, 8));
         },
         false, 0, H},
        {"a run of 130, noise with every third pixel kept",
         [&](QImage& f) {
             Fill(f, 2, 10, 140, qRgba(7, 7, 7, 7));
             for (int x = 0; x < W; ++x)
                 if (x % 3 != 0) f.setPixel(x, 1, Noise(seed));
         },
         false, 1, 2},
        {"opaque pixels over the whole frame",
         [&](QImage& f) {
             for (int y = 0; y < H; ++y)
                 for (int x = 0; x < W; ++x) f.setPixel(x, y, qRgb(x & 255, y * 40, (x * y) & 255));
         },
         false, 0, H},
        {"a key frame after the changes", [](QImage& f) { f.setPixel(150, 2, 0u); }, true, 0, H},
        {"the same frame after a key frame", [](QImage&) {}, false, 0, 0},
    };
    RunSteps(W, H, 6, steps);
}

TEST(QtRleEncoder, OnePixelWideAndRgb32Frames) {
    // A one-pixel line takes a one-pixel literal, or a skip to its end; RGB32 is written opaque
    // whatever its alpha byte holds.
    constexpr int H = 4;
    std::vector<TStep> steps = {
        {"key frame", [](QImage& f) { f.setPixel(0, 1, qRgba(9, 8, 7, 6)); }, true, 0, H},
        {"one line", [](QImage& f) { f.setPixel(0, 2, qRgba(1, 1, 1, 1)); }, false, 2, 1},
        {"the same frame", [](QImage&) {}, false, 0, 0},
        {"the last line", [](QImage& f) { f.setPixel(0, 3, 0u); }, false, 3, 1},
        {"every line", [](QImage& f) { f.fill(qRgba(4, 3, 2, 1)); }, false, 0, H},
        {"key frame", [](QImage&) {}, true, 0, H},
    };
    RunSteps(1, H, 5, steps);

    TQtRleEncoder encoder(3, 1);
    TReader reader(3, 1);
    QImage rgb32(3, 1, QImage::Format_RGB32);
    auto* line = reinterpret_cast<QRgb*>(rgb32.scanLine(0));
    std::fill(line, line + 3, 0x00123456u);  // an alpha byte of 0 in a format that has none
    EXPECT_TRUE(reader.Decode(encoder.Encode(rgb32), true) ==
                (std::vector<std::uint32_t>(3, 0xFF123456u)));
}

TEST(QtRleEncoder, UnchangedFramesInAFileStayFrames) {
    // A frame equal to the one before (the clock held at the end time) is a chunk of 7 bytes in
    // the .mov; ffmpeg still reads every frame, each showing the picture it was given.
    testsupport::TempDir dir;
    const auto file = dir / "still.mov";
    QImage a(40, 30, QImage::Format_ARGB32);
    a.fill(qRgba(255, 255, 255, 0));
    QImage b = a.copy();
    Fill(b, 15, 5, 35, qRgba(200, 0, 0, 255));
    const std::vector<QImage> frames = {a, a, b, b, b, a};
    TMediaWriter writer;
    writer.Open(file.string(), {TMediaCodec::QtRle, 40, 30, {25, 1}});
    for (const QImage& frame : frames) writer.Write(frame);
    writer.Finish();
    auto probe = testsupport::FfprobeVideo(file);
    EXPECT_EQ(probe["nb_read_frames"], "6");
    const auto packets = testsupport::RunCommand(
        "ffprobe",
        {"-v", "error", "-show_entries", "packet=size", "-of", "csv=p=0", file.string()});
    EXPECT_EQ(packets.Output.substr(packets.Output.find('\n') + 1, 2), "7\n");  // the second
    EXPECT_EQ(std::count(packets.Output.begin(), packets.Output.end(), '\n'), 6);
    const auto r = testsupport::RunCommand(
        "ffmpeg", {"-v", "error", "-i", file.string(), "-f", "rawvideo", "-pix_fmt", "argb", "-"});
    ASSERT_EQ(r.ExitCode, 0) << r.Errors;
    std::string expected;
    for (const QImage& frame : frames) {
        for (const std::uint32_t word : Words(frame)) {
            for (int shift = 24; shift >= 0; shift -= 8)
                expected.push_back(static_cast<char>(word >> shift));
        }
    }
    EXPECT_TRUE(r.Output == expected);
}
