#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QSettings>

#include "../app/FormTestSupport.h"
#include "rundata/StatesAtTime.h"
#include "support/TestSupport.h"

using testsupport::ProgramPath;
using testsupport::RunCommand;

namespace {

// The straight run of the window tests with its times stretched: at `stretch` 1.25 it is as far
// at 10 s as the first run at 8 s (a gap of +2 s), at 0.8 as far as the first run at 12.5 s.
std::vector<TLapDtSample> Stretched(long double stretch) {
    std::vector<TLapDtSample> samples = formtest::StraightRun(35, 139, 30);
    for (TLapDtSample& s : samples) {
        s.ElapsedSec *= stretch;
        s.ElapsedDays = static_cast<double>(s.ElapsedSec / 86400);
    }
    return samples;
}

QImage Png(const std::filesystem::path& file) {
    return QImage(formtest::Q(file)).convertToFormat(QImage::Format_RGB32);
}

}  // namespace

// --delta on writes the signed gaps after the lap lines of the second and third run, exactly as
// the window shows them; --delta off writes the frame of a command line without the option.
TEST(LapDeltaFrame, SnapshotWithAndWithoutTheGaps) {
    testsupport::TempDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       formtest::Q(settings / "settings"));
    formtest::Window w(EditionHD2);
    const auto a = w.WriteRun("a.dtb", Stretched(1));
    const auto b = w.WriteRun("b.dtb", Stretched(1.25L));
    const auto c = w.WriteRun("c.dtb", Stretched(0.8L));
    auto frame = [&](const std::string& name, std::vector<std::string> options) {
        const auto png = w.dir / name;
        std::vector<std::string> args{"--frame", png.string(), "--time", "10"};
        args.insert(args.end(), options.begin(), options.end());
        for (const auto& run : {a, b, c}) args.push_back(run.string());
        const auto r = RunCommand(ProgramPath("kestr2aviHD2"), args);
        EXPECT_EQ(r.ExitCode, 0) << r.Errors;
        return Png(png);
    };
    const QImage plain = frame("plain.png", {});
    const QImage off = frame("off.png", {"--delta", "off"});
    const QImage on = frame("on.png", {"--delta", "on"});
    ASSERT_FALSE(plain.isNull());
    EXPECT_TRUE(off == plain);
    EXPECT_FALSE(on == plain);

    // Only the bands of the second and third lap lines changed, right of where the lines end.
    const int lineHeight = 19;
    QRect changed;
    for (int y = 0; y < on.height(); ++y)
        for (int x = 0; x < on.width(); ++x)
            if (on.pixel(x, y) != plain.pixel(x, y)) changed |= QRect(x, y, 1, 1);
    EXPECT_GE(changed.top(), 4 + 1 * (lineHeight + 2));
    EXPECT_LE(changed.bottom(), 4 + 2 * (lineHeight + 2) + lineHeight - 1);
    EXPECT_GT(changed.left(), 4 + 100);  // the lap lines themselves are as they were
    EXPECT_LT(changed.right(), on.width() / 2);

    // The window, switched on from its menu, shows the same frame at the same moment.
    TFormMain& f = w.form;
    for (const auto& run : {a, b, c}) w.LoadByButton(run);
    f.Player->ActionLapDelta->trigger();
    EXPECT_TRUE(f.Model().LapDeltaDisplay);
    f.Model().CurTime.Store(10);
    BringStatesToTime(f.Model(), 10);
    EXPECT_NEAR(static_cast<double>(SlotLapDelta(f.Model(), 1, 10)), 2, 1e-9);
    EXPECT_NEAR(static_cast<double>(SlotLapDelta(f.Model(), 2, 10)), -2.5, 1e-9);
    const QImage view = f.PaintBoxView->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(view == on);
}

TEST(LapDeltaFrame, UsageOfTheOption) {
    const auto bad = RunCommand(ProgramPath("kestr2aviHD"), {"--delta", "maybe", "a.dtb"});
    EXPECT_EQ(bad.ExitCode, 2);
    EXPECT_NE(bad.Errors.find("--delta must be on or off"), std::string::npos) << bad.Errors;
    const auto help = RunCommand(ProgramPath("kestr2avi"), {"--help"});
    EXPECT_NE(help.Output.find("--delta on|off"), std::string::npos) << help.Output;
}
