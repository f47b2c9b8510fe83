/*
 * Checks how the main window's run slots behave as runs are loaded through the scripted load
 * button and cleared with each slot's clear button. Clearing a slot moves the later runs and their
 * names down while each slot keeps its own label colour, and an empty slot shows "." with its
 * clear button hidden. Files that cannot be held are refused without using a slot: silently for a
 * bad or missing file, with a message for one too large. A last test checks, for every edition,
 * the values a first run meets.
 */
#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QToolButton>
#include <filesystem>

#include "FormTestSupport.h"

using namespace formtest;

namespace {
// The colour a slot shows is read from the label palette's text role.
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
    // Clearing slot 0 moves B.x into slot 0, and the view recentres on B.x's first sample (36,
    // 138).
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

    // Each click empties slot 0 and shifts the rest down, so three clicks remove the three
    // remaining runs.
    for (int i = 0; i < 3; ++i) f.SpeedButtonClr[0]->click();
    EXPECT_EQ(f.Model().LapDtCount, 0);
    for (int k = 0; k < f.Model().MaxSlots; ++k) {
        EXPECT_EQ(f.Label[k]->text(), ".");
        EXPECT_FALSE(f.SpeedButtonClr[k]->isVisible());
    }
    // With no run left the view latitude falls back to 0.
    EXPECT_EQ(f.Model().ViewLat, 0);
    EXPECT_TRUE(w.dialogs->Errors.isEmpty());
}

// An edition with four slots, so Label[3] exists and keeps its own colour.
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
    // One file loaded four times fills all four slots; Asked counts the four dialogs opened.
    for (int i = 0; i < 4; ++i) w.LoadByButton(run);
    ASSERT_EQ(w.form.Model().LapDtCount, 4);
    EXPECT_EQ(w.dialogs->Asked, 4);
    w.form.SpeedButtonLoadClick();
    EXPECT_EQ(w.dialogs->Asked, 4);  // the dialog did not open

    Window v(EditionHD);
    // One hundred 'x' bytes are not a valid run file; the missing file and the cancel (no answers
    // left) also add nothing.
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
    // A sparse 128 GB file takes no disk space but is still refused with a message naming it.
    std::filesystem::resize_file(path, std::uintmax_t(128) * 1'000'000'000);  // sparse
    w.LoadByButton(path);
    EXPECT_EQ(w.form.Model().LapDtCount, 0);
    ASSERT_EQ(w.dialogs->Errors.size(), 1);
    EXPECT_TRUE(w.dialogs->Errors[0].contains("huge.dtb")) << w.dialogs->Errors[0].toStdString();
    EXPECT_EQ(w.form.Label[0]->text(), ".");
}

// What the window's start values lead to: the first run alone sets the speed range and the
// video's length, the moment is its start, the view is centred on it at one pixel per metre, the
// playback factor is x1 and slowing stretches are shown.
TEST(FormSlots, TheFirstRunMeetsNeutralStartValues) {
    for (const TEdition* e : AllEditions) {
        SCOPED_TRACE(e->ProgramName);
        Window w(*e);
        TFormMain& f = w.form;
        EXPECT_TRUE(f.SpeedButtonx1->isChecked());
        EXPECT_EQ(f.PanelViewRdu->frameStyle(), QFrame::Panel | QFrame::Sunken);
        w.LoadByButton(w.WriteRun("a.dtb", StraightRun(35, 139, 10)));
        ASSERT_EQ(f.Model().LapDtCount, 1);
        const TLapDtRec& run = f.Model().LapDtRecs[0];
        // StraightRun raises the speed by 1 per sample, so the range is never empty.
        EXPECT_LT(run.MinSpeed, run.MaxSpeed);
        EXPECT_EQ(f.Model().SpeedMin, run.MinSpeed);
        EXPECT_EQ(f.Model().SpeedMax, run.MaxSpeed);
        // Ten samples one second apart end at ElapsedSec 9.
        EXPECT_NEAR(static_cast<double>(f.Model().EndTime), 9, 1e-6);
        EXPECT_EQ(f.Model().CurTime.Load(), 0);
        EXPECT_EQ(f.Model().ViewLat, run.Samples[0].Lat);
        EXPECT_EQ(f.Model().ViewLon, run.Samples[0].Lon);
        EXPECT_EQ(f.Model().ViewScale, 1.0L);
        EXPECT_EQ(f.Model().PlaySpeed, 1.0L);
        EXPECT_TRUE(f.Model().DecelDisplay);
    }
}
