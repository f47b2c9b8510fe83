#include <gtest/gtest.h>

#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <cmath>
#include <memory>

#include "export/ExportClock.h"
#include "export/ExportRun.h"
#include "rundata/DtbFormat.h"
#include "rundata/RunLoader.h"
#include "support/TestSupport.h"

using testsupport::FfprobeFrames;
using testsupport::RunCommand;
using testsupport::TempDir;

namespace {
// A run of two samples `duration` seconds apart.
std::string WriteShortRun(const TempDir& dir, const std::string& name, long double duration) {
    std::vector<TLapDtSample> s(2);
    for (int i = 0; i < 2; ++i) {
        s[i].ElapsedSec = i * duration;
        s[i].ElapsedDays = static_cast<double>(i * duration / 86400);
        s[i].Lat = 35 + i * 0.0001L;
        s[i].Lon = 139;
        s[i].Speed = 40 + 20 * i;
        s[i].Heading = 180;
        s[i].SatCount = 8;
    }
    const std::string path = (dir / name).string();
    WriteDtbFile(path, s);
    return path;
}

// Runs an export to the end on this thread's event loop; returns the CurTime of every frame.
std::vector<long double> Export(TExportRun& run, TModel& model, const std::string& file) {
    std::vector<long double> times;
    QObject::connect(&run, &TExportRun::FrameMade,
                     [&](int) { times.push_back(model.CurTime.Load()); });
    QEventLoop loop;
    QObject::connect(&run, &TExportRun::Finished, &loop, &QEventLoop::quit);
    run.Start(file, 10000);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    return times;
}
}  // namespace

TEST(ExportRun, FramesFollowTheClockRule) {
    struct Case {
        long double endTime, speed;
        std::vector<long double> times;
    };
    const Case cases[] = {
        {0.2L, 1, {0, 0.066L, 0.132L, 0.198L, 0.2L}},
        {1, 8, {0, 0.528L, 1}},
        {0, 1, {0}},
        {0.2L, 0.5L, {0, 0.033L, 0.066L, 0.099L, 0.132L, 0.165L, 0.198L, 0.2L}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(double(c.endTime) * 100 + double(c.speed));
        const auto times = ClockFrameTimes(c.endTime, c.speed);
        ASSERT_EQ(times.size(), c.times.size());
        for (std::size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR(double(times[i]), double(c.times[i]), 1e-12);
        EXPECT_EQ(times.back(), c.endTime);  // the last frame is at exactly EndTime

        // A real export through the clock thread makes exactly these frames.
        TempDir dir;
        TModel model(EditionSD);
        ASSERT_EQ(LoadDtb(model, WriteShortRun(dir, "a.dtb", c.endTime)).Status,
                  TLoadStatus::Added);
        ASSERT_EQ(model.EndTime, c.endTime);
        model.PlaySpeed = c.speed;
        TAviWriter writer;
        writer.SetWidth(720);
        writer.SetHeight(480);
        TExportRun run(model, writer);
        const std::string file = (dir / "out.avi").string();
        EXPECT_EQ(Export(run, model, file), times);
        EXPECT_TRUE(run.Error().empty()) << run.Error();
        EXPECT_FALSE(run.Running());
        EXPECT_EQ(model.CurTime.Load(), c.endTime);
        EXPECT_EQ(FfprobeFrames(file), int(times.size()));
    }
}

TEST(ExportRun, FileNamesQualityAndProgressText) {
    EXPECT_EQ(TExportRun::AviFileName("/v/clip.mov"), "/v/clip.avi");
    EXPECT_EQ(TExportRun::AviFileName("/v/clip"), "/v/clip.avi");
    EXPECT_EQ(TExportRun::AviFileName("/v/clip.AVI"), "/v/clip.avi");
    EXPECT_EQ(TExportRun::AviFileName("/v.d/clip.x.avi"), "/v.d/clip.x.avi");
    const std::pair<int, int> quality[] = {{-1, 10000}, {0, 10000}, {1, 9000}, {2, 8000},
                                           {3, 6000},   {4, 4000},  {5, 10000}};
    for (auto [index, q] : quality) EXPECT_EQ(TExportRun::QualityForIndex(index), q);
    EXPECT_EQ(ProgressText(0, 83.457L), "0%");
    EXPECT_EQ(ProgressText(41.7285L, 83.457L), "50%");
    EXPECT_EQ(ProgressText(83.457L, 83.457L), "100%");
    EXPECT_EQ(ProgressText(0, 0), "100%");
}

// Destroying a run while its clock still runs ends the clock and removes the video cut short
// (an earlier video of the name stays), even when the clock's queued end arrives while the run
// waits for it (the clock is held back at its end here so that it does), and tells nobody.
TEST(ExportRun, DestroyedMidRunEndsTheClockAndLeavesTheEarlierFile) {
    for (const bool media : {false, true}) {
        SCOPED_TRACE(media ? "MP4" : "AVI");
        TempDir dir;
        TModel model(EditionSD);
        ASSERT_EQ(LoadDtb(model, WriteShortRun(dir, "a.dtb", 30)).Status, TLoadStatus::Added);
        TAviWriter writer;
        const std::string file = (dir / (media ? "out.mp4" : "out.avi")).string();
        testsupport::WriteFile(file, "an earlier video");
        auto run = std::make_unique<TExportRun>(model, writer);
        bool finishedHeard = false;
        QObject::connect(run.get(), &TExportRun::Finished, [&] { finishedHeard = true; });
        QEventLoop loop;
        QObject::connect(run.get(), &TExportRun::FrameMade, [&](int n) {
            if (n == 3)
                QTimer::singleShot(0, &loop, [&] {
                    run.reset();
                    loop.quit();
                });
        });
        if (media)
            run->StartMedia(file, {TMediaCodec::H264, 0, 0, {25, 1}, 10000});
        else
            run->Start(file, 10000);
        QObject::connect(
            run->ClockThread(), &QThread::finished, run->ClockThread(),
            [] { QThread::msleep(200); }, Qt::DirectConnection);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        ASSERT_EQ(run, nullptr);
        EXPECT_FALSE(finishedHeard);
        EXPECT_EQ(testsupport::ReadFile(file), "an earlier video");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                                std::filesystem::directory_iterator()),
                  2);  // the run and the earlier video: no temporary file
    }
}

// Files of part names that are not this program's parts stay, whether the video goes to its end
// or is stopped early (its file then holds the frames made), and are named. A cancelled run
// removes what it wrote and leaves the earlier video.
TEST(ExportRun, FilesOfPartNamesThatAreNoPartsStayAndACancelLeavesTheEarlierVideo) {
    enum class End { Complete, Stopped, Cancelled };
    for (const End end : {End::Complete, End::Stopped, End::Cancelled}) {
        SCOPED_TRACE(static_cast<int>(end));
        TempDir dir;
        TModel model(EditionSD);
        // 0.4 s: 8 frames of 1,036,800 bytes, 3 to a part of 2,500,000 bytes: three parts.
        ASSERT_EQ(LoadDtb(model, WriteShortRun(dir, "a.dtb", 0.4L)).Status, TLoadStatus::Added);
        for (const char* name : {"clip.avi", "clip-4.avi", "clip-9.avi", "clip-x.avi"})
            testsupport::WriteFile(dir / name, "an earlier video");
        TAviWriter writer(2'500'000);
        TExportRun run(model, writer);
        QObject::connect(&run, &TExportRun::FrameMade, [&](int n) {
            if (n == 4 && end == End::Stopped) run.RequestStop();
            if (n == 4 && end == End::Cancelled) run.Cancel();
        });
        const std::string file = (dir / "clip.avi").string();
        Export(run, model, file);
        EXPECT_TRUE(run.Error().empty()) << run.Error();
        const auto files = run.Files();
        ASSERT_EQ(files.size(), end == End::Complete ? 3u : end == End::Stopped ? 2u : 0u);
        for (const std::string& f : files) EXPECT_GT(FfprobeFrames(f), 0) << f;
        for (const char* name : {"clip-4.avi", "clip-9.avi", "clip-x.avi"})
            EXPECT_EQ(testsupport::ReadFile(dir / name), "an earlier video") << name;
        if (end == End::Cancelled) {
            EXPECT_EQ(testsupport::ReadFile(file), "an earlier video");
            EXPECT_TRUE(run.KeptFiles().empty());
        } else {
            EXPECT_EQ(run.KeptFiles(), (std::vector<std::string>{(dir / "clip-4.avi").string(),
                                                                 (dir / "clip-9.avi").string()}));
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                                std::filesystem::directory_iterator()),
                  5 + static_cast<int>(files.size() > 1 ? files.size() - 1 : 0));
    }
}

TEST(ExportRun, AFailedBeginLeavesNothingRunning) {
    TempDir dir;
    TModel model(EditionSD);
    ASSERT_EQ(LoadDtb(model, WriteShortRun(dir, "a.dtb", 1)).Status, TLoadStatus::Added);
    TAviWriter writer;
    writer.SetWidth(720);
    writer.SetHeight(480);
    TExportRun run(model, writer);
    EXPECT_THROW(run.Start((dir / "no-folder" / "x.avi").string(), 10000), TAviWriterError);
    EXPECT_FALSE(run.Running());
    EXPECT_FALSE(std::filesystem::exists(dir / "no-folder"));
}
