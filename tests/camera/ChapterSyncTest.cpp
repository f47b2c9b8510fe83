#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "camera/AutoSync.h"
#include "camera/CameraGps.h"
#include "composite/CameraReader.h"
#include "editions/Edition.h"
#include "sessions/SessionRuns.h"
#include "support/CameraClips.h"
#include "support/GpsClips.h"
#include "support/TestSupport.h"

// A run cut from the GPS of a recording in chapters, its fix first got in the second chapter:
// onto the first chapter (the whole recording) its sync lands on the picture of its first fix
// within one picture at 60 fps, across the join.
TEST(ChapterSync, CameraGpsSyncLandsOnItsPictureAcrossTheJoin) {
    testsupport::TempDir dir;
    constexpr double FixFrom = 2.2;  // camera time of the first fix, in the second chapter
    double firstFix = std::numeric_limits<double>::infinity();
    gpsclip::TGpsClipRecipe recipe;
    recipe.Seconds = 4;
    recipe.ChapterSeconds = 1.5;
    recipe.Numbered = true;
    recipe.Kind = gpmfwriter::TKind::Gps9;  // a fix for each sample
    recipe.FixAt = [&](double t) {
        gpmfwriter::TFix fix = gpsclip::DrivingEast(t);
        fix.Fix = t < FixFrom ? 0 : 3;
        if (fix.Fix != 0) firstFix = std::min(firstFix, t);
        return fix;
    };
    const auto files = gpsclip::MakeGpsClip(dir / "GX010011.MP4", recipe);
    ASSERT_EQ(files.size(), 3u);
    ASSERT_GT(firstFix, 1.5);  // in the second chapter
    ASSERT_LT(firstFix, 3.0);

    TSessionLaps laps;
    std::string error;
    ASSERT_TRUE(
        ReadSessionLaps(files[0].string(), nullptr, nullptr, laps, error, &ReadSessionOrCameraFile))
        << error;
    TLapDtRec run;  // the whole session: the recording has no lap line
    ASSERT_EQ(MakeLapRun(laps, -1, EditionHD2, run).Status, TLoadStatus::Added) << laps.Report;
    const TAutoSync sync = FindSync(run, files[0].string());
    ASSERT_TRUE(sync.Ok) << sync.Error;
    EXPECT_EQ(sync.How, "camera GPS");

    std::vector<std::string> chapters;
    ASSERT_TRUE(FindChapters(files[0].string(), chapters, error)) << error;
    ASSERT_EQ(chapters.size(), 3u);
    TCameraReader reader;
    ASSERT_TRUE(reader.Open(chapters, error)) << error;
    const auto picture = reader.PictureAt(sync.Offset, error);
    ASSERT_TRUE(picture.has_value()) << error;
    const int number =
        cliptest::PictureNumber(PictureImage(*picture->Picture, reader.Info().ColorSpace));
    EXPECT_LT(std::abs(number - firstFix * 60), 1.0) << number << " at " << sync.Offset;
}
