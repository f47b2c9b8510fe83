// The media writer (MP4, MOV, WebM) read back by ffprobe and ffmpeg, its encoding queue and the
// frame clock at any frame rate.

#include <gtest/gtest.h>

#include <QImage>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <thread>
#include <tuple>

#include "export/EncodeQueue.h"
#include "export/ExportClock.h"
#include "export/FrameClock.h"
#include "export/MediaWriter.h"
#include "support/TestSupport.h"

namespace {

using testsupport::FfprobeVideo;
using testsupport::RunCommand;
using testsupport::TempDir;

// A frame of straight ARGB32 with every alpha from 0 to 255 and colours that change per frame.
QImage TestFrame(int width, int height, int number) {
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            line[x] = qRgba((x * 7 + number * 30) & 255, (y * 5 + number * 11) & 255,
                            ((x / 4) ^ (y / 4)) * 16 & 255, (x * 3 + y * 5) & 255);
        }
    }
    return image;
}

std::string Bgra(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    std::string bytes;
    for (int y = 0; y < argb.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(argb.constScanLine(y)), argb.width() * 4);
    return bytes;
}

std::string DecodeBgra(const std::filesystem::path& file, const std::string& decoder = {}) {
    std::vector<std::string> args{"-v", "error"};
    if (!decoder.empty()) args.insert(args.end(), {"-c:v", decoder});
    args.insert(args.end(), {"-i", file.string(), "-f", "rawvideo", "-pix_fmt", "bgra", "-"});
    const auto r = RunCommand("ffmpeg", args);
    EXPECT_EQ(r.ExitCode, 0) << r.Errors;
    return r.Output;
}

void WriteVideo(const std::filesystem::path& file, TMediaSettings settings, int frames) {
    TMediaWriter writer;
    writer.Open(file.string(), settings);
    for (int i = 0; i < frames; ++i) writer.Write(TestFrame(settings.Width, settings.Height, i));
    writer.Finish();
}

bool OnlyFile(const TempDir& dir, const std::string& name) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        names.push_back(entry.path().filename().string());
    return names == std::vector<std::string>{name};
}

}  // namespace

TEST(MediaWriter, EachFormatAsFfprobeReadsIt) {
    struct Case {
        const char* file;
        TMediaCodec codec;
        TFrameRate frameRate;
        const char* codecName;
        const char* pixelFormat;  // as ffprobe names it
        const char* tag;          // the stream's four-character code, or empty
        const char* rate;         // as ffprobe gives it
    };
    const Case cases[] = {
        {"h264.mp4", TMediaCodec::H264, {30000, 1001}, "h264", "yuv420p", "avc1", "30000/1001"},
        {"hevc.mp4", TMediaCodec::Hevc, {25, 1}, "hevc", "yuv420p", "hvc1", "25/1"},
        {"qtrle.mov", TMediaCodec::QtRle, {50, 1}, "qtrle", "argb", "rle ", "50/1"},
        {"prores.mov",
         TMediaCodec::ProRes,
         {30000, 1001},
         "prores",
         "yuva444p12le",
         "ap4h",
         "30000/1001"},
        {"png.mov", TMediaCodec::Png, {60, 1}, "png", "rgba", "png ", "60/1"},
        {"vp9.webm", TMediaCodec::Vp9, {25, 1}, "vp9", "yuv420p", "", "25/1"},
        {"default.mp4", TMediaCodec::H264, Rate66ms, "h264", "yuv420p", "avc1", "500/33"},
    };
    constexpr int Frames = 12;
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto file = dir / c.file;
        WriteVideo(file, {c.codec, 96, 64, c.frameRate, 10000}, Frames);
        auto probe = FfprobeVideo(file);
        EXPECT_EQ(probe["codec_name"], c.codecName);
        EXPECT_EQ(probe["pix_fmt"], c.pixelFormat);
        if (*c.tag) {
            EXPECT_EQ(probe["codec_tag_string"], c.tag);
        }
        EXPECT_EQ(probe["width"], "96");
        EXPECT_EQ(probe["height"], "64");
        EXPECT_EQ(probe["r_frame_rate"], c.rate);
        EXPECT_EQ(probe["nb_read_frames"], std::to_string(Frames));
        if (c.codec == TMediaCodec::H264 || c.codec == TMediaCodec::Hevc) {
            EXPECT_EQ(probe["color_space"], "bt709");
            EXPECT_EQ(probe["color_primaries"], "bt709");
            EXPECT_EQ(probe["color_transfer"], "bt709");
            EXPECT_EQ(probe["color_range"], "tv");
            EXPECT_EQ(probe["avg_frame_rate"], c.rate);
        }
        if (c.codec == TMediaCodec::Vp9) {
            EXPECT_EQ(probe["TAG:alpha_mode"], "1");
            // Players and editors show the track that carries the default flag.
            const auto d = RunCommand("ffprobe", {"-v", "error", "-select_streams", "v:0",
                                                  "-show_entries", "stream_disposition=default",
                                                  "-of", "default=nw=1:nk=1", file.string()});
            EXPECT_EQ(d.Output, "1\n");
        }
    }
}

TEST(MediaWriter, LosslessOverlaysKeepEveryPixelAndStraightAlpha) {
    // QuickTime Animation and PNG give back exactly what was written, alpha included; a
    // half-transparent pixel keeps its own colour (straight alpha, not premultiplied).
    TempDir dir;
    for (const auto& [name, codec] :
         {std::pair{"qtrle.mov", TMediaCodec::QtRle}, std::pair{"png.mov", TMediaCodec::Png}}) {
        SCOPED_TRACE(name);
        const auto file = dir / name;
        WriteVideo(file, {codec, 64, 48, {25, 1}, 10000}, 4);
        std::string expected;
        for (int i = 0; i < 4; ++i) expected += Bgra(TestFrame(64, 48, i));
        const std::string decoded = DecodeBgra(file);
        ASSERT_EQ(decoded.size(), expected.size());
        EXPECT_TRUE(decoded == expected);
    }
}

TEST(MediaWriter, LossyOverlaysCarryTheirAlpha) {
    // ProRes 4444 and VP9 keep an alpha plane: decoded, a transparent corner stays transparent
    // and an opaque one opaque. (libvpx decodes the alpha of VP9; FFmpeg's own decoder drops it.)
    TempDir dir;
    QImage frame(64, 48, QImage::Format_ARGB32);
    frame.fill(qRgba(255, 255, 255, 0));
    for (int y = 24; y < 48; ++y)
        for (int x = 32; x < 64; ++x) frame.setPixel(x, y, qRgba(200, 30, 30, 255));
    for (const auto& [name, codec, decoder] :
         {std::tuple{"prores.mov", TMediaCodec::ProRes, ""},
          std::tuple{"vp9.webm", TMediaCodec::Vp9, "libvpx-vp9"}}) {
        SCOPED_TRACE(name);
        const auto file = dir / name;
        TMediaWriter writer;
        writer.Open(file.string(), {codec, 64, 48, {25, 1}, 10000});
        for (int i = 0; i < 3; ++i) writer.Write(frame);
        writer.Finish();
        const std::string decoded = DecodeBgra(file, decoder);
        ASSERT_EQ(decoded.size(), 3u * 64 * 48 * 4);
        const auto alpha = [&](int x, int y) {
            return static_cast<unsigned char>(decoded[(y * 64 + x) * 4 + 3]);
        };
        EXPECT_LE(alpha(4, 4), 2);
        EXPECT_GE(alpha(60, 44), 253);
        EXPECT_NEAR(static_cast<unsigned char>(decoded[(44 * 64 + 60) * 4 + 2]), 200, 6);
    }
}

TEST(MediaWriter, Mp4HasItsIndexFirstAndEvenSizes) {
    TempDir dir;
    const auto file = dir / "odd.mp4";
    TMediaWriter writer;
    writer.Open(file.string(), {TMediaCodec::H264, 97, 65, {25, 1}, 10000});
    for (int i = 0; i < 5; ++i) writer.Write(TestFrame(97, 65, i));
    writer.Finish();
    auto probe = FfprobeVideo(file);
    EXPECT_EQ(probe["width"], "96");
    EXPECT_EQ(probe["height"], "64");
    EXPECT_EQ(probe["nb_read_frames"], "5");
    // ffprobe's trace lists the top-level boxes in file order: the index (moov) before the data.
    const auto trace = RunCommand("ffprobe", {"-v", "trace", file.string()});
    const auto moov = trace.Errors.find("type:'moov' parent:'root'");
    const auto mdat = trace.Errors.find("type:'mdat' parent:'root'");
    ASSERT_NE(moov, std::string::npos);
    ASSERT_NE(mdat, std::string::npos);
    EXPECT_LT(moov, mdat);
    EXPECT_TRUE(OnlyFile(dir, "odd.mp4"));  // nothing left of the temporary name
}

TEST(MediaWriter, QualityMapsOntoConstantQuality) {
    struct Case {
        TMediaCodec codec;
        int quality, crf;
    };
    const Case cases[] = {{TMediaCodec::H264, 10000, 18}, {TMediaCodec::H264, 9000, 19},
                          {TMediaCodec::H264, 4000, 24},  {TMediaCodec::H264, 0, 28},
                          {TMediaCodec::H264, 20000, 18}, {TMediaCodec::H264, -5, 28},
                          {TMediaCodec::Hevc, 10000, 20}, {TMediaCodec::Hevc, 0, 30},
                          {TMediaCodec::Vp9, 10000, 15},  {TMediaCodec::Vp9, 0, 40},
                          {TMediaCodec::QtRle, 5000, -1}, {TMediaCodec::ProRes, 5000, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(CrfForQuality(c.codec, c.quality), c.crf) << MediaCodecName(c.codec) << c.quality;
    // x264 writes the settings it ran with into the stream.
    TempDir dir;
    for (const auto& [quality, mark] : {std::pair{10000, "crf=18.0"}, std::pair{0, "crf=28.0"}}) {
        const auto file = dir / ("q" + std::to_string(quality) + ".mp4");
        WriteVideo(file, {TMediaCodec::H264, 64, 48, {25, 1}, quality}, 2);
        std::ifstream in(file, std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(in), {});
        EXPECT_NE(bytes.find(mark), std::string::npos) << quality;
        EXPECT_NE(bytes.find(" ref=3 "), std::string::npos);  // preset medium
    }
}

TEST(MediaWriter, RefusesWhatItCannotWriteAndLeavesNoFile) {
    TempDir dir;
    struct Case {
        const char* file;
        TMediaSettings settings;
        const char* message;  // a part of the message
    };
    const Case cases[] = {
        {"clip.mkv", {TMediaCodec::H264, 64, 48}, ".avi"},
        {"clip.mov", {TMediaCodec::H264, 64, 48}, "qtrle|prores|png"},
        {"clip.webm", {TMediaCodec::QtRle, 64, 48}, "vp9"},
        {"clip.mp4", {TMediaCodec::H264, 1, 1}, "1 x 1"},
        {"missing/clip.mp4", {TMediaCodec::H264, 64, 48}, "missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TMediaWriter writer;
        try {
            writer.Open((dir / c.file).string(), c.settings);
            ADD_FAILURE() << "opened";
        } catch (const TMediaWriterError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_FALSE(writer.IsOpen());
    }
    // A frame of another size ends the video; nothing is left of it.
    TMediaWriter writer;
    writer.Open((dir / "size.mp4").string(), {TMediaCodec::H264, 64, 48, {25, 1}});
    writer.Write(TestFrame(64, 48, 0));
    EXPECT_THROW(writer.Write(TestFrame(32, 48, 1)), TMediaWriterError);
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(MediaWriter, EncoderErrorSurfacesAndTheEarlierFileStays) {
    // A full disk fails a write on the encoding thread: the writer says so at its next call or
    // when it completes, the new file is removed and the earlier file of that name is untouched.
    TempDir dir;
    const auto file = dir / "full.mov";
    testsupport::WriteFile(file, "earlier");
    const std::string message = testsupport::RunWithFileSizeLimit(200'000, [&] {
        TMediaWriter writer;
        try {
            writer.Open(file.string(), {TMediaCodec::QtRle, 320, 240, {25, 1}});
            for (int i = 0; i < 200; ++i) writer.Write(TestFrame(320, 240, i));
            writer.Finish();
        } catch (const TMediaWriterError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    });
    EXPECT_NE(message.find("full.mov"), std::string::npos) << message;
    EXPECT_NE(message.find("File too large"), std::string::npos) << message;
    EXPECT_EQ(testsupport::ReadFile(file), "earlier");
    EXPECT_TRUE(OnlyFile(dir, "full.mov"));
}

TEST(EncodeQueue, KeepsOrderAndBoundsTheFramesWaiting) {
    TEncodeQueue queue(2);
    std::vector<int> seen;
    std::atomic<int> pushed{0}, encoded{0}, mostAhead{0};
    queue.Start([&](const QImage& frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        seen.push_back(frame.pixelIndex(0, 0));
        ++encoded;
        return 0;
    });
    for (int i = 0; i < 30; ++i) {
        QImage frame(1, 1, QImage::Format_Indexed8);
        frame.setColorCount(256);
        frame.setPixel(0, 0, i);
        EXPECT_EQ(queue.Push(frame), 0);
        ++pushed;
        mostAhead = std::max(mostAhead.load(), pushed - encoded);
    }
    EXPECT_EQ(queue.Finish(), 0);
    std::vector<int> order(30);
    std::iota(order.begin(), order.end(), 0);
    EXPECT_EQ(seen, order);
    // Two waiting and one being encoded at most.
    EXPECT_LE(mostAhead.load(), 3);
    EXPECT_EQ(queue.Encoded(), 30u);
}

TEST(EncodeQueue, AnErrorIsAnsweredByTheNextCallAndStopsTheRest) {
    TEncodeQueue queue(1);
    std::atomic<int> calls{0};
    queue.Start([&](const QImage&) { return ++calls == 2 ? -28 : 0; });
    int firstError = 0, pushesAccepted = 0;
    for (int i = 0; i < 10 && firstError == 0; ++i) {
        firstError = queue.Push(QImage(1, 1, QImage::Format_RGB32));
        if (firstError == 0) ++pushesAccepted;
    }
    EXPECT_EQ(queue.Finish(), -28);
    EXPECT_EQ(calls.load(), 2);  // nothing after the failed frame was encoded
    EXPECT_EQ(queue.Encoded(), 1u);
    // Whether the error came at a push or only at Finish depends on timing; it is never lost.
    if (firstError != 0) {
        EXPECT_EQ(firstError, -28);
    }
    EXPECT_GE(pushesAccepted, 2);
}

TEST(FrameClock, FramesAtAnyRate) {
    struct Case {
        long double endTime, speed;
        TFrameRate rate;
        std::vector<long double> times;
    };
    const Case cases[] = {
        // The AVI export's own clock, unchanged.
        {0.2L, 1, Rate66ms, {0, 0.066L, 0.132L, 0.198L, 0.2L}},
        {1, 8, Rate66ms, {0, 0.528L, 1}},
        // k x factor / rate, the last clamped to exactly the end time.
        {0.2L, 1, {25, 1}, {0, 1 / 25.0L, 2 / 25.0L, 3 / 25.0L, 4 / 25.0L, 0.2L}},
        {0.1L, 2, {50, 1}, {0, 2 / 50.0L, 4 / 50.0L, 0.1L}},
        {0.05L, 0.5L, {30000, 1001}, {0, 1001 * 0.5L / 30000, 2002 * 0.5L / 30000, 0.05L}},
        {0, 1, {60, 1}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FrameRateText(c.rate) + " x" + std::to_string(double(c.speed)));
        const TFrameClock clock(c.endTime, c.speed, c.rate);
        EXPECT_EQ(clock.Times(), c.times);
        EXPECT_EQ(clock.FrameCount(), static_cast<std::int64_t>(c.times.size()));
    }
    // The 66 ms clock is the one the AVI export has always had.
    EXPECT_EQ(TFrameClock(61.3L, 1).Times(), ClockFrameTimes(61.3L, 1));
    // At another rate frame k is k steps from 0 however far it is: no drift from adding up.
    const TFrameClock ntsc(3600, 1, {30000, 1001});
    const auto times = ntsc.Times();
    // 3600 s x 30000/1001 = 107892.1 steps: frames 0 to 107892, and one at the end.
    ASSERT_EQ(times.size(), 107894u);
    EXPECT_EQ(times[100000], 100000.0L * 1001 / 30000);
    EXPECT_EQ(times.back(), 3600);
}

TEST(FrameClock, ParsesFrameRates) {
    struct Case {
        const char* text;
        std::optional<TFrameRate> rate;
    };
    const Case cases[] = {
        {"25", TFrameRate{25, 1}},
        {"30000/1001", TFrameRate{30000, 1001}},
        {"29.97", TFrameRate{30000, 1001}},
        {"59.94", TFrameRate{60000, 1001}},
        {"23.976", TFrameRate{24000, 1001}},
        {"12.5", TFrameRate{25, 2}},
        {"50/2", TFrameRate{25, 1}},
        {"1000/66", TFrameRate{500, 33}},
        {"240", TFrameRate{240, 1}},
        {"241", std::nullopt},
        {"0", std::nullopt},
        {"1/0", std::nullopt},
        {"-25", std::nullopt},
        {"25fps", std::nullopt},
        {"", std::nullopt},
        {"nan", std::nullopt},
        {"1e9/1", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseFrameRate(c.text), c.rate) << c.text;
}
