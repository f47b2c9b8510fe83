#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <QRect>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "composite/Blend.h"
#include "composite/CompositeRun.h"
#include "coursemap/CourseMap.h"
#include "editions/Edition.h"
#include "render/Overlay.h"
#include "rundata/RunLoader.h"
#include "rundata/StatesAtTime.h"
#include "support/CameraClips.h"
#include "support/TestSupport.h"

using namespace cliptest;

namespace {

const std::string Samples = std::string(K2A_SOURCE_DIR) + "/samples/";
constexpr int SampleBytes = 128;

// The sample laps with the course map, as the window would hold them; `samples` > 0 cuts every
// lap to its first samples (short runs for short clips).
void LoadRuns(TModel& model, const testsupport::TempDir& dir, int samples = 0) {
    for (const char* name : {"lap_fast.dtb", "lap_medium.dtb", "lap_slow.dtb"}) {
        std::string path = Samples + name;
        if (samples > 0) {
            const std::string bytes = testsupport::ReadFile(path);
            path = (dir / name).string();
            testsupport::WriteFile(
                path, bytes.substr(0, static_cast<std::size_t>(samples) * SampleBytes));
        }
        ASSERT_EQ(LoadDtb(model, path).Status, TLoadStatus::Added) << path;
    }
    ASSERT_EQ(LoadCourseMap(model, Samples + "circuit.pth").Status, TCourseMapStatus::Loaded);
}

TCompositeJob FastJob(const std::filesystem::path& camera, const std::filesystem::path& output,
                      double sync) {
    TCompositeJob job;
    job.CameraFile = camera.string();
    job.Output = output.string();
    job.Sync = sync;
    job.Preset = "ultrafast";
    job.Crf = 12;
    return job;
}

// The overlay an export draws at `runTime`, straight from the rendering code.
QImage OverlayAt(const TModel& loaded, long double runTime, QSize box) {
    TModel model(loaded);
    model.CurTime.Store(runTime);
    BringStatesToTime(model, runTime);
    TCanvas canvas(model.Edition.FrameWidth, model.Edition.FrameHeight);
    PrepareFrameCanvas(canvas);
    RenderExportFrame(canvas, model);
    return canvas.Image().scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// How far `frame` is from two overlays over the pixels where those differ clearly: a shift of one
// camera picture moves only markers, bars and digits, which the whole picture's mean would lose in
// the encoder's noise.
struct TApart {
    double Right = 0, Wrong = 0;  // mean RGB difference from each
    long Pixels = 0;              // where they differ
};
TApart WhereTheyDiffer(const QImage& frame, const QImage& right, const QImage& wrong) {
    constexpr int Clearly = 96;  // summed over red, green and blue
    TApart a;
    double toRight = 0, toWrong = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb r = right.pixel(x, y), w = wrong.pixel(x, y), f = frame.pixel(x, y);
            const auto distance = [](QRgb p, QRgb q) {
                return std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                       std::abs(qBlue(p) - qBlue(q));
            };
            if (distance(r, w) < Clearly) continue;
            toRight += distance(f, r);
            toWrong += distance(f, w);
            ++a.Pixels;
        }
    if (a.Pixels > 0) {
        a.Right = toRight / (3.0 * a.Pixels);
        a.Wrong = toWrong / (3.0 * a.Pixels);
    }
    return a;
}

}  // namespace

// The box over camera picture k holds the overlay of run time pts(k) - sync (held at 0 before the
// runs start), at constant and variable rates, and not the overlay of its neighbour pictures' run
// times (one camera picture off: 1/30 s, or 1/15 s where the variable clip slows down); the output
// keeps the camera's timestamps.
TEST(CompositeRun, BoxHoldsTheOverlayOfEachPicturesRunTime) {
    testsupport::TempDir dir;
    TModel model(EditionHD2);
    LoadRuns(model, dir);
    struct TCase {
        const char* Name;
        bool Variable;
        double Sync;
        std::vector<int> Frames;
    } cases[] = {{"constant", false, -20.0, {0, 21, 52}},
                 {"variable", true, -31.5, {5, 33, 44}},
                 {"held", false, 1.5, {3, 50}}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TClipRecipe recipe;
        recipe.Width = 640;
        recipe.Height = 360;
        recipe.VariableRate = c.Variable;
        const auto camera = dir / (std::string(c.Name) + ".mp4");
        const auto output = dir / (std::string(c.Name) + "-out.mp4");
        MakeClip(camera, recipe);
        TCompositeJob job = FastJob(camera, output, c.Sync);
        job.Span = TSpanMode::Video;
        job.Layout = TPipLayout{.Corner = TCorner::TopLeft, .Share = 1.0, .Opacity = 1.0};
        const TCompositeResult r = TCompositeRun::Run(model, job);
        ASSERT_EQ(r.Failure, TCompositeFailure::None) << r.Message;

        const auto cameraTimes = FrameTimes(camera);
        const auto outputTimes = FrameTimes(output);
        ASSERT_EQ(outputTimes.size(), cameraTimes.size());
        for (std::size_t k = 0; k < cameraTimes.size(); ++k)
            EXPECT_NEAR(outputTimes[k], cameraTimes[k] - cameraTimes[0], 1e-3) << k;

        const auto decoded = DecodeFrames(output, c.Frames, dir.Path());
        ASSERT_EQ(decoded.size(), c.Frames.size());
        for (std::size_t i = 0; i < c.Frames.size(); ++i) {
            const double t = cameraTimes[c.Frames[i]] - cameraTimes[0];
            const long double runTime = RunTimeAt(t, c.Sync, model.EndTime);
            SCOPED_TRACE(testing::Message() << "picture " << c.Frames[i] << " run time "
                                            << static_cast<double>(runTime));
            const QImage& frame = decoded[i];
            const double right =
                MeanDifference(frame, frame.rect(), OverlayAt(model, runTime, frame.size()));
            EXPECT_LT(right, 6.0);
            for (double off : {-0.25, 0.25}) {
                const long double other = std::max(0.0L, runTime + off);
                if (other == runTime) continue;
                EXPECT_GT(
                    MeanDifference(frame, frame.rect(), OverlayAt(model, other, frame.size())),
                    right * 1.5)
                    << "off by " << off;
            }
            const QImage rightOverlay = OverlayAt(model, runTime, frame.size());
            for (int step : {-1, 1}) {
                const int k = c.Frames[i] + step;
                if (k < 0 || k >= static_cast<int>(cameraTimes.size())) continue;
                const long double other =
                    RunTimeAt(cameraTimes[k] - cameraTimes[0], c.Sync, model.EndTime);
                if (other == runTime) continue;  // held: the neighbour shows the same
                const TApart apart =
                    WhereTheyDiffer(frame, rightOverlay, OverlayAt(model, other, frame.size()));
                SCOPED_TRACE(testing::Message()
                             << "picture " << k << " differs in " << apart.Pixels << " pixels");
                ASSERT_GT(apart.Pixels, 20);
                EXPECT_LT(apart.Right * 2, apart.Wrong);
            }
        }
    }
}

// ffprobe reads the output: upright size, the camera's pictures and times within the span (3 s
// before and after the runs, or the whole video), H.264 (HEVC on request), and the sound with the
// duration of the video, starting with it.
TEST(CompositeRun, OutputFollowsTheCameraWithinTheSpan) {
    testsupport::TempDir dir;
    TModel model(EditionHD2);
    LoadRuns(model, dir, 15);
    ASSERT_GT(model.EndTime, 1.0L);
    ASSERT_LT(model.EndTime, 2.0L);
    struct TCase {
        const char* Name;
        int Width, Height;
        double Seconds;
        TSpanMode Span;
        double Sync;
        TVideoCodec Codec;
    } cases[] = {
        {"hd", 1920, 1080, 1.5, TSpanMode::Video, 0.2, TVideoCodec::H264},
        {"runs", 320, 180, 9.0, TSpanMode::Runs, 4.0, TVideoCodec::H264},
        {"hevc", 320, 180, 1.0, TSpanMode::Video, 0.0, TVideoCodec::Hevc},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TClipRecipe recipe;
        recipe.Width = c.Width;
        recipe.Height = c.Height;
        recipe.Seconds = c.Seconds;
        recipe.Rotation = 90;
        const auto camera = dir / (std::string(c.Name) + ".mp4");
        const auto output = dir / (std::string(c.Name) + "-out.mp4");
        MakeClip(camera, recipe);
        TCompositeJob job = FastJob(camera, output, c.Sync);
        job.Span = c.Span;
        job.Codec = c.Codec;
        const TCompositeResult r = TCompositeRun::Run(model, job);
        ASSERT_EQ(r.Failure, TCompositeFailure::None) << r.Message;
        EXPECT_TRUE(r.AudioCopied);

        const auto streams = Streams(output);
        ASSERT_EQ(streams.size(), 2u);
        EXPECT_EQ(streams[0].Type, "video");
        EXPECT_EQ(streams[0].Codec, c.Codec == TVideoCodec::Hevc ? "hevc" : "h264");
        if (c.Codec == TVideoCodec::Hevc) {
            EXPECT_EQ(streams[0].Tag, "hvc1");
        }
        EXPECT_EQ(streams[0].PixelFormat, "yuv420p");
        EXPECT_EQ(streams[0].Width, c.Height);  // upright: turned by 90 degrees
        EXPECT_EQ(streams[0].Height, c.Width);
        EXPECT_EQ(streams[1].Type, "audio");
        EXPECT_EQ(streams[1].Codec, "aac");

        const double from = c.Span == TSpanMode::Runs ? c.Sync - SpanMargin : 0;
        const double to = c.Span == TSpanMode::Runs
                              ? c.Sync + static_cast<double>(model.EndTime) + SpanMargin
                              : 1e9;
        std::vector<double> expected;
        for (double t : FrameTimes(camera))
            if (t >= from - 1e-6 && t < to) expected.push_back(t);
        const auto times = FrameTimes(output);
        ASSERT_EQ(times.size(), expected.size());
        for (std::size_t k = 0; k < times.size(); ++k)
            EXPECT_NEAR(times[k], expected[k] - expected[0], 1e-3) << k;
        EXPECT_NEAR(streams[1].Start, streams[0].Start, 0.03);
        EXPECT_NEAR(streams[1].Duration, streams[0].Duration, 0.05);
    }
}

// A flat grey camera keeps its grey outside the box, whether full-range or 10-bit.
TEST(CompositeRun, GreyKeepsItsLevelOutsideTheBox) {
    testsupport::TempDir dir;
    TModel model(EditionHD2);
    LoadRuns(model, dir);
    for (const char* format : {"yuvj420p", "yuv420p10le"}) {
        SCOPED_TRACE(format);
        TClipRecipe recipe;
        recipe.Grey = "0xD8D8D8";
        recipe.Counter = false;
        recipe.Seconds = 0.5;
        recipe.PixelFormat = format;
        const auto camera = dir / (std::string(format) + ".mp4");
        const auto output = dir / (std::string(format) + "-out.mp4");
        MakeClip(camera, recipe);
        TCompositeJob job = FastJob(camera, output, -10);
        const TCompositeResult r = TCompositeRun::Run(model, job);
        ASSERT_EQ(r.Failure, TCompositeFailure::None) << r.Message;
        const auto before = DecodeFrames(camera, {5}, dir.Path());
        const auto after = DecodeFrames(output, {5}, dir.Path());
        ASSERT_EQ(before.size(), 1u);
        ASSERT_EQ(after.size(), 1u);
        const QRect outside(0, 0, 150, 80);  // the box is bottom right
        EXPECT_NEAR(MeanLevel(after[0], outside), MeanLevel(before[0], outside), 2.0);
        // The box itself: the overlay's light background over the grey.
        EXPECT_GT(MeanLevel(after[0], QRect(260, 140, 40, 20)), MeanLevel(before[0], outside));
    }
}

// Sound MP4 players cannot take as it is (PCM, also at 192 kHz; Opus from an MKV) is encoded to
// AAC at a rate AAC has; the camera's creation time and timecode track stay, both counted on to
// the composite's first picture.
TEST(CompositeRun, SoundIsEncodedWhenPlayersCannotTakeItAndTheClocksStay) {
    testsupport::TempDir dir;
    TModel model(EditionHD2);
    LoadRuns(model, dir, 15);
    struct TCase {
        const char* Camera;
        const char* Audio;
        int Rate;
        double Seconds, Sync;
        int AacRate;
        const char* Timecode;  // of the output, "" for none
        int Pictures;
        const char* Created;  // the output's creation time (MP4 keeps whole seconds)
    } cases[] = {
        {"pcm.mov", "pcm_s16le", 48000, 1.5, -1, 48000, "01:00:00:00", 45,
         "2024-05-01T10:20:30.000000Z"},
        {"pcm192.mov", "pcm_s24le", 192000, 1.5, -1, 48000, "01:00:00:00", 45,
         "2024-05-01T10:20:30.000000Z"},
        {"opus.mkv", "libopus", 48000, 1.5, -1, 48000, "", 45, "2024-05-01T10:20:30.000000Z"},
        // The span starts 2.002 s in (picture 60): its timecode is the camera's 60 pictures on,
        // its creation time 2.002 s on.
        {"late.mov", "pcm_s16le", 48000, 9, 5, 48000, "01:00:02:00", -1,
         "2024-05-01T10:20:32.000000Z"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Camera);
        TClipRecipe recipe;
        recipe.Audio = c.Audio;
        recipe.AudioRate = c.Rate;
        recipe.Timecode = *c.Timecode != 0;
        recipe.CreationTime = "2024-05-01T10:20:30.000000Z";
        recipe.Seconds = c.Seconds;
        const auto camera = dir / c.Camera;
        const auto output = dir / (std::string(c.Camera) + ".mp4");
        MakeClip(camera, recipe);
        const TCompositeResult r = TCompositeRun::Run(model, FastJob(camera, output, c.Sync));
        ASSERT_EQ(r.Failure, TCompositeFailure::None) << r.Message;
        EXPECT_FALSE(r.AudioCopied);
        const auto streams = Streams(output);
        ASSERT_EQ(streams.size(), *c.Timecode != 0 ? 3u : 2u);
        EXPECT_EQ(streams[0].Type, "video");
        EXPECT_EQ(streams[1].Codec, "aac");
        EXPECT_NEAR(streams[1].Duration, streams[0].Duration, 0.05);
        EXPECT_EQ(ProbeEntry(output, "stream=sample_rate", "a:0"), std::to_string(c.AacRate));
        if (c.Pictures > 0) {
            EXPECT_EQ(testsupport::FfprobeFrames(output), c.Pictures);
        }
        EXPECT_EQ(ProbeEntry(output, "format_tags=creation_time"), c.Created);
        if (*c.Timecode != 0) {
            EXPECT_EQ(streams[2].Tag, "tmcd");
            EXPECT_EQ(ProbeEntry(output, "stream_tags=timecode", "d:0"), c.Timecode);
        }
    }
}

// A copied AAC track keeps every packet, the first (which lies before time 0) included.
TEST(CompositeRun, CopiedSoundKeepsEveryPacket) {
    testsupport::TempDir dir;
    TModel model(EditionHD2);
    LoadRuns(model, dir, 15);
    TClipRecipe recipe;
    recipe.Seconds = 1;
    MakeClip(dir / "camera.mp4", recipe);
    TCompositeJob job = FastJob(dir / "camera.mp4", dir / "out.mp4", 0);
    job.Span = TSpanMode::Video;
    const TCompositeResult r = TCompositeRun::Run(model, job);
    ASSERT_EQ(r.Failure, TCompositeFailure::None) << r.Message;
    EXPECT_TRUE(r.AudioCopied);
    const auto packets = [](const std::filesystem::path& file) {
        const auto p = testsupport::RunCommand(
            "ffprobe", {"-v", "error", "-select_streams", "a:0", "-show_entries", "packet=pts,size",
                        "-of", "csv=p=0", file.string()});
        return p.Output;
    };
    const std::string theirs = packets(dir / "camera.mp4");
    ASSERT_FALSE(theirs.empty());
    EXPECT_EQ(packets(dir / "out.mp4"), theirs);
}

// Copied AAC from part-way in keeps the packet before its first one, stamped before the start:
// the composite's sound decodes sample for sample as the camera's from the first picture on.
TEST(CompositeRun, CopiedSoundDecodesAsTheCamerasFromItsFirstSample) {
    testsupport::TempDir dir;
    TModel model(EditionHD2);
    LoadRuns(model, dir, 15);
    TClipRecipe recipe;
    recipe.Width = 160;
    recipe.Height = 90;
    recipe.Seconds = 6;
    MakeClip(dir / "camera.mp4", recipe);
    // The span starts 2 s in; its first picture is picture 60, at 2.002 s.
    const TCompositeResult r =
        TCompositeRun::Run(model, FastJob(dir / "camera.mp4", dir / "out.mp4", 5));
    ASSERT_EQ(r.Failure, TCompositeFailure::None) << r.Message;
    EXPECT_TRUE(r.AudioCopied);
    const auto samples = [](const std::filesystem::path& file) {
        const auto p = testsupport::RunCommand(
            "ffmpeg", {"-v", "error", "-i", file.string(), "-map", "0:a", "-f", "f32le", "-"});
        EXPECT_EQ(p.ExitCode, 0) << p.Errors;
        std::vector<float> v(p.Output.size() / sizeof(float));
        std::memcpy(v.data(), p.Output.data(), v.size() * sizeof(float));
        return v;
    };
    const std::vector<float> theirs = samples(dir / "camera.mp4");
    const std::vector<float> ours = samples(dir / "out.mp4");
    constexpr std::size_t First = std::size_t{60} * 1001 * 48000 / 30000, Compared = 4800;
    ASSERT_GT(theirs.size(), First + Compared);
    ASSERT_GT(ours.size(), Compared);
    double worst = 0;
    std::size_t worstAt = 0;
    for (std::size_t i = 0; i < Compared; ++i)
        if (std::abs(ours[i] - theirs[First + i]) > worst) {
            worst = std::abs(ours[i] - theirs[First + i]);
            worstAt = i;
        }
    EXPECT_LT(worst, 1e-4) << "at sample " << worstAt;
}

// A Matroska camera's millisecond stamps go back on its pictures' grid: the composite of a 29.97
// camera steps evenly, at a constant 30000/1001; a variable rate keeps its stamps.
TEST(CompositeRun, MatroskaStampsGoBackOnThePicturesGrid) {
    testsupport::TempDir dir;
    TModel model(EditionHD2);
    LoadRuns(model, dir, 15);
    for (const bool variable : {false, true}) {
        SCOPED_TRACE(variable);
        TClipRecipe recipe;
        recipe.Seconds = 2;
        recipe.Audio.clear();
        recipe.VariableRate = variable;
        const auto camera = dir / (variable ? "variable.mkv" : "even.mkv");
        const auto output = dir / (variable ? "variable.mp4" : "even.mp4");
        MakeClip(camera, recipe);
        TCompositeJob job = FastJob(camera, output, 0);
        job.Span = TSpanMode::Video;
        const TCompositeResult r = TCompositeRun::Run(model, job);
        ASSERT_EQ(r.Failure, TCompositeFailure::None) << r.Message;
        const auto theirs = FrameTimes(camera), ours = FrameTimes(output);
        ASSERT_EQ(ours.size(), theirs.size());
        ASSERT_FALSE(ours.empty());
        if (!variable) {
            EXPECT_EQ(ProbeEntry(output, "stream=avg_frame_rate", "v:0"), "30000/1001");
            EXPECT_EQ(ProbeEntry(output, "stream=r_frame_rate", "v:0"), "30000/1001");
        }
        for (std::size_t k = 0; k < ours.size(); ++k) {
            EXPECT_NEAR(ours[k], theirs[k] - theirs[0], 0.0011) << k;
            if (!variable) {
                EXPECT_NEAR(ours[k], k * 1001.0 / 30000, 1e-6) << k;
            }
        }
    }
}

// A camera that changes picture size part-way (two joined clips): every picture is scaled into
// the size of the first, its shape kept and centred, as ffmpeg scales and pads it.
TEST(CompositeRun, PicturesOfAnotherSizeAreFittedIntoTheFirstSize) {
    testsupport::TempDir dir;
    TModel model(EditionHD2);
    LoadRuns(model, dir, 15);
    struct TCase {
        const char* Name;
        int Width, Height;
    } cases[] = {{"smaller", 160, 90}, {"larger", 480, 270}, {"narrower", 240, 180}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TClipRecipe first;
        first.Seconds = 1;
        first.Audio.clear();
        TClipRecipe second = first;
        second.Width = c.Width;
        second.Height = c.Height;
        const auto camera = dir / (std::string(c.Name) + ".ts");
        const auto output = dir / (std::string(c.Name) + ".mp4");
        MakeJoinedClip(camera, first, second);
        TCompositeJob job = FastJob(camera, output, 0);
        job.Span = TSpanMode::Video;
        const TCompositeResult r = TCompositeRun::Run(model, job);
        ASSERT_EQ(r.Failure, TCompositeFailure::None) << r.Message;
        const auto streams = Streams(output);
        ASSERT_GE(streams.size(), 1u);
        EXPECT_EQ(streams[0].Width, 320);
        EXPECT_EQ(streams[0].Height, 180);
        EXPECT_EQ(testsupport::FfprobeFrames(output), 60);
        // Picture 15 of the second clip, as ffmpeg fits it into 320 x 180.
        const auto fitted = dir / (std::string(c.Name) + "-fitted.mp4");
        const auto f = testsupport::RunCommand(
            "ffmpeg", {"-v", "error", "-y", "-i",
                       (dir / ("second-" + std::string(c.Name) + ".ts")).string(), "-vf",
                       "scale=320:180:force_original_aspect_ratio=decrease,pad=320:180:(ow-iw)/2:"
                       "(oh-ih)/2:black",
                       "-c:v", "libx264", "-qp", "0", fitted.string()});
        ASSERT_EQ(f.ExitCode, 0) << f.Errors;
        const auto ours = DecodeFrames(output, {45}, dir.Path());
        const auto theirs = DecodeFrames(fitted, {15}, dir.Path());
        ASSERT_EQ(ours.size(), 1u);
        ASSERT_EQ(theirs.size(), 1u);
        const QRect outside(0, 0, 150, 80);  // the box is bottom right
        EXPECT_LT(MeanDifference(ours[0], outside, theirs[0].copy(outside)), 8.0);
    }
}

// A 10-bit HLG camera gives a 10-bit composite with its transfer and primaries; the overlay's
// colours are converted into them (a BT.709 red is not BT.2020's red).
TEST(CompositeRun, TenBitHdrCameraGivesTenBitHdrComposite) {
    testsupport::TempDir dir;
    TModel model(EditionHD2);
    LoadRuns(model, dir, 15);
    TClipRecipe recipe;
    recipe.VideoCodec = "libx265";
    recipe.PixelFormat = "yuv420p10le";
    recipe.Seconds = 0.5;
    recipe.EncoderOptions = {"-color_primaries", "bt2020",      "-color_trc",
                             "arib-std-b67",     "-colorspace", "bt2020nc"};
    const auto camera = dir / "hlg.mp4";
    const auto output = dir / "hlg-out.mp4";
    MakeClip(camera, recipe);
    TCompositeJob job = FastJob(camera, output, 0);
    job.Codec = TVideoCodec::Hevc;
    const TCompositeResult r = TCompositeRun::Run(model, job);
    ASSERT_EQ(r.Failure, TCompositeFailure::None) << r.Message;
    EXPECT_EQ(ProbeEntry(output, "stream=pix_fmt", "v:0"), "yuv420p10le");
    EXPECT_EQ(ProbeEntry(output, "stream=color_transfer", "v:0"), "arib-std-b67");
    EXPECT_EQ(ProbeEntry(output, "stream=color_primaries", "v:0"), "bt2020");
    EXPECT_EQ(ProbeEntry(output, "stream=color_space", "v:0"), "bt2020nc");

    // Opaque sRGB red laid over a 10-bit HLG picture: the red of BT.709 in BT.2020 primaries, at
    // SDR white's HLG level (BT.2408: 203 cd/m2 on a 1000 cd/m2 display), in BT.2020's matrix.
    TCameraReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(camera.string(), error)) << error;
    const auto shown = reader.PictureAt(0, error);
    ASSERT_TRUE(shown.has_value()) << error;
    ff::FramePtr picture(av_frame_clone(shown->Picture.get()));
    ASSERT_GE(av_frame_make_writable(picture.get()), 0);
    QImage red(64, 36, QImage::Format_ARGB32_Premultiplied);
    red.fill(qRgba(255, 0, 0, 255));
    TOverlayBlender blender(TPipBox{0, 0, 64, 36}, reader.Info());
    ASSERT_TRUE(blender.SetOverlay(red));
    blender.Blend(*picture);
    const auto hlg = [](double light) {  // scene light of SDR level `light`, then HLG's curve
        const double e = std::pow(light * 0.203, 1 / 1.2);
        return e <= 1.0 / 12 ? std::sqrt(3 * e)
                             : 0.17883277 * std::log(12 * e - 0.28466892) + 0.55991073;
    };
    const double rr = hlg(0.6274), gg = hlg(0.0691), bb = hlg(0.0164);
    const double y = 0.2627 * rr + 0.6780 * gg + 0.0593 * bb;
    const double cb = (bb - y) / 1.8814, cr = (rr - y) / 1.4746;
    const auto sample = [&](int plane, int x, int yy) {
        return reinterpret_cast<const std::uint16_t*>(picture->data[plane] +
                                                      yy * picture->linesize[plane])[x];
    };
    EXPECT_NEAR(sample(0, 10, 10), 64 + 876 * y, 8);
    EXPECT_NEAR(sample(1, 5, 5), 512 + 896 * cb, 8);
    EXPECT_NEAR(sample(2, 5, 5), 512 + 896 * cr, 8);
    // Written as if it were BT.2020's own red (R' = 1), its luma would be far lower.
    EXPECT_GT(sample(0, 10, 10), 64 + 876 * 0.2627 + 40);
}

// A composite that ends with the camera video while the runs go on says so, with both ends.
TEST(CompositeRun, EndingBeforeTheRunsIsReported) {
    testsupport::TempDir dir;
    TModel model(EditionHD2);
    LoadRuns(model, dir, 15);
    TClipRecipe recipe;
    recipe.Seconds = 1;
    MakeClip(dir / "camera.mp4", recipe);
    struct TCase {
        double Sync;
        bool Ends;
    } cases[] = {{0.5, true}, {-1.0, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Sync);
        const TCompositeResult r =
            TCompositeRun::Run(model, FastJob(dir / "camera.mp4", dir / "out.mp4", c.Sync));
        ASSERT_EQ(r.Failure, TCompositeFailure::None) << r.Message;
        EXPECT_EQ(r.EndsBeforeRuns, c.Ends);
        if (c.Ends) {
            EXPECT_NEAR(r.CameraEnd, 1.0, 0.05);
            EXPECT_NEAR(r.RunsEnd, 0.5 + static_cast<double>(model.EndTime), 1e-9);
        }
    }
}

// Bad input ends with a message and the kind of failure; no file is left claiming success.
TEST(CompositeRun, BadInputLeavesNoFile) {
    testsupport::TempDir dir;
    TModel model(EditionHD2);
    LoadRuns(model, dir, 15);
    TClipRecipe recipe;
    recipe.Seconds = 2;
    MakeClip(dir / "camera.mp4", recipe);
    testsupport::WriteFile(dir / "noise.mp4", std::string(20000, '\x17'));
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(QString::fromStdString((dir / "picture.mp4").string()), "PNG"));
    ASSERT_EQ(::mkfifo((dir / "fifo.mp4").c_str(), 0600), 0);
    const std::string whole = testsupport::ReadFile(dir / "camera.mp4");
    // Cut in its pictures: the index (at the end) is lost, so nothing can be read.
    testsupport::WriteFile(dir / "cut.mp4", whole.substr(0, whole.size() / 2));
    // With the index in front, the pictures stop early (a file cut short or removed mid-read).
    recipe.FastStart = true;
    recipe.Seconds = 6;
    MakeClip(dir / "front.mp4", recipe);
    const std::string front = testsupport::ReadFile(dir / "front.mp4");
    testsupport::WriteFile(dir / "front-cut.mp4", front.substr(0, front.size() / 3));
    struct TCase {
        const char* Name;
        std::string Camera;
        double Sync;
        std::string Output;
        TCompositeFailure Failure;
        const char* Says;
    } cases[] = {
        {"not a video", "noise.mp4", 0, "out.mp4", TCompositeFailure::Input, "noise.mp4"},
        {"a picture", "picture.mp4", 0, "out.mp4", TCompositeFailure::Input, "not a video"},
        {"a FIFO", "fifo.mp4", 0, "out.mp4", TCompositeFailure::Input, "not a regular file"},
        {"cut short", "cut.mp4", 0, "out.mp4", TCompositeFailure::Input, "cut.mp4"},
        {"ends early", "front-cut.mp4", 0, "out.mp4", TCompositeFailure::Input, "ends early"},
        {"runs after the video", "camera.mp4", 2.5, "out.mp4", TCompositeFailure::Input, "outside"},
        {"runs before the video", "camera.mp4", -5, "out.mp4", TCompositeFailure::Input, "outside"},
        {"missing folder", "camera.mp4", 0, "gone/out.mp4", TCompositeFailure::Output, "out.mp4"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TCompositeResult r =
            TCompositeRun::Run(model, FastJob(dir / c.Camera, dir / c.Output, c.Sync));
        EXPECT_EQ(r.Failure, c.Failure);
        EXPECT_NE(r.Message.find(c.Says), std::string::npos) << r.Message;
        EXPECT_FALSE(std::filesystem::exists(dir / c.Output));
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();

    // A full disk: the file cannot grow past 100 kB.
    const std::string message = testsupport::RunWithFileSizeLimit(100'000, [&] {
        const TCompositeResult r =
            TCompositeRun::Run(model, FastJob(dir / "camera.mp4", dir / "full.mp4", 0));
        return r.Failure == TCompositeFailure::Output ? r.Message : std::string("no failure");
    });
    EXPECT_NE(message.find("full.mp4"), std::string::npos) << message;
    EXPECT_FALSE(std::filesystem::exists(dir / "full.mp4"));
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();
}

// The gaps to slot 0, switched on, show in the composite: its overlay is the one drawn directly
// with the gaps on, and the box holds it rather than the overlay without them.
TEST(CompositeRun, GapsSwitchedOnShowInTheBox) {
    testsupport::TempDir dir;
    TModel model(EditionHD2);
    LoadRuns(model, dir);
    model.LapDeltaDisplay = true;
    TModel without(model);
    without.LapDeltaDisplay = false;
    constexpr long double At = 20;

    const TPipLayout full{.Full = true};
    TOverlayFrames frames(model, full);
    TCanvas direct(model.Edition.FrameWidth, model.Edition.FrameHeight,
                   TCanvas::TBackground::Transparent);
    PrepareOverlayCanvas(direct);
    TModel drawn(model);
    drawn.CurTime.Store(At);
    BringStatesToTime(drawn, At);
    RenderOverlayFrame(direct, drawn);
    const QImage& composited = frames.At(At);
    EXPECT_TRUE(composited == direct.Image().convertToFormat(composited.format()));
    TOverlayFrames withoutFrames(without, full);
    EXPECT_FALSE(composited == withoutFrames.At(At));

    TClipRecipe recipe;
    recipe.Width = 640;
    recipe.Height = 360;
    recipe.Seconds = 1;
    const auto camera = dir / "camera.mp4";
    const auto output = dir / "gaps.mp4";
    MakeClip(camera, recipe);
    TCompositeJob job = FastJob(camera, output, -static_cast<double>(At));
    job.Span = TSpanMode::Video;
    job.Layout = TPipLayout{.Corner = TCorner::TopLeft, .Share = 1.0, .Opacity = 1.0};
    const TCompositeResult r = TCompositeRun::Run(model, job);
    ASSERT_EQ(r.Failure, TCompositeFailure::None) << r.Message;
    const auto decoded = DecodeFrames(output, {0}, dir.Path());
    ASSERT_EQ(decoded.size(), 1u);
    const QImage& frame = decoded[0];
    const TApart apart = WhereTheyDiffer(frame, OverlayAt(model, At, frame.size()),
                                         OverlayAt(without, At, frame.size()));
    SCOPED_TRACE(testing::Message() << "the gaps change " << apart.Pixels << " pixels");
    ASSERT_GT(apart.Pixels, 20);
    EXPECT_LT(apart.Right * 2, apart.Wrong);
}

// Each sample under the overlay becomes overlay + (1 - a) * (picture - zero), rounded towards zero
// as the integer formula says, for every level of the picture and alphas from 0 to 255, at 8 and
// 10 bits: a transparent overlay leaves the picture as it was.
TEST(OverlayBlend, MixesEveryLevelAsTheFormulaSays) {
    for (const bool tenBit : {false, true}) {
        const int shift = tenBit ? 2 : 0, levels = 256 << shift, max = levels - 1;
        TCameraInfo camera;
        camera.PictureFormat = tenBit ? AV_PIX_FMT_YUV420P10 : AV_PIX_FMT_YUV420P;
        const int width = levels, height = 4;  // a luma row holds every level once
        // Row r of a chroma plane starts its levels r half-widths on.
        const auto level = [&](int plane, int x, int y) {
            return plane == 0 ? x : (x + y * width / 2) % levels;
        };
        const auto picture = [&](bool atZero) {
            ff::FramePtr f = ff::NewFrame();
            f->format = camera.PictureFormat;
            f->width = width;
            f->height = height;
            EXPECT_GE(av_frame_get_buffer(f.get(), 0), 0);
            for (int p = 0; p < 3; ++p)
                for (int y = 0; y < (p == 0 ? height : height / 2); ++y)
                    for (int x = 0; x < (p == 0 ? width : width / 2); ++x) {
                        const int zero = (p == 0 ? 16 : 128) << shift;
                        const int v = atZero ? zero : level(p, x, y);
                        std::uint8_t* row = f->data[p] + y * f->linesize[p];
                        if (tenBit)
                            reinterpret_cast<std::uint16_t*>(row)[x] =
                                static_cast<std::uint16_t>(v);
                        else
                            row[x] = static_cast<std::uint8_t>(v);
                    }
            return f;
        };
        const auto sample = [&](const AVFrame& f, int p, int x, int y) {
            const std::uint8_t* row = f.data[p] + y * f.linesize[p];
            return tenBit ? reinterpret_cast<const std::uint16_t*>(row)[x] : row[x];
        };
        for (const int alpha : {0, 1, 2, 100, 128, 200, 254, 255}) {
            SCOPED_TRACE(testing::Message() << (tenBit ? "10" : "8") << " bits, alpha " << alpha);
            QImage overlay(width, height, QImage::Format_ARGB32_Premultiplied);
            overlay.fill(qPremultiply(qRgba(200, 50, 100, alpha)));
            TOverlayBlender blender(TPipBox{0, 0, width, height}, camera);
            ASSERT_TRUE(blender.SetOverlay(overlay));
            // Over the zero of each plane the overlay's own value shows.
            ff::FramePtr atZero = picture(true), mixed = picture(false);
            blender.Blend(*atZero);
            blender.Blend(*mixed);
            // The scaler may round the alpha by a step; one alpha near it must give every sample.
            int wrong = std::numeric_limits<int>::max();
            for (int a = std::max(0, alpha - 2); a <= std::min(255, alpha + 2); ++a) {
                if ((a == 0) != (alpha == 0)) continue;
                int off = 0;
                for (int p = 0; p < 3; ++p) {
                    const int zero = (p == 0 ? 16 : 128) << shift;
                    for (int y = 0; y < (p == 0 ? height : height / 2); ++y)
                        for (int x = 0; x < (p == 0 ? width : width / 2); ++x) {
                            const int d = level(p, x, y) - zero;
                            const int expected = a == 0
                                                     ? level(p, x, y)
                                                     : std::clamp(sample(*atZero, p, x, y) +
                                                                      ((255 - a) * d + 127) / 255,
                                                                  0, max);
                            off += sample(*mixed, p, x, y) != expected;
                        }
                }
                wrong = std::min(wrong, off);
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}
