// Exports through the media writer: each format as ffprobe reads it, the transparent overlay
// decoded against the frames the export draws, and an MP4 against the uncompressed AVI.

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "coursemap/CourseMap.h"
#include "export/ExportRun.h"
#include "render/Overlay.h"
#include "rundata/RunLoader.h"
#include "rundata/StatesAtTime.h"
#include "support/TestSupport.h"

namespace {

using testsupport::FfprobeVideo;
using testsupport::RunCommand;
using testsupport::TempDir;

// LoadShortLaps copies this many bytes per sample from the head of each sample file, so the
// default of 40 samples is the first 5120 bytes.
constexpr int SampleBytes = 128;
constexpr int Width = 720;  // kestr2avi's frame
constexpr int Height = 480;

// Built once on first call, then shared by every test in this file.
const std::filesystem::path& Samples() {
    static const std::filesystem::path dir = std::filesystem::path(K2A_SOURCE_DIR) / "samples";
    return dir;
}

// The first `samples` samples of two sample laps over the sample circuit, x2: a short export with
// every layer in it.
void LoadShortLaps(TModel& model, const TempDir& dir, int samples = 40) {
    for (const char* name : {"lap_fast.dtb", "lap_medium.dtb"}) {
        std::ifstream in(Samples() / name, std::ios::binary);
        // The buffer starts as zero bytes. If the sample file is shorter than requested, the bytes
        // that read does not fill stay zero.
        std::string bytes(static_cast<std::size_t>(samples) * SampleBytes, '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        testsupport::WriteFile(dir / name, bytes);
        ASSERT_EQ(LoadDtb(model, (dir / name).string()).Status, TLoadStatus::Added);
    }
    // Loaded after both laps. A test fails here if the course map does not report Loaded.
    ASSERT_EQ(LoadCourseMap(model, (Samples() / "circuit.pth").string()).Status,
              TCourseMapStatus::Loaded);
    // Callers may change this afterwards; the format test sets 8 so that each of its six exports
    // stays short.
    model.PlaySpeed = 2;
}

// Runs the export to its end on this thread's event loop.
void RunToEnd(TExportRun& run) {
    QEventLoop loop;
    QObject::connect(&run, &TExportRun::Finished, &loop, &QEventLoop::quit);
    // Ends the wait even if Finished never arrives, so a stuck export fails on the checks that
    // follow rather than hanging the test.
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
}

// Returns every decoded frame back to back in the given pixel format. Frame i starts at i times
// the frame's byte size.
std::string Decode(const std::filesystem::path& file, const std::string& pixelFormat) {
    const auto r = RunCommand("ffmpeg", {"-v", "error", "-i", file.string(), "-f", "rawvideo",
                                         "-pix_fmt", pixelFormat, "-"});
    EXPECT_EQ(r.ExitCode, 0) << r.Errors;
    return r.Output;
}

}  // namespace

TEST(MediaExport, EachFormatAtItsRateWithTheClocksFrames) {
    struct Case {
        const char* file;
        TMediaCodec codec;
        TFrameRate rate;
        const char* codecName;
        const char* pixelFormat;
    };
    const Case cases[] = {
        {"x.mp4", TMediaCodec::H264, {30000, 1001}, "h264", "yuv420p"},
        {"x-hevc.mp4", TMediaCodec::Hevc, {25, 1}, "hevc", "yuv420p"},
        {"x.mov", TMediaCodec::QtRle, {50, 1}, "qtrle", "argb"},
        {"x-prores.mov", TMediaCodec::ProRes, {25, 1}, "prores", "yuva444p12le"},
        {"x-png.mov", TMediaCodec::Png, {60, 1}, "png", "rgba"},
        {"x.webm", TMediaCodec::Vp9, {25, 1}, "vp9", "yuv420p"},
    };
    TempDir dir;
    TModel model(EditionSD);
    LoadShortLaps(model, dir, 20);
    model.PlaySpeed = 8;
    TAviWriter writer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A new run for each case over the same model and writer. Only the file name, codec and
        // rate change between cases.
        TExportRun run(model, writer);
        run.StartMedia((dir / c.file).string(), {c.codec, 0, 0, c.rate, 10000});
        RunToEnd(run);
        ASSERT_TRUE(run.Error().empty()) << run.Error();
        EXPECT_EQ(run.Files(), std::vector<std::string>{(dir / c.file).string()});
        // The expected count comes from the same frame clock at the case's rate, speed 8 and the
        // model's end time.
        const auto frames = TFrameClock(model.EndTime, model.PlaySpeed, c.rate).FrameCount();
        EXPECT_EQ(run.FramesMade(), frames);
        auto probe = FfprobeVideo(dir / c.file);
        EXPECT_EQ(probe["codec_name"], c.codecName);
        EXPECT_EQ(probe["pix_fmt"], c.pixelFormat);
        EXPECT_EQ(probe["width"], std::to_string(Width));
        EXPECT_EQ(probe["height"], std::to_string(Height));
        EXPECT_EQ(probe["r_frame_rate"],
                  std::to_string(c.rate.Num) + "/" + std::to_string(c.rate.Den));
        EXPECT_EQ(probe["nb_read_frames"], std::to_string(frames));
        // Only VP9 is checked for this tag; the other formats here carry no alpha_mode entry.
        if (c.codec == TMediaCodec::Vp9) {
            EXPECT_EQ(probe["TAG:alpha_mode"], "1");
        }
    }
}

TEST(MediaExport, TransparentOverlayDecodesToTheDrawnFrames) {
    TempDir dir;
    TModel model(EditionSD);
    LoadShortLaps(model, dir);
    TAviWriter writer;
    TExportRun run(model, writer);
    const auto file = dir / "overlay.mov";
    const TFrameRate rate{30000, 1001};
    run.StartMedia(file.string(), {TMediaCodec::QtRle, 0, 0, rate, 10000});
    RunToEnd(run);
    ASSERT_TRUE(run.Error().empty()) << run.Error();
    // Each bgra pixel is four bytes, blue first. On a little-endian machine that reads back as one
    // QRgb word, which is how frame is read below.
    const std::string decoded = Decode(file, "bgra");

    // The same moments drawn again: as the overlay, as the AVI frame (white background) and onto
    // a background of a colour nothing draws, which shows where the background is.
    const auto times = TFrameClock(model.EndTime, model.PlaySpeed, rate).Times();
    ASSERT_EQ(decoded.size(), times.size() * Width * Height * 4);
    // A second model loaded from the same files is stepped to each frame time. The pictures are
    // drawn apart from the model the export moved.
    TModel again(EditionSD);
    LoadShortLaps(again, dir);
    TCanvas overlay(Width, Height, TCanvas::TBackground::Transparent);
    PrepareOverlayCanvas(overlay);
    TCanvas avi(Width, Height);
    PrepareFrameCanvas(avi);
    TCanvas keyed(Width, Height);
    PrepareFrameCanvas(keyed);
    // A colour the overlay is taken never to draw. Any pixel of keyed still equal to it after
    // DrawOverlay is background.
    const QRgb key = qRgb(1, 254, 3);
    int transparent = 0, whiteButOpaque = 0;
    for (std::size_t i = 0; i < times.size(); ++i) {
        SCOPED_TRACE(i);
        // The time is stored before the states are brought to it, and both happen before any of
        // the three canvases is drawn.
        again.CurTime.Store(times[i]);
        BringStatesToTime(again, times[i]);
        RenderOverlayFrame(overlay, again);
        const QImage expected = StraightOverlay(overlay.Image());
        RenderExportFrame(avi, again);
        keyed.SetBrushColor(QColor::fromRgb(key));
        keyed.FillRect({0, 0, Width, Height});
        keyed.SetBrushColor(Qt::white);
        DrawOverlay(keyed, again, true);
        const auto* frame =
            reinterpret_cast<const QRgb*>(decoded.data() + i * std::size_t{Width} * Height * 4);
        int mismatches = 0, rgbMismatches = 0, alphaMismatches = 0;
        for (int y = 0; y < Height; ++y) {
            const auto* want = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
            const auto* white = reinterpret_cast<const QRgb*>(avi.Image().constScanLine(y));
            const auto* k = reinterpret_cast<const QRgb*>(keyed.Image().constScanLine(y));
            for (int x = 0; x < Width; ++x) {
                const QRgb got = frame[y * Width + x];
                mismatches += got != want[x];
                // Alpha is masked off, so the overlay's colour must equal the white-background AVI
                // frame at every pixel, transparent ones included.
                rgbMismatches += (got & 0xFFFFFF) != (white[x] & 0xFFFFFF);
                const bool background = k[x] == key;
                // Alpha is all or nothing: 0 exactly where the key shows through and 255
                // everywhere else, with no partial values.
                alphaMismatches += qAlpha(got) != (background ? 0 : 255);
                transparent += background;
                // Counts drawn pixels that are pure white. This shows opacity is not derived from
                // whiteness: such pixels must still carry alpha 255.
                whiteButOpaque += !background && (white[x] & 0xFFFFFF) == 0xFFFFFF;
            }
        }
        EXPECT_EQ(mismatches, 0);
        EXPECT_EQ(rgbMismatches, 0);
        EXPECT_EQ(alphaMismatches, 0);
    }
    // Both kinds occur: background, and white text boxes that stay opaque.
    EXPECT_GT(transparent, 0);
    EXPECT_GT(whiteButOpaque, 0);
}

TEST(MediaExport, Mp4LumaMatchesTheUncompressedAvi) {
    TempDir dir;
    TModel model(EditionSD);
    LoadShortLaps(model, dir);
    TAviWriter writer;
    {
        TExportRun run(model, writer);
        run.Start((dir / "raw.avi").string(), 10000);
        RunToEnd(run);
        ASSERT_TRUE(run.Error().empty()) << run.Error();
        TExportRun mp4(model, writer);
        // Rate66ms is the AVI's own clock, so both files hold the same frames in the same order.
        mp4.StartMedia((dir / "clip.mp4").string(), {TMediaCodec::H264, 0, 0, Rate66ms, 10000});
        RunToEnd(mp4);
        ASSERT_TRUE(mp4.Error().empty()) << mp4.Error();
    }
    const std::string rgb = Decode(dir / "raw.avi", "rgb24");
    // yuv420p stores a full Y plane of 720 x 480 = 345,600 bytes, then two quarter-size chroma
    // planes. That is 518,400 bytes per frame, half as much again as the luma.
    const std::string yuv = Decode(dir / "clip.mp4", "yuv420p");  // as stored: no conversion
    const std::size_t pixels = std::size_t{Width} * Height;
    // The frame count comes from the AVI: 3 bytes per rgb24 pixel.
    const std::size_t frames = rgb.size() / (pixels * 3);
    ASSERT_GT(frames, 10u);
    ASSERT_EQ(yuv.size(), frames * pixels * 3 / 2);
    double squares = 0;
    for (std::size_t f = 0; f < frames; ++f) {
        for (std::size_t p = 0; p < pixels; ++p) {
            const auto* c =
                reinterpret_cast<const unsigned char*>(rgb.data() + (f * pixels + p) * 3);
            // BT.709 luma in the limited range, as the MP4 is tagged.
            const double luma = 16 + 219 * (0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]) / 255;
            // Reads only the Y plane, the first pixels bytes of each frame. The expected luma runs
            // from 16 for black to 235 for white.
            const double d = static_cast<unsigned char>(yuv[f * pixels * 3 / 2 + p]) - luma;
            squares += d * d;
        }
    }
    const double mse = squares / (frames * pixels);
    // The floor keeps log10 finite when the frames match exactly, which would give about 168 dB. A
    // 45 dB PSNR corresponds to a mean squared error of about 2.06.
    const double psnr = 10 * std::log10(255.0 * 255.0 / std::max(mse, 1e-12));
    EXPECT_GE(psnr, 45.0) << "PSNR " << psnr;
    std::printf("luma PSNR of the MP4 against the uncompressed AVI: %.2f dB\n", psnr);
}
