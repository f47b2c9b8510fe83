#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "camera/AutoSync.h"
#include "camera/CameraGps.h"
#include "editions/Edition.h"
#include "sessions/SessionRuns.h"
#include "support/CameraClips.h"
#include "support/GpsClips.h"
#include "support/TestSupport.h"
#include "tools/SessionWriters.h"

namespace {

using gpmfwriter::TFix;
using testsupport::TempDir;

// The sample circuit's session, cut at the start line its VBOX file gives: the truth the camera
// clips are made from.
struct TReference {
    TSessionLaps Laps;
    TReference() {
        std::string error;
        const bool read = ReadSessionLaps(std::string(K2A_SOURCE_DIR) + "/samples/session_10hz.vbo",
                                          nullptr, nullptr, Laps, error);
        EXPECT_TRUE(read) << error;
        EXPECT_GE(Laps.Split.Laps.size(), 2u);
    }
    // The fix at a UTC moment, between the session's samples.
    TFix At(long double utc) const {
        const std::vector<TSessionSample>& s = Laps.Session.Samples;
        std::size_t i = 1;
        while (i + 1 < s.size() && s[i].Time < utc) ++i;
        const TSessionSample &a = s[i - 1], &b = s[i];
        const double k = static_cast<double>((utc - a.Time) / (b.Time - a.Time));
        TFix f;
        f.Utc = utc;
        f.Lat = a.Lat + k * (b.Lat - a.Lat);
        f.Lon = a.Lon + k * (b.Lon - a.Lon);
        f.Alt = 561;
        f.Speed = (a.Speed + k * (b.Speed - a.Speed)) / 3.6;
        return f;
    }
};

const TReference& Reference() {
    static const TReference r;
    return r;
}

// A camera's GPS clock that jumps 2.47 s between payloads a second apart.
constexpr double ClockJump = 1.47;

// A clip that starts 5 s before the first lap's start and ends 5 s after it; camera time 0 is
// the UTC moment `Utc0`.
struct TLapClip {
    long double Utc0 = 0;
    double LapStart = 0;  // camera time of the first lap's start line crossing
    std::vector<std::filesystem::path> Files;
};

TLapClip MakeLapClip(const std::filesystem::path& first, gpmfwriter::TKind kind,
                     double chapterSeconds = 0, double clockJumpAt = -1) {
    const TLap& lap = Reference().Laps.Split.Laps[0];
    TLapClip clip;
    clip.Utc0 = lap.Start - 5;
    clip.LapStart = 5;
    gpsclip::TGpsClipRecipe recipe;
    recipe.Seconds = static_cast<double>(lap.Seconds()) + 10;
    recipe.Kind = kind;
    recipe.GpsRate = kind == gpmfwriter::TKind::Gps5 ? 18.17 : 10.0;
    recipe.ChapterSeconds = chapterSeconds;
    recipe.ClockJumpAt = clockJumpAt;
    recipe.ClockJump = ClockJump;
    recipe.FixAt = [&](double t) { return Reference().At(clip.Utc0 + t); };
    clip.Files = gpsclip::MakeGpsClip(first, recipe);
    return clip;
}

const TGate& StartLine() { return Reference().Laps.Split.Gate; }

struct TClipCase {
    const char* Name;
    gpmfwriter::TKind Kind;
    double ChapterSeconds;
    double ClockJumpAt = -1;  // camera time from which the GPS clock runs ClockJump ahead
};

class LapsFromTheCamera : public ::testing::TestWithParam<TClipCase> {};

// Runs cut from the camera's own GPS land on the picture of their start line crossing and run
// with the pictures, whatever the GPS clock does.
TEST_P(LapsFromTheCamera, StartWithinOnePictureAt60Fps) {
    const TClipCase& c = GetParam();
    TempDir dir;
    const TLapClip clip =
        MakeLapClip(dir / "GX010042.MP4", c.Kind, c.ChapterSeconds, c.ClockJumpAt);
    TSessionLaps laps;
    std::string error;
    ASSERT_TRUE(ReadSessionLaps(clip.Files[0].string(), &StartLine(), nullptr, laps, error,
                                &ReadSessionOrCameraFile))
        << error;
    EXPECT_EQ(laps.Session.Format, TSessionFormat::Gpmf);
    ASSERT_EQ(laps.Split.Laps.size(), 1u) << laps.Report;
    EXPECT_EQ(laps.Session.Chapters.size(), clip.Files.size());
    if (clip.Files.size() > 1) {
        EXPECT_NE(laps.Report.find("chapters GX010042.MP4 GX020042.MP4"), std::string::npos)
            << laps.Report;
    }
    TLapDtRec run;
    ASSERT_EQ(MakeLapRun(laps, 0, EditionHD2, run).Status, TLoadStatus::Added);
    ASSERT_TRUE(run.CameraStart.has_value());
    EXPECT_NEAR(*run.CameraStart, clip.LapStart, 1.0 / 60);
    EXPECT_NEAR(static_cast<double>(laps.Split.Laps[0].Seconds()),
                static_cast<double>(Reference().Laps.Split.Laps[0].Seconds()), 0.02);
    // Laid over its own clip, the run's time t is the picture at its start plus t.
    for (std::size_t i = 0; i < run.Samples.size(); i += 50) {
        const TLapDtSample& s = run.Samples[i];
        const TFix f =
            Reference().At(clip.Utc0 + clip.LapStart + static_cast<double>(s.ElapsedSec));
        EXPECT_NEAR(static_cast<double>(s.Lat), f.Lat, 2e-6) << s.ElapsedSec;
        EXPECT_NEAR(static_cast<double>(s.Lon), f.Lon, 2e-6) << s.ElapsedSec;
    }
    // Its UTC start is by the clock most of the payloads give.
    ASSERT_TRUE(run.StartUtcMs.has_value());
    const double clockAhead = c.ClockJumpAt >= 0 ? ClockJump : 0;
    EXPECT_NEAR(static_cast<double>(*run.StartUtcMs) / 1000,
                static_cast<double>(clip.Utc0 + clip.LapStart + clockAhead), 0.02);
    // Onto each chapter: the sync is the run's start on that chapter's own timeline.
    double chapterStart = 0;
    for (const auto& file : clip.Files) {
        const TAutoSync sync = FindSync(run, file.string());
        ASSERT_TRUE(sync.Ok) << sync.Error;
        EXPECT_EQ(sync.How, "camera GPS");
        EXPECT_NEAR(sync.Offset, clip.LapStart - chapterStart, 1.0 / 60);
        double seconds = 0;
        ASSERT_TRUE(CameraFileSeconds(file.string(), seconds, error)) << error;
        chapterStart += seconds;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LapsFromTheCamera,
    ::testing::Values(TClipCase{"Gps5", gpmfwriter::TKind::Gps5, 0},
                      TClipCase{"Gps9", gpmfwriter::TKind::Gps9, 0},
                      TClipCase{"Gps5Chapters", gpmfwriter::TKind::Gps5, 40},
                      TClipCase{"Gps5ClockJumps", gpmfwriter::TKind::Gps5, 0, 20},
                      TClipCase{"Gps9ChaptersClockJumps", gpmfwriter::TKind::Gps9, 40, 20}),
    [](const auto& info) { return std::string(info.param.Name); });

// Clips the camera's GPS cannot serve are refused with what is wrong.
TEST(CameraGps, RefusalsSayWhy) {
    TempDir dir;
    auto fixAt = [](double t) {
        TFix f = Reference().At(Reference().Laps.Session.Samples.front().Time + 1 + t);
        f.Fix = 0;
        return f;
    };
    gpsclip::TGpsClipRecipe noFix;
    noFix.Seconds = 2;
    noFix.FixAt = fixAt;
    gpsclip::MakeGpsClip(dir / "nofix.mp4", noFix);
    gpsclip::TGpsClipRecipe noGps = noFix;
    noGps.Gps = false;
    gpsclip::MakeGpsClip(dir / "nogps.mp4", noGps);
    gpsclip::TGpsClipRecipe noTrack = noFix;
    noTrack.Telemetry = false;
    gpsclip::MakeGpsClip(dir / "phone.mp4", noTrack);
    // Chapters 1 and 3 without 2.
    gpsclip::TGpsClipRecipe three = noFix;
    three.Seconds = 3;
    three.ChapterSeconds = 1;
    const auto chapters = gpsclip::MakeGpsClip(dir / "GH010007.MP4", three);
    std::filesystem::remove(chapters[1]);
    const struct {
        const char* File;
        const char* Says;
    } cases[] = {
        {"nofix.mp4", "never got a fix"},
        {"nogps.mp4", "the video holds no GPS"},
        {"phone.mp4", "the video holds no GPS"},
        {"GH010007.MP4", "chapter GH020007.MP4 of the recording is missing"},
    };
    for (const auto& c : cases) {
        const TSessionRead r = ReadSessionOrCameraFile((dir / c.File).string());
        EXPECT_FALSE(r.Ok) << c.File;
        EXPECT_NE(r.Message.find(c.Says), std::string::npos) << r.Message;
        EXPECT_NE(r.Message.find(c.File), std::string::npos) << r.Message;
    }
    // The track is the one a camera writes: a data stream tagged gpmd, handler "GoPro MET".
    const auto streams = cliptest::Streams(dir / "nofix.mp4");
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[1].Type, "data");
    EXPECT_EQ(streams[1].Tag, "gpmd");
    const auto handler = testsupport::RunCommand(
        "ffprobe", {"-v", "error", "-show_entries", "stream_tags=handler_name", "-of", "csv=p=0",
                    (dir / "nofix.mp4").string()});
    EXPECT_NE(handler.Output.find("GoPro MET"), std::string::npos) << handler.Output;
}

// The points of a payload whose bytes are damaged are counted among the repairs.
TEST(CameraGps, PointsLostToADamagedPayloadAreCounted) {
    TempDir dir;
    gpsclip::TGpsClipRecipe recipe;
    recipe.Seconds = 6;
    recipe.Rate = "30";
    recipe.GpsRate = 18.17;
    recipe.FixAt = gpsclip::DrivingEast;
    recipe.DamagedAt = 2;  // its 54 - 36 = 18 points lost
    const auto files = gpsclip::MakeGpsClip(dir / "GX010005.MP4", recipe);
    TSessionLaps laps;
    std::string error;
    ASSERT_TRUE(
        ReadSessionLaps(files[0].string(), nullptr, nullptr, laps, error, &ReadSessionOrCameraFile))
        << error;
    EXPECT_EQ(laps.Session.Samples.size(), 109u - 18u);  // 6 s at 18.17 a second, less those
    EXPECT_NE(laps.Report.find("repaired: 18 points lost in damaged telemetry"), std::string::npos)
        << laps.Report;
}

// Another logger's session, its clock 3.217 s fast and its speeds noisy, lines up with the clip
// by the speeds.
TEST(AutoSync, LoggerClockCorrectedBySpeedMatch) {
    TempDir dir;
    const TLapClip clip = MakeLapClip(dir / "GX010001.MP4", gpmfwriter::TKind::Gps5);
    constexpr long double ClockError = 3.217L;
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 0.05);
    std::vector<sessionwriters::TPoint> points;
    for (const TSessionSample& s : Reference().Laps.Session.Samples) {
        sessionwriters::TPoint p;
        p.Time = s.Time + ClockError;
        p.Lat = s.Lat;
        p.Lon = s.Lon;
        p.SpeedKmh = s.Speed * (1 + noise(random));
        p.Course = s.Course;
        p.Alt = 561;
        points.push_back(p);
    }
    testsupport::WriteFile(dir / "logger.gpx", sessionwriters::GpxText(points));
    TModel model(EditionHD2);
    TLapChoice first;
    first.Kind = TLapChoice::TKind::Numbers;
    first.Numbers = {1};
    const TSessionLoad load =
        LoadSessionRuns(model, (dir / "logger.gpx").string(), first, &StartLine());
    ASSERT_EQ(load.Status, TSessionLoadStatus::Added) << load.Message;
    const TLapDtRec& run = model.LapDtRecs[0];
    ASSERT_TRUE(run.StartUtcMs.has_value());
    const double truth = static_cast<double>(static_cast<long double>(*run.StartUtcMs) / 1000 -
                                             ClockError - clip.Utc0);
    const TAutoSync sync = FindSync(run, clip.Files[0].string());
    ASSERT_TRUE(sync.Ok) << sync.Error;
    EXPECT_EQ(sync.How.rfind("clocks + speed match 0.9", 0), 0u) << sync.How;
    EXPECT_NEAR(sync.Offset, truth, 0.020);
    EXPECT_TRUE(sync.Warning.empty());
}

// A curve that matches nowhere keeps the clocks' offset and says so.
TEST(AutoSync, PoorMatchFallsBackOnTheClocks) {
    TSpeedCurve camera, run;
    for (int i = 0; i < 400; ++i) {
        camera.Time.push_back(i * 0.1);
        camera.Speed.push_back(100 + 30 * std::sin(i * 0.05));
        run.Time.push_back(i * 0.1);
        run.Speed.push_back(100 + ((i * 7919) % 13));  // unrelated to the camera's
    }
    const TSpeedMatch m = MatchSpeeds(camera, run, 0);
    EXPECT_LT(m.Correlation, GoodCorrelation);
    // The same curve shifted by a known 1.234 s is found below one step.
    TSpeedCurve shifted = camera;
    for (double& t : shifted.Time) t -= 1.234;
    const TSpeedMatch exact = MatchSpeeds(camera, shifted, 0.5);
    ASSERT_TRUE(exact.Found);
    EXPECT_NEAR(exact.Offset, 1.234, 0.005);
    EXPECT_GT(exact.Correlation, 0.99);
}

}  // namespace
