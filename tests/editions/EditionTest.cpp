#include <gtest/gtest.h>

#include "editions/Edition.h"

TEST(Edition, ThreeEditionsDifferWhereTheyShould) {
    ASSERT_EQ(FindEdition("kestr2aviHD2"), &EditionHD2);
    ASSERT_EQ(FindEdition("kestr2aviHD"), &EditionHD);
    ASSERT_EQ(FindEdition("kestr2avi"), &EditionSD);
    EXPECT_EQ(FindEdition("kestr2avi.exe"), nullptr);

    struct Row {
        const TEdition* e;
        const char* caption;
        const char* ini;
        int w, h, slots, cw, ch, panel, row, right, progress;
        bool maximise, motion;
    };
    const Row rows[] = {
        {&EditionHD2, "Kestrane to AVI HD Ver0.3", "Kestr2AviHD2.ini", 1280, 720, 6, 722, 589, 143,
         115, 568, 561, true, true},
        {&EditionHD, "Kestrane to AVI HD Ver0.1", "Kestr2AviHD.ini", 1280, 720, 4, 722, 589, 107,
         76, 568, 561, true, false},
        {&EditionSD, "Kestrane to AVI Ver0.4", "Kestr2Avi.ini", 720, 480, 4, 730, 596, 107, 76, 576,
         569, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.e->ProgramName);
        EXPECT_EQ(r.e->Caption, r.caption);
        EXPECT_EQ(r.e->ApplicationTitle, "Kestr2Avi");
        EXPECT_EQ(r.e->SettingsFileName, r.ini);
        EXPECT_EQ(r.e->FrameWidth, r.w);
        EXPECT_EQ(r.e->FrameHeight, r.h);
        EXPECT_EQ(r.e->MaxSlots, r.slots);
        EXPECT_EQ(r.e->ClientWidth, r.cw);
        EXPECT_EQ(r.e->ClientHeight, r.ch);
        EXPECT_EQ(r.e->Panel1Height, r.panel);
        EXPECT_EQ(r.e->LowerRowTop, r.row);
        EXPECT_EQ(r.e->RightColumnLeft, r.right);
        EXPECT_EQ(r.e->ProgressRight, r.progress);
        EXPECT_EQ(r.e->HasMaximizeButton, r.maximise);
        EXPECT_EQ(r.e->MotionAnalysis, r.motion);
        // Which edition derives headings, how its reader treats a sample that did not move and
        // whose labels take the slot colours are checked by what they do: the run reader's and
        // the window's slot tests load the same files into each edition.
        // The right-hand controls are anchored to the right edge of the client area.
        EXPECT_EQ(r.e->ClientWidth - r.e->RightColumnLeft, 154);
    }
}
