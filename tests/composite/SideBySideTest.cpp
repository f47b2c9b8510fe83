#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numeric>
#include <set>

#include "composite/SideBySide.h"
#include "editions/Edition.h"
#include "rundata/RunLoader.h"
#include "support/CameraClips.h"
#include "support/GpsClips.h"
#include "support/KnownLaps.h"
#include "support/TestSupport.h"

using namespace cliptest;
using testsupport::RunCommand;

namespace {

constexpr int ClipWidth = 160, ClipHeight = 90;
constexpr int Bits = 10;  // stripes across the picture: the picture's number in binary
constexpr double LapMetres = 200;
constexpr int OutWidth = 640, OutHeight = 360;

// A camera clip whose every picture shows its own number as ten black or white stripes (stripe b
// white when bit b is set), with a tone when `tone` > 0.
void MakeCountingClip(const std::filesystem::path& file, int rate, double seconds, int tone = 0,
                      int toneRate = 48000) {
    std::vector<std::string> args = {
        "-v",
        "error",
        "-y",
        "-f",
        "lavfi",
        "-i",
        "color=c=black:size=" + std::to_string(ClipWidth) + "x" + std::to_string(ClipHeight) +
            ":rate=" + std::to_string(rate) + ":duration=" + std::to_string(seconds)};
    if (tone > 0)
        args.insert(args.end(), {"-f", "lavfi", "-i",
                                 "sine=frequency=" + std::to_string(tone) +
                                     ":sample_rate=" + std::to_string(toneRate) +
                                     ":duration=" + std::to_string(seconds)});
    args.insert(args.end(), {"-vf",
                             "format=gray,geq=lum='if(bitand(N,pow(2,floor(X*" +
                                 std::to_string(Bits) + "/W))),235,16)',format=yuv420p",
                             "-c:v", "libx264", "-preset", "ultrafast", "-crf", "10", "-g", "15"});
    if (tone > 0) args.insert(args.end(), {"-c:a", "aac"});
    args.push_back(file.string());
    const auto r = RunCommand("ffmpeg", args);
    ASSERT_EQ(r.ExitCode, 0) << r.Errors;
}

// The picture number a pane shows, read from its stripes along a row at 30 % of its height
// (above the overlay, below the label); -1 where a stripe is neither black nor white.
int PictureNumber(const QImage& frame, const TPipBox& box) {
    int n = 0;
    const int y = box.Y + box.Height * 3 / 10;
    for (int b = 0; b < Bits; ++b) {
        const int x = box.X + (2 * b + 1) * box.Width / (2 * Bits);
        const int level = qGray(frame.pixel(x, y));
        if (level > 90 && level < 165) return -1;
        if (level >= 165) n |= 1 << b;
    }
    return n;
}

// A lap along the straight, LapMetres long: `speed1` m/s up to `change` metres, `speed2` after.
TLapDtRec StraightLap(const TEdition& edition, const std::string& name, double speed1,
                      double speed2, double change) {
    knownlaps::TLapPlan plan;
    plan.Speed1 = speed1;
    plan.Speed2 = speed2;
    plan.Change = change;
    std::vector<TLapDtSample> samples;
    const double end = plan.TimeAt(LapMetres);
    for (int k = 0; k * 0.1 < end - 1e-9; ++k)
        samples.push_back(knownlaps::SampleAt(plan, k * 0.1));
    samples.push_back(knownlaps::SampleAt(plan, end));
    TLapDtRec run;
    EXPECT_EQ(MakeRunFromSamples(samples, edition, name, run).Status, TLoadStatus::Added);
    return run;
}

struct TLapSpec {
    std::string Name;
    double Speed1, Speed2, Change;
    double X(double t) const {
        knownlaps::TLapPlan plan;
        plan.Speed1 = Speed1;
        plan.Speed2 = Speed2;
        plan.Change = Change;
        return plan.XAt(std::max(0.0, t));
    }
    double Duration() const { return Change / Speed1 + (LapMetres - Change) / Speed2; }
};

// The reference at an even 25 m/s; the second run quicker to 100 m, slower after; a third even.
const TLapSpec Laps[] = {{"ref", 25, 25, 100}, {"other", 30, 20, 100}, {"third", 20, 20, 100}};

void LoadLaps(TModel& model, int count) {
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(AddRun(model, StraightLap(model.Edition, Laps[i].Name, Laps[i].Speed1,
                                            Laps[i].Speed2, Laps[i].Change))
                      .Status,
                  TLoadStatus::Added);
}

TSideBySideJob FastJob(const std::filesystem::path& output) {
    TSideBySideJob job;
    job.Output = output.string();
    job.Width = OutWidth;
    job.Height = OutHeight;
    job.Preset = "ultrafast";
    job.Crf = 10;
    return job;
}

// The camera time a picture number stands for.
double CameraTime(int picture, int rate) { return static_cast<double>(picture) / rate; }

struct TClips {
    testsupport::TempDir Dir;
    std::filesystem::path Camera25, Camera30;
    TClips() {
        Camera25 = Dir / "ref.mp4";
        Camera30 = Dir / "other.mp4";
        MakeCountingClip(Camera25, 25, 16, 440, 44100);
        MakeCountingClip(Camera30, 30, 16, 1000, 48000);
    }
};

}  // namespace

// Two panes side by side, three or four in a 2 x 2 grid, each picture kept in shape and centred
// in its cell.
TEST(SideBySide, PanesFillTheirCellsInSlotOrder) {
    struct TCase {
        int Index, Count, PictureWidth, PictureHeight;
        TPipBox Box;
    } cases[] = {
        {0, 2, 1920, 1080, {0, 270, 960, 540}},
        {1, 2, 1920, 1080, {960, 270, 960, 540}},
        {0, 3, 1920, 1080, {0, 0, 960, 540}},
        {2, 3, 1920, 1080, {0, 540, 960, 540}},
        {3, 4, 1920, 1080, {960, 540, 960, 540}},
        {1, 2, 1080, 1920, {1136, 0, 606, 1080}},
        {0, 1, 640, 480, {240, 0, 1440, 1080}},
        {2, 2, 1920, 1080, {}},
        {0, 5, 1920, 1080, {}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(SidePaneBox(c.Index, c.Count, 1920, 1080, c.PictureWidth, c.PictureHeight), c.Box)
            << c.Index << " of " << c.Count;
    std::string error;
    EXPECT_EQ(ParseSideSize("1280x720", error), (std::pair{1280, 720}));
    for (const char* bad : {"1280", "1281x720", "x720", "0x0", "99999x720", "1280x720x1", "axb"})
        EXPECT_FALSE(ParseSideSize(bad, error)) << bad;
}

// With --align time every pane shows the picture of its own run's time (within one picture of
// its camera): the faster run's pane holds its last picture, the reference camera's rate (25)
// is the output's although the other camera runs at 30, and the sound is the reference's.
TEST(SideBySide, TimeAlignmentShowsEachRunsOwnTimeAndTheReferenceSound) {
    TClips clips;
    const TEdition& edition = EditionHD2;
    TModel model(edition);
    LoadLaps(model, 2);
    TSideBySideJob job = FastJob(clips.Dir / "time.mp4");
    const double syncs[] = {4.0, 3.5};
    job.Cameras = {{clips.Camera25.string(), syncs[0]}, {clips.Camera30.string(), syncs[1]}};
    const TSideBySideResult r = TSideBySideRun::Run(model, job);
    ASSERT_EQ(r.Failure, TCompositeFailure::None) << r.Message;
    EXPECT_EQ(r.FrameRate.num * 1, 25 * r.FrameRate.den);
    EXPECT_DOUBLE_EQ(r.Start, -3.0);
    const double end = Laps[1].Duration() + 3;
    EXPECT_EQ(r.Pictures, static_cast<std::int64_t>(std::ceil((end + 3) * 25 - 1e-9)));
    const auto probe = testsupport::FfprobeVideo(job.Output);
    EXPECT_EQ(probe.at("width"), "640");
    EXPECT_EQ(probe.at("avg_frame_rate"), "25/1");

    std::vector<int> frames;
    for (int i = 0; i < r.Pictures; i += 7) frames.push_back(i);
    const auto images = DecodeFrames(job.Output, frames, clips.Dir.Path());
    ASSERT_EQ(images.size(), frames.size());
    const int rates[] = {25, 30};
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const double t = r.Start + frames[f] / 25.0;
        for (int pane = 0; pane < 2; ++pane) {
            const double runTime = t < 0 ? t : std::min(t, Laps[pane].Duration());
            const double expected = (syncs[pane] + runTime) * rates[pane];
            const TPipBox box = SidePaneBox(pane, 2, OutWidth, OutHeight, ClipWidth, ClipHeight);
            const int shown = PictureNumber(images[f], box);
            EXPECT_NEAR(shown, expected, 1.0) << "pane " << pane << " at " << t << " s";
        }
    }

    // The sound: the reference's tone at its sample rate, as long as the pictures.
    const auto streams = Streams(job.Output);
    const auto audio = std::find_if(streams.begin(), streams.end(),
                                    [](const TStreamInfo& s) { return s.Type == "audio"; });
    ASSERT_NE(audio, streams.end());
    EXPECT_EQ(ProbeEntry(job.Output, "stream=sample_rate", "a:0"), "44100");
    EXPECT_NEAR(audio->Duration, r.Pictures / 25.0, 0.1);
    const auto pcm = RunCommand("ffmpeg", {"-v", "error", "-i", job.Output.c_str(), "-map", "0:a",
                                           "-f", "s16le", "-ac", "1", "-ar", "44100", "-"});
    ASSERT_EQ(pcm.ExitCode, 0) << pcm.Errors;
    const auto* samples = reinterpret_cast<const std::int16_t*>(pcm.Output.data());
    const std::size_t n = pcm.Output.size() / 2;
    ASSERT_GT(n, 44100u);
    int crossings = 0;
    for (std::size_t i = 1; i < 44100; ++i) crossings += (samples[i - 1] < 0) != (samples[i] < 0);
    EXPECT_NEAR(crossings / 2.0, 440, 10);  // one second of the reference's 440 Hz
}

// With --align place, at every 10 m along the reference's lap the other pane shows the picture at
// which its car was within 2 m of the reference's car, though it is quicker to 100 m and slower
// after; the reference plays in real time.
TEST(SideBySide, PlaceAlignmentKeepsTheCarsSideBySide) {
    TClips clips;
    TModel model(EditionHD2);
    LoadLaps(model, 2);
    TSideBySideJob job = FastJob(clips.Dir / "place.mp4");
    job.Align = TSideAlign::Place;
    const double syncs[] = {4.0, 3.5};
    job.Cameras = {{clips.Camera25.string(), syncs[0]}, {clips.Camera30.string(), syncs[1]}};
    const TSideBySideResult r = TSideBySideRun::Run(model, job);
    ASSERT_EQ(r.Failure, TCompositeFailure::None) << r.Message;
    EXPECT_EQ(r.Pictures, static_cast<std::int64_t>((Laps[0].Duration() + 6) * 25));

    std::vector<int> frames;
    std::vector<double> places;
    for (double d = 10; d < LapMetres; d += 10) {
        places.push_back(d);
        frames.push_back(static_cast<int>(std::lround((d / Laps[0].Speed1 - r.Start) * 25)));
    }
    const auto images = DecodeFrames(job.Output, frames, clips.Dir.Path());
    ASSERT_EQ(images.size(), frames.size());
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const int ref = PictureNumber(images[f], SidePaneBox(0, 2, OutWidth, OutHeight, 160, 90));
        const int other = PictureNumber(images[f], SidePaneBox(1, 2, OutWidth, OutHeight, 160, 90));
        ASSERT_GE(ref, 0);
        ASSERT_GE(other, 0);
        EXPECT_EQ(ref, frames[f] + std::lround(r.Start * 25 + syncs[0] * 25)) << "real time";
        const double refX = Laps[0].X(CameraTime(ref, 25) - syncs[0]);
        const double otherX = Laps[1].X(CameraTime(other, 30) - syncs[1]);
        EXPECT_NEAR(otherX, refX, 2.0) << "at " << places[f] << " m";
    }
}

// A run without a camera is drawn in the overlay only: the third run's camera takes the second
// pane, in sync with its own run, and each label carries its run's colour.
TEST(SideBySide, RunWithoutACameraLeavesNoPane) {
    TClips clips;
    TModel model(EditionHD2);
    LoadLaps(model, 3);
    TSideBySideJob job = FastJob(clips.Dir / "gap.mp4");
    job.Cameras = {{clips.Camera25.string(), 4.0}, {"", 0}, {clips.Camera30.string(), 5.0}};
    const TSideBySideResult r = TSideBySideRun::Run(model, job);
    ASSERT_EQ(r.Failure, TCompositeFailure::None) << r.Message;
    const int frame = 100;  // run time 1 s
    const auto images = DecodeFrames(job.Output, {frame}, clips.Dir.Path());
    ASSERT_EQ(images.size(), 1u);
    const TPipBox second = SidePaneBox(1, 2, OutWidth, OutHeight, ClipWidth, ClipHeight);
    EXPECT_NEAR(PictureNumber(images[0], second), (5.0 + 1.0) * 30, 1.0);
    // The labels lie at the panes' top left: red for the reference, teal for the third run.
    const auto countColour = [&](const TPipBox& box, TRgb colour) {
        int count = 0;
        for (int y = box.Y; y < box.Y + box.Height / 6; ++y)
            for (int x = box.X; x < box.X + box.Width / 2; ++x) {
                const QRgb p = images[0].pixel(x, y);
                count += std::abs(qRed(p) - colour.R) + std::abs(qGreen(p) - colour.G) +
                             std::abs(qBlue(p) - colour.B) <
                         90;
            }
        return count;
    };
    const TPipBox first = SidePaneBox(0, 2, OutWidth, OutHeight, ClipWidth, ClipHeight);
    EXPECT_GT(countColour(first, SlotColors[0]), 10);
    EXPECT_GT(countColour(second, SlotColors[2]), 10);
    EXPECT_EQ(countColour(second, SlotColors[0]), 0);
}

// What cannot be made is refused with a message naming why, and no file is left.
TEST(SideBySide, RefusesWhatCannotBeMade) {
    testsupport::TempDir dir;
    MakeCountingClip(dir / "clip.mp4", 25, 3);
    const std::string clip = (dir / "clip.mp4").string();
    TModel model(EditionHD2);
    LoadLaps(model, 2);
    struct TCase {
        std::vector<TSideBySideJob::TCamera> Cameras;
        std::string Says;
    } cases[] = {
        {{{"", 0}, {clip, 0}}, "reference"},
        {{{clip, 0}, {clip, 0}, {clip, 0}}, "more camera videos"},
        {{{clip, 0}, {clip, 100}}, "check --sync"},
        {{{clip, 0}, {(dir / "none.mp4").string(), 0}}, "none.mp4"},
    };
    for (const TCase& c : cases) {
        TSideBySideJob job = FastJob(dir / "out.mp4");
        job.Cameras = c.Cameras;
        const TSideBySideResult r = TSideBySideRun::Run(model, job);
        EXPECT_EQ(r.Failure, TCompositeFailure::Input) << c.Says;
        EXPECT_NE(r.Message.find(c.Says), std::string::npos) << r.Message;
        EXPECT_FALSE(std::filesystem::exists(dir / "out.mp4"));
    }
}

// Asked to stop part-way, the run removes what it wrote: a video cut short is no video, and an
// earlier file of that name stays as it was.
TEST(SideBySide, StopRemovesWhatWasWritten) {
    testsupport::TempDir dir;
    MakeCountingClip(dir / "clip.mp4", 25, 12);
    const std::string clip = (dir / "clip.mp4").string();
    TModel model(EditionHD2);
    LoadLaps(model, 2);
    for (const bool earlier : {false, true}) {
        const std::filesystem::path out = dir / "out.mp4";
        std::filesystem::remove(out);
        if (earlier) testsupport::WriteFile(out, "an earlier video");
        TSideBySideJob job = FastJob(out);
        job.Cameras = {{clip, 3}, {clip, 3}};
        std::atomic<bool> stop{false};
        const TSideBySideResult r = TSideBySideRun::Run(
            model, job, [&](double share) { stop = stop || share > 0.3; }, &stop);
        ASSERT_EQ(r.Failure, TCompositeFailure::None) << r.Message;
        EXPECT_TRUE(r.Cancelled);
        if (earlier)
            EXPECT_EQ(testsupport::ReadFile(out), "an earlier video");
        else
            EXPECT_FALSE(std::filesystem::exists(out));
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            EXPECT_NE(entry.path().extension(), ".part") << entry.path();
    }
}

// As with one camera: a camera that ends before its run is told of with both ends (its pane holds
// its last picture), and one whose pictures stop well before its stated end (cut short) is
// refused with no file left. The creation time is the reference camera's at the first picture.
TEST(SideBySide, ACameraEndingBeforeItsRunIsToldAndOneCutShortRefused) {
    testsupport::TempDir dir;
    TClipRecipe recipe;
    recipe.Width = ClipWidth;
    recipe.Height = ClipHeight;
    recipe.Rate = "25";
    recipe.Audio.clear();
    recipe.FastStart = true;
    recipe.CreationTime = "2024-05-01T10:20:30.000000Z";
    recipe.Seconds = 12;
    MakeClip(dir / "long.mp4", recipe);
    recipe.Seconds = 5;
    MakeClip(dir / "short.mp4", recipe);
    const std::string whole = testsupport::ReadFile(dir / "long.mp4");
    testsupport::WriteFile(dir / "cut.mp4", whole.substr(0, whole.size() / 3));
    TModel model(EditionHD2);
    LoadLaps(model, 2);  // of 8 s and 8.333 s
    struct TCase {
        const char* Second;
        double Sync;
        const char* Warning;  // "" for none; nullptr: refused
    } cases[] = {
        {"long.mp4", 1, ""},
        {"short.mp4", 0,
         ": the camera video ends at 5.000 s; run 2 goes on to 8.333 s, its pane holding its last "
         "picture"},
        {"cut.mp4", 0, nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Second);
        TSideBySideJob job = FastJob(dir / "out.mp4");
        job.Width = 256;
        job.Height = 144;
        job.Cameras = {{(dir / "long.mp4").string(), 4}, {(dir / c.Second).string(), c.Sync}};
        const TSideBySideResult r = TSideBySideRun::Run(model, job);
        if (c.Warning == nullptr) {
            EXPECT_EQ(r.Failure, TCompositeFailure::Input);
            EXPECT_NE(r.Message.find("cut.mp4: the camera video ends early"), std::string::npos)
                << r.Message;
            EXPECT_FALSE(std::filesystem::exists(dir / "out.mp4"));
            continue;
        }
        ASSERT_EQ(r.Failure, TCompositeFailure::None) << r.Message;
        if (*c.Warning == 0) {
            EXPECT_TRUE(r.Warnings.empty()) << r.Warnings.front();
        } else {
            ASSERT_EQ(r.Warnings.size(), 1u);
            EXPECT_EQ(r.Warnings[0], (dir / c.Second).string() + c.Warning);
        }
        // The first picture shows the reference camera at 4 - 3 s.
        EXPECT_EQ(ProbeEntry(dir / "out.mp4", "format_tags=creation_time"),
                  "2024-05-01T10:20:31.000000Z");
        std::filesystem::remove(dir / "out.mp4");
    }
}

// Each run's camera in chapters is read as one recording: across the joins every pane shows the
// picture of its own run time, whatever chapter holds it, and the result names the chapters.
TEST(SideBySide, EachCameraReadsItsChapters) {
    testsupport::TempDir dir;
    TModel model(EditionHD2);
    LoadLaps(model, 2);
    gpsclip::TGpsClipRecipe recipe;
    recipe.Seconds = 6;
    recipe.ChapterSeconds = 2;
    recipe.Numbered = true;
    recipe.Telemetry = false;
    const int rates[] = {25, 30};
    const double syncs[] = {0, 0.5};
    TSideBySideJob job = FastJob(dir / "chapters.mp4");
    std::vector<std::string> chapters;
    for (int pane = 0; pane < 2; ++pane) {
        recipe.Rate = std::to_string(rates[pane]);
        const auto files =
            gpsclip::MakeGpsClip(dir / ("GX01000" + std::to_string(pane + 1) + ".MP4"), recipe);
        ASSERT_EQ(files.size(), 3u);
        TSideBySideJob::TCamera camera(files[0].string(), syncs[pane]);
        for (const auto& file : files) camera.Chapters.push_back(file.string());
        chapters.insert(chapters.end(), camera.Chapters.begin(), camera.Chapters.end());
        job.Cameras.push_back(camera);
    }
    const TSideBySideResult r = TSideBySideRun::Run(model, job);
    ASSERT_EQ(r.Failure, TCompositeFailure::None) << r.Message;
    EXPECT_EQ(r.Chapters, chapters);

    // Run times on both sides of each join of the reference's chapters (2 s, 4 s) and of the
    // other's (1.5 s, 3.5 s).
    const double times[] = {1.0, 1.48, 1.52, 1.96, 2.04, 3.48, 3.52, 3.96, 4.04, 5.0};
    std::vector<int> frames;
    for (const double t : times)
        frames.push_back(static_cast<int>(std::lround((t - r.Start) * 25)));
    const auto images = DecodeFrames(job.Output, frames, dir.Path());
    ASSERT_EQ(images.size(), frames.size());
    for (std::size_t f = 0; f < frames.size(); ++f)
        for (int pane = 0; pane < 2; ++pane) {
            const TPipBox box = SidePaneBox(pane, 2, OutWidth, OutHeight, ClipWidth, ClipHeight);
            EXPECT_NEAR(PictureNumber(images[f], box), (syncs[pane] + times[f]) * rates[pane], 1.0)
                << "pane " << pane << " at " << times[f] << " s";
        }
}

// With --align place the overlay draws each run at the reference's place, not where it was at the
// reference's time: at 50 m and at 100 m of the reference's lap the quicker run's marker (blue,
// slot 1) lies under the reference's (red, drawn last over it), where by time it lies ahead by the
// metres it gained.
TEST(SideBySide, PlaceAlignmentDrawsEachMarkerAtTheReferencesPlace) {
    TClips clips;
    TModel model(EditionHD2);
    LoadLaps(model, 2);
    model.ViewScale = 4;  // pixels a metre in the overlay, 2 in the output of half its width
    const double pixelsPerMetre = 4.0 * OutWidth / model.Edition.FrameWidth;
    const double places[] = {50, 100};
    std::vector<int> frames;
    for (const double d : places) frames.push_back(static_cast<int>((d / Laps[0].Speed1 + 3) * 25));
    for (const TSideAlign align : {TSideAlign::Time, TSideAlign::Place}) {
        SCOPED_TRACE(align == TSideAlign::Time ? "by time" : "by place");
        TSideBySideJob job = FastJob(clips.Dir / "markers.mp4");
        job.Align = align;
        TPipLayout full;
        full.Full = true;
        job.Layout = full;  // the overlay over the whole picture: the markers at the centre
        job.Cameras = {{clips.Camera25.string(), 4.0}, {clips.Camera30.string(), 3.5}};
        const TSideBySideResult r = TSideBySideRun::Run(model, job);
        ASSERT_EQ(r.Failure, TCompositeFailure::None) << r.Message;
        const auto images = DecodeFrames(job.Output, frames, clips.Dir.Path());
        ASSERT_EQ(images.size(), frames.size());
        for (std::size_t f = 0; f < frames.size(); ++f) {
            // Along the track through the centre, away from the texts and the bars, the
            // pixels of each colour by column: a marker's most coloured column is the back of
            // its wedge, at the same distance behind the car for both.
            constexpr int Vivid = 60;  // a colour this far above the other two, over any stripe
            std::vector<int> red(OutWidth), blue(OutWidth);
            for (int y = OutHeight / 2 - 20; y < OutHeight / 2 + 20; ++y)
                for (int x = OutWidth / 4; x < OutWidth * 3 / 4; ++x) {
                    const QRgb p = images[f].pixel(x, y);
                    red[x] += qRed(p) - std::max(qGreen(p), qBlue(p)) > Vivid;
                    blue[x] += qBlue(p) - std::max(qRed(p), qGreen(p)) > Vivid;
                }
            const auto peak = [](const std::vector<int>& column) {
                return static_cast<int>(std::max_element(column.begin(), column.end()) -
                                        column.begin());
            };
            const double ahead = Laps[1].X(places[f] / Laps[0].Speed1) - places[f];
            SCOPED_TRACE(testing::Message()
                         << "at " << places[f] << " m, the other " << ahead << " m ahead by time");
            EXPECT_NEAR(peak(red), OutWidth / 2, 10);
            const int blues = std::accumulate(blue.begin(), blue.end(), 0);
            if (align == TSideAlign::Place) {
                EXPECT_LE(blues, 2);
            } else {
                EXPECT_GT(blues, 10);
                EXPECT_NEAR(peak(blue) - peak(red), ahead * pixelsPerMetre, 2);
            }
        }
    }
}
