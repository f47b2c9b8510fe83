#include <gtest/gtest.h>

#include <QLabel>
#include <QToolButton>
#include <filesystem>

#include "FormTestSupport.h"

using namespace formtest;

namespace {
QColor LabelColour(QLabel* l) { return l->palette().color(QPalette::WindowText); }
}  // namespace

TEST(FormSlots, RunsMoveDownWithTheirNamesWhileLabelColoursStay) {
    Window w(EditionHD2);
    w.form.show();
    w.LoadByButton(w.WriteRun("A.dtb", StraightRun(35, 139, 10)));
    w.LoadByButton(w.WriteRun("B.x.dtb", StraightRun(36, 138, 20)));
    w.LoadByButton(w.WriteRun("C.dtb", StraightRun(37, 137, 5)));
    TFormMain& f = w.form;
    ASSERT_EQ(f.Model().LapDtCount, 3);
    EXPECT_EQ(f.Label[1]->text(), "B.x");
    EXPECT_EQ(LabelColour(f.Label[2]), QColor(0, 128, 128));

    f.Model().CurTime.Store(3.5L);
    f.SpeedButtonClr[0]->click();
    EXPECT_EQ(f.Model().LapDtCount, 2);
    EXPECT_EQ(f.Label[0]->text(), "B.x");
    EXPECT_EQ(LabelColour(f.Label[0]), QColor(255, 0, 0));  // slot 0's colour
    EXPECT_EQ(f.Label[1]->text(), "C");
    EXPECT_EQ(LabelColour(f.Label[1]), QColor(0, 0, 255));
    EXPECT_EQ(f.Label[2]->text(), ".");
    EXPECT_FALSE(f.SpeedButtonClr[2]->isVisible());
    EXPECT_TRUE(f.SpeedButtonClr[1]->isVisible());
    EXPECT_EQ(f.Model().CurTime.Load(), 0);
    EXPECT_EQ(f.Model().ViewLat, 36);
    EXPECT_EQ(f.Model().ViewLon, 138);

    // A new run goes behind the remaining ones.
    w.LoadByButton(w.WriteRun("D.dtb", StraightRun(38, 136, 5)));
    EXPECT_EQ(f.Label[2]->text(), "D");
    EXPECT_TRUE(f.SpeedButtonClr[2]->isVisible());

    for (int i = 0; i < 3; ++i) f.SpeedButtonClr[0]->click();
    EXPECT_EQ(f.Model().LapDtCount, 0);
    for (int k = 0; k < f.Model().MaxSlots; ++k) {
        EXPECT_EQ(f.Label[k]->text(), ".");
        EXPECT_FALSE(f.SpeedButtonClr[k]->isVisible());
    }
    EXPECT_EQ(f.Model().ViewLat, 0);
    EXPECT_TRUE(w.dialogs->Errors.isEmpty());
}

TEST(FormSlots, FourSlotEditionsKeepTheWindowsLabelColours) {
    Window w(EditionSD);
    w.LoadByButton(w.WriteRun("A.dtb", StraightRun(35, 139, 10)));
    w.LoadByButton(w.WriteRun("B.dtb", StraightRun(35, 139, 10)));
    w.form.SpeedButtonClr[0]->click();
    EXPECT_EQ(w.form.Label[0]->text(), "B");
    EXPECT_EQ(LabelColour(w.form.Label[0]), QColor(255, 0, 0));
    EXPECT_EQ(LabelColour(w.form.Label[3]), QColor(128, 128, 0));
}

TEST(FormSlots, FullSlotsOpenNoDialogAndRefusedFilesAddNothing) {
    Window w(EditionHD);
    const auto run = w.WriteRun("lap01.dtb", StraightRun(35, 139, 10));
    for (int i = 0; i < 4; ++i) w.LoadByButton(run);
    ASSERT_EQ(w.form.Model().LapDtCount, 4);
    EXPECT_EQ(w.dialogs->Asked, 4);
    w.form.SpeedButtonLoadClick();
    EXPECT_EQ(w.dialogs->Asked, 4);  // the dialog did not open

    Window v(EditionHD);
    testsupport::WriteFile(v.dir / "odd.dtb", std::string(100, 'x'));
    v.LoadByButton(v.dir / "odd.dtb");
    v.LoadByButton(v.dir / "missing.dtb");
    v.form.SpeedButtonLoadClick();  // cancelled
    EXPECT_EQ(v.form.Model().LapDtCount, 0);
    EXPECT_TRUE(v.dialogs->Errors.isEmpty());  // refused silently
}

TEST(FormSlots, AFileTooLargeToHoldIsRefusedWithAMessage) {
    Window w(EditionHD2);
    const auto path = w.dir / "huge.dtb";
    testsupport::WriteFile(path, "");
    std::filesystem::resize_file(path, std::uintmax_t(128) * 1'000'000'000);  // sparse
    w.LoadByButton(path);
    EXPECT_EQ(w.form.Model().LapDtCount, 0);
    ASSERT_EQ(w.dialogs->Errors.size(), 1);
    EXPECT_TRUE(w.dialogs->Errors[0].contains("huge.dtb")) << w.dialogs->Errors[0].toStdString();
    EXPECT_EQ(w.form.Label[0]->text(), ".");
}
