#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numeric>

#include "composite/CameraReader.h"
#include "composite/CompositeRun.h"
#include "editions/Edition.h"
#include "rundata/RunLoader.h"
#include "support/CameraClips.h"
#include "support/GpsClips.h"
#include "support/TestSupport.h"

extern "C" {
#include <libavformat/avformat.h>
}

using namespace cliptest;

namespace {

const std::string Samples = std::string(K2A_SOURCE_DIR) + "/samples/";
constexpr int AudioRate = 48000;

// One run of the samples: a lap far longer than the clips, so that it covers them.
void LoadRun(TModel& model) {
    ASSERT_EQ(LoadDtb(model, Samples + "lap_fast.dtb").Status, TLoadStatus::Added);
}

TCompositeJob Job(const std::filesystem::path& camera, const std::filesystem::path& output,
                  double sync, TSpanMode span) {
    TCompositeJob job;
    job.CameraFile = camera.string();
    job.Output = output.string();
    job.Sync = sync;
    job.Span = span;
    job.Preset = "ultrafast";
    return job;
}

std::vector<int> Consecutive(int from, int to) {
    std::vector<int> n(static_cast<std::size_t>(to - from));
    std::iota(n.begin(), n.end(), from);
    return n;
}

double StreamStart(const std::filesystem::path& file, const std::string& type) {
    for (const auto& s : Streams(file))
        if (s.Type == type) return s.Start;
    return std::nan("");
}

}  // namespace

// A recording in three chapters (1.5 s each at 60 fps, with sound) laid over whole and from spans
// that start in the first chapter and at the start of the second: every picture once and in
// order across the joins, and the sound continuous, all of the chapters' samples in it.
TEST(CompositeChapters, PicturesAndSoundRunOnAcrossTheJoins) {
    testsupport::TempDir dir;
    TModel model(EditionHD2);
    LoadRun(model);
    gpsclip::TGpsClipRecipe recipe;
    recipe.Seconds = 4.5;
    recipe.ChapterSeconds = 1.5;
    recipe.Numbered = true;
    recipe.Audio = "aac";
    recipe.Telemetry = false;
    const auto files = gpsclip::MakeGpsClip(dir / "GX010077.MP4", recipe);
    ASSERT_EQ(files.size(), 3u);
    std::vector<std::string> chapters;
    long chapterSamples = 0;
    for (const auto& file : files) {
        chapters.push_back(file.string());
        chapterSamples += SoundSamples(file);
    }
    ASSERT_GT(chapterSamples, 4 * AudioRate);

    TCameraReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(chapters, error)) << error;
    EXPECT_NEAR(reader.Info().Duration, 4.5, 1e-6);
    EXPECT_EQ(reader.Info().Chapters, chapters);

    const struct {
        const char* Name;
        TSpanMode Span;
        double Sync;
        int FirstPicture;
    } cases[] = {
        {"whole", TSpanMode::Video, 0, 0},
        {"from the first chapter", TSpanMode::Runs, 4.2, 72},   // span from 1.2 s
        {"from the second chapter", TSpanMode::Runs, 4.5, 90},  // span from 1.5 s
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::filesystem::path output = dir / "out.mp4";
        TCompositeJob job = Job(files[0], output, c.Sync, c.Span);
        job.Chapters = chapters;
        const TCompositeResult r = TCompositeRun::Run(model, job);
        ASSERT_EQ(r.Failure, TCompositeFailure::None) << r.Message;
        EXPECT_TRUE(r.AudioCopied);
        EXPECT_EQ(PictureNumbers(output), Consecutive(c.FirstPicture, 270));
        const long samples = SoundSamples(output);
        if (c.FirstPicture == 0) {
            EXPECT_EQ(samples, chapterSamples);
        } else {  // less the sound before the span, cut within one packet
            EXPECT_NEAR(static_cast<double>(samples),
                        static_cast<double>(chapterSamples) - c.FirstPicture / 60.0 * AudioRate,
                        1024);
        }
        // No gap in the sound's timestamps: it lasts as long as its samples.
        double audioSeconds = 0;
        for (const auto& s : Streams(output))
            if (s.Type == "audio") audioSeconds = s.Duration;
        EXPECT_NEAR(audioSeconds, static_cast<double>(samples) / AudioRate, 0.05);
    }
}

// The reader given the chapters steps from the last picture of one to the first of the next and
// finds the picture at a moment of any chapter.
TEST(CompositeChapters, ReaderStepsAndSeeksAcrossTheJoins) {
    testsupport::TempDir dir;
    gpsclip::TGpsClipRecipe recipe;
    recipe.Seconds = 3;
    recipe.ChapterSeconds = 1;
    recipe.Numbered = true;
    recipe.Telemetry = false;
    std::vector<std::string> chapters;
    for (const auto& file : gpsclip::MakeGpsClip(dir / "GH010005.MP4", recipe))
        chapters.push_back(file.string());
    ASSERT_EQ(chapters.size(), 3u);
    TCameraReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(chapters, error)) << error;
    const auto number = [&](const std::optional<TCameraItem>& item) {
        return item ? PictureNumber(PictureImage(*item->Picture, reader.Info().ColorSpace)) : -1;
    };
    for (const int n : {0, 59, 60, 61, 119, 120, 179}) {
        SCOPED_TRACE(n);
        const auto at = reader.PictureAt(n / 60.0, error);
        EXPECT_EQ(number(at), n);
        ASSERT_TRUE(at.has_value());
        EXPECT_NEAR(at->Time, n / 60.0, 1e-6);
        if (n < 179) {
            EXPECT_EQ(number(reader.PictureAfter(n / 60.0, error)), n + 1);
        }
    }
    EXPECT_FALSE(reader.PictureAfter(179 / 60.0, error).has_value());
    EXPECT_EQ(error, "");
}

// Sound that comes long before the first picture, in time (a camera whose video starts 12 s after
// its sound) or in the file (12 s of sound stored before any picture), is held within its bound:
// the composite has every picture, and its sound lies at the pictures' times.
TEST(CompositeChapters, SoundLongBeforeThePicturesIsHeldWithinItsBound) {
    testsupport::TempDir dir;
    TModel model(EditionHD2);
    LoadRun(model);
    constexpr double Seconds = 12;
    TClipRecipe numbered;
    numbered.Width = 160;
    numbered.Height = 90;
    numbered.Rate = "10";
    numbered.Seconds = Seconds;
    numbered.FirstNumber = 0;
    numbered.Audio = "";
    MakeClip(dir / "pictures.mp4", numbered);
    const auto run = [&](const std::vector<std::string>& args) {
        const auto r = testsupport::RunCommand("ffmpeg", args);
        ASSERT_EQ(r.ExitCode, 0) << r.Errors;
    };
    const std::string sine =
        "sine=frequency=440:sample_rate=48000:duration=" + std::to_string(2 * Seconds);
    // In time: the pictures start 12 s into the sound.
    run({"-v", "error", "-y", "-itsoffset", std::to_string(Seconds), "-i",
         (dir / "pictures.mp4").string(), "-f", "lavfi", "-i", sine, "-c:v", "copy", "-c:a", "aac",
         (dir / "late.mp4").string()});
    // In the file: all the sound first, then all the pictures, each from time 0.
    run({"-v", "error", "-y", "-f", "lavfi", "-i", sine, "-t", std::to_string(Seconds), "-c:a",
         "aac", (dir / "sound.mp4").string()});
    {
        AVFormatContext* out = nullptr;
        ASSERT_GE(
            avformat_alloc_output_context2(&out, nullptr, "matroska", (dir / "ahead.mkv").c_str()),
            0);
        ASSERT_GE(avio_open(&out->pb, (dir / "ahead.mkv").c_str(), AVIO_FLAG_WRITE), 0);
        std::vector<AVFormatContext*> inputs;
        for (const char* name : {"pictures.mp4", "sound.mp4"}) {
            AVFormatContext* in = nullptr;
            ASSERT_EQ(avformat_open_input(&in, (dir / name).c_str(), nullptr, nullptr), 0);
            ASSERT_GE(avformat_find_stream_info(in, nullptr), 0);
            AVStream* s = avformat_new_stream(out, nullptr);
            avcodec_parameters_copy(s->codecpar, in->streams[0]->codecpar);
            s->codecpar->codec_tag = 0;
            inputs.push_back(in);
        }
        ASSERT_GE(avformat_write_header(out, nullptr), 0);
        AVPacket* packet = av_packet_alloc();
        for (int i : {1, 0})  // the sound first
            while (av_read_frame(inputs[i], packet) >= 0) {
                av_packet_rescale_ts(packet, inputs[i]->streams[0]->time_base,
                                     out->streams[i]->time_base);
                packet->stream_index = i;
                packet->pos = -1;
                ASSERT_GE(av_write_frame(out, packet), 0);
                av_packet_unref(packet);
            }
        av_packet_free(&packet);
        ASSERT_GE(av_write_trailer(out), 0);
        avio_closep(&out->pb);
        avformat_free_context(out);
        for (AVFormatContext* in : inputs) avformat_close_input(&in);
    }

    const std::size_t bound = static_cast<std::size_t>(
        std::ceil(TCompositeRun::HeldSoundSeconds * AudioRate / 1024.0) + 2);
    const struct {
        const char* Name;
        double SoundFrom;  // the output's sound starts there (the held sound's bound)
        bool Fills;        // the held sound reaches its bound
    } cases[] = {
        {"late.mp4", 0, false},
        {"ahead.mkv", Seconds - TCompositeRun::HeldSoundSeconds, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::filesystem::path output = dir / "out.mp4";
        const TCompositeResult r =
            TCompositeRun::Run(model, Job(dir / c.Name, output, 0, TSpanMode::Video));
        ASSERT_EQ(r.Failure, TCompositeFailure::None) << r.Message;
        EXPECT_LE(r.HeldSoundHighWater, bound);
        if (c.Fills) {
            EXPECT_GE(r.HeldSoundHighWater, bound - 4);
        }
        // Every picture in order (the last of the Matroska file has no stated duration, so
        // that players may leave it out).
        EXPECT_EQ(r.Pictures, static_cast<std::int64_t>(Seconds * 10));
        const std::vector<int> numbers = PictureNumbers(output);
        EXPECT_GE(numbers.size(), static_cast<std::size_t>(Seconds * 10) - 1);
        EXPECT_EQ(numbers, Consecutive(0, static_cast<int>(numbers.size())));
        EXPECT_NEAR(StreamStart(output, "video"), 0, 1e-3);
        EXPECT_NEAR(StreamStart(output, "audio"), c.SoundFrom, 0.05);
        EXPECT_NEAR(static_cast<double>(SoundSamples(output)), (Seconds - c.SoundFrom) * AudioRate,
                    2048);
    }
}

// A chapter whose sound the first chapter's output stream cannot carry on is refused by name.
TEST(CompositeChapters, ChapterWithOtherSoundIsRefused) {
    testsupport::TempDir dir;
    gpsclip::TGpsClipRecipe recipe;
    recipe.Seconds = 1;
    recipe.Audio = "aac";
    recipe.Telemetry = false;
    const auto first = gpsclip::MakeGpsClip(dir / "GX010009.MP4", recipe);
    recipe.Audio = "";
    const auto second = gpsclip::MakeGpsClip(dir / "GX020009.MP4", recipe);
    TCameraReader reader;
    std::string error;
    EXPECT_FALSE(reader.Open({first[0].string(), second[0].string()}, error));
    EXPECT_NE(error.find("GX020009.MP4: its sound differs"), std::string::npos) << error;
}
