// "編集" → undo: a removed run comes back into its slot with its lap and its slot's colour.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include "FormTestSupport.h"
#include "app/MainWindowEdit.h"

using namespace formtest;

TEST(FormEdit, UndoBringsARemovedRunBackIntoItsSlot) {
    Window w(EditionHD2);
    TFormMain& f = w.form;
    TEditController& edit = *f.Edit;
    EXPECT_EQ(edit.ActionUndo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_TRUE(f.MenuBar->actions().contains(edit.MenuEdit->menuAction()));
    EXPECT_FALSE(edit.ActionUndo->isEnabled());  // nothing removed yet

    for (int i = 0; i < 3; ++i)
        w.LoadByButton(w.WriteRun("run" + std::to_string(i) + ".dtb",
                                  StraightRun(35 + i * 0.01L, 139, 5 + i, 40 + 10 * i)));
    ASSERT_EQ(f.Model().LapDtCount, 3);
    // Copies are taken before the removal so that the checks after undo compare against the run as
    // it first was.
    const TLapDtRec middle = f.Model().LapDtRecs[1];
    const QPalette colour = f.Label[1]->palette();

    // Removing slot 1 moves run2 down into slot 1, as the next lines show.
    f.SpeedButtonClr[1]->click();
    ASSERT_EQ(f.Model().LapDtCount, 2);
    EXPECT_EQ(f.Label[1]->text(), QStringLiteral("run2"));
    ASSERT_TRUE(edit.ActionUndo->isEnabled());

    // Undo puts run1 back at index 1 and moves run2 back to slot 2. Only one removal was stacked,
    // so undo is disabled afterwards.
    edit.ActionUndo->trigger();
    ASSERT_EQ(f.Model().LapDtCount, 3);
    const TLapDtRec& back = f.Model().LapDtRecs[1];
    EXPECT_EQ(back.Name, middle.Name);
    ASSERT_EQ(back.Samples.size(), middle.Samples.size());
    EXPECT_EQ(back.Samples.back().Speed, middle.Samples.back().Speed);
    EXPECT_EQ(f.Model().Slots[1].LapIndex, 1);
    EXPECT_TRUE(f.Model().Slots[2].Active);
    EXPECT_EQ(f.Label[1]->text(), QStringLiteral("run1"));
    EXPECT_EQ(f.Label[2]->text(), QStringLiteral("run2"));
    EXPECT_EQ(f.Label[1]->palette().color(QPalette::WindowText),
              colour.color(QPalette::WindowText));
    EXPECT_TRUE(f.SpeedButtonClr[2]->isVisibleTo(&f));
    EXPECT_EQ(f.Model().SpeedMax, 40 + 10 * 2 + 6);  // the bounds include every run again
    EXPECT_FALSE(edit.ActionUndo->isEnabled());

    // Two removals come back latest first, each to its own slot.
    f.RemoveSlotClick(0);
    f.RemoveSlotClick(1);  // run2, now in slot 1
    ASSERT_EQ(f.Model().LapDtCount, 1);
    // The first undo brings back run2 and the second run0. The third finds nothing left and
    // returns false.
    EXPECT_TRUE(edit.UndoClick());
    EXPECT_TRUE(edit.UndoClick());
    EXPECT_FALSE(edit.UndoClick());
    ASSERT_EQ(f.Model().LapDtCount, 3);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(f.Model().LapDtRecs[k].Name, "run" + std::to_string(k));
}

// After a removal, a new run fills the freed slot, so every slot is full again. Undo then stays
// off and cannot bring r0 back.
TEST(FormEdit, NoUndoIntoFullSlots) {
    Window w(EditionSD);
    TFormMain& f = w.form;
    const int max = f.Model().MaxSlots;
    for (int i = 0; i < max; ++i)
        w.LoadByButton(w.WriteRun("r" + std::to_string(i) + ".dtb", StraightRun(35, 139, 5)));
    f.RemoveSlotClick(0);
    w.LoadByButton(w.WriteRun("new.dtb", StraightRun(35, 139, 5)));
    ASSERT_EQ(f.Model().LapDtCount, max);
    EXPECT_FALSE(f.Edit->ActionUndo->isEnabled());
    EXPECT_FALSE(f.Edit->UndoClick());
    // The new run lands in the last slot because the other runs moved down one place.
    EXPECT_EQ(f.Model().LapDtRecs[max - 1].Name, "new");
    f.RemoveSlotClick(max - 1);
    // Undo brings back "new", the latest removal, into its last slot, not the older r0.
    EXPECT_TRUE(f.Edit->UndoClick());  // the latest removal first
    EXPECT_EQ(f.Model().LapDtRecs[max - 1].Name, "new");
}
