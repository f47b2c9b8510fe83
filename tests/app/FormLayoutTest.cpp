/*
 * Checks the main window as built for each edition: every control's place, hint, caption and
 * visibility; the file dialogs' filters and start folders; the view font; the empty model; growing
 * and shrinking; and the wrapping of long session summaries. Each window gets a fresh temporary
 * folder, and its second folder argument acts as the documents folder that the open and save
 * folders derive from. Modal dialogs are tested for real: a timer finds the active modal widget
 * while the dialog's own event loop runs, reads it, then rejects it, so the call under test
 * returns as if cancelled. Expected texts are the window's Japanese defaults.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include "app/LapListDialog.h"
#include "app/MainWindow.h"
#include "app/StatusBar.h"
#include "support/TestSupport.h"

namespace {
// Converts through the path's narrow string, so the expected folders below are spelled the same
// way the window builds them.
QString Q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// One expected control: its geometry relative to its parent widget, its exact tool tip (empty
// string when it must have none) and whether it shows once the window is shown.
struct Place {
    const char* name;
    int left, top, width, height;  // width/height 0: not checked
    const char* hint;
    bool visible;
};
}  // namespace

TEST(FormLayout, EveryControlAtItsPlaceInEachEdition) {
    for (const TEdition* e : AllEditions) {
        SCOPED_TRACE(e->ProgramName);
        testsupport::TempDir dir;
        // Both folders are the temp folder, so the data and course folders land under dir/Kestrane
        // and the AVI folder is dir itself, as checked at the end of the loop.
        TFormMain form(*e, nullptr, {Q(dir.Path()), Q(dir.Path())});
        form.show();
        // The lower button row and the right column move with the edition; every other coordinate
        // in the table is fixed.
        const int row = e->LowerRowTop;
        const int right = e->RightColumnLeft;
        const Place places[] = {
            {"Panel1", 0, 0, e->ClientWidth, e->Panel1Height, "", true},
            {"SpeedButtonLoad", 6, 6, 23, 23, "走行データ読込", true},
            {"SpeedButtonZin", 4, row, 25, 25, "ズームイン", true},
            {"SpeedButtonZout", 30, row, 25, 25, "ズームアウト", true},
            {"PanelViewRdu", 72, row, 25, 25, "", true},
            {"Image1", 112, row + 4, 16, 16, "", true},
            {"SpeedButtonLdPth", 134, row, 25, 25, "コース図読込", true},
            {"SpeedButtonE", 162, row, 25, 25, "コース図調整・右へ", true},
            {"SpeedButtonW", 192, row, 25, 25, "コース図調整・左へ", true},
            {"SpeedButtonS", 222, row, 25, 25, "コース図調整・下へ", true},
            {"SpeedButtonN", 252, row, 25, 25, "コース図調整・上へ", true},
            {"SpeedButtonx05", 290, row, 25, 25, "再生速度", true},
            {"SpeedButtonx1", 316, row, 25, 25, "再生速度", true},
            {"SpeedButtonx2", 342, row, 25, 25, "再生速度", true},
            {"SpeedButtonx4", 368, row, 25, 25, "再生速度", true},
            {"SpeedButtonx8", 394, row, 25, 25, "再生速度", true},
            {"ComboBox3", 400, 48, 81, 22, "圧縮の品質", false},
            {"ComboBox1", right, 8, 145, 21, "圧縮プログラムの選択", true},
            {"ButtonSetup", right, 38, 145, 25, "圧縮の設定", true},
            {"ButtonGo", right, 70, 145, 25, "AVI ファイルに書き出す", true},
            {"ScrollBox1", 0, e->Panel1Height, e->ClientWidth, e->ClientHeight - e->Panel1Height,
             "", true},
            {"Panel2", 3, 3, e->FrameWidth + 2, e->FrameHeight + 2, "", true},
            {"PaintBoxView", 1, 1, e->FrameWidth, e->FrameHeight, "", true},
        };
        for (const Place& p : places) {
            SCOPED_TRACE(p.name);
            // An ASSERT failure here leaves the whole test, not just this edition, so later
            // editions go unchecked after a missing control.
            auto* w = form.findChild<QWidget*>(p.name);
            ASSERT_NE(w, nullptr);
            // Geometry is parent-relative: Panel2 is 3,3 inside the scroll box's content and is
            // FrameWidth+2 wide, leaving a one-pixel border on each side around PaintBoxView at
            // 1,1.
            EXPECT_EQ(w->geometry(), QRect(p.left, p.top, p.width, p.height));
            EXPECT_EQ(w->toolTip(), QString::fromUtf8(p.hint));
            EXPECT_EQ(w->isVisible(), p.visible);
        }
        EXPECT_EQ(form.findChild<QLabel*>("Image2")->toolTip(), "減速区間表示／非表示");
        // Up to six slot rows; an edition with fewer slots must not create the extra clear buttons
        // and labels at all. Rows are 18 pixels apart, e.g. k=3 puts the clear button at y=44 and
        // its label at y=40.
        for (int k = 1; k <= 6; ++k) {
            SCOPED_TRACE(k);
            auto* clr = form.findChild<QToolButton*>(QString("SpeedButtonClr%1").arg(k));
            auto* label = form.findChild<QLabel*>(QString("Label%1").arg(k));
            if (k > e->MaxSlots) {
                EXPECT_EQ(clr, nullptr);
                EXPECT_EQ(label, nullptr);
                continue;
            }
            ASSERT_NE(clr, nullptr);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(clr->geometry(), QRect(38, 8 + 18 * (k - 1), 9, 9));
            // Clear buttons stay hidden while no run fills their slot.
            EXPECT_FALSE(clr->isVisible());
            EXPECT_EQ(clr->toolTip(), "削除");
            EXPECT_EQ(label->pos(), QPoint(54, 4 + 18 * (k - 1)));
            EXPECT_EQ(label->text(), ".");
        }
        // The speed captions use the fullwidth letter ｘ, not ASCII x.
        const char* captions[][2] = {{"SpeedButtonx05", "/2"}, {"SpeedButtonx1", "ｘ1"},
                                     {"SpeedButtonx2", "ｘ2"}, {"SpeedButtonx4", "ｘ4"},
                                     {"SpeedButtonx8", "ｘ8"}, {"ButtonSetup", "設定"},
                                     {"ButtonGo", "AVI出力"}};
        for (auto& c : captions)
            EXPECT_EQ(form.findChild<QAbstractButton*>(c[0])->text(), QString::fromUtf8(c[1]));
        EXPECT_TRUE(form.SpeedButtonx1->isChecked());
        EXPECT_EQ(form.LabelProgress->text(), ".");
        // QRect::right() is left+width-1, hence the +1 to compare with the edition's right edge.
        EXPECT_EQ(form.LabelProgress->geometry().right() + 1, e->ProgressRight);
        EXPECT_EQ(form.LabelProgress->y(), 75);
        EXPECT_TRUE(form.LabelProgress->font().bold());
        EXPECT_EQ(form.ComboBox3->count(), 5);
        EXPECT_EQ(form.ComboBox3->currentIndex(), 0);
        EXPECT_EQ(form.ComboBox3->itemText(4), "最低画質");

        // Lets the pending show, layout and scroll events run so visibleRegion reflects the
        // scrolled-to position.
        QApplication::processEvents();
        // The view opens on the frame's centre, where slot 0's marker is drawn.
        const QRect seen = form.PaintBoxView->visibleRegion().boundingRect();
        // The visible part must contain the frame's centre and be centred on it within 4 pixels in
        // each direction.
        EXPECT_TRUE(seen.contains(QPoint(e->FrameWidth / 2, e->FrameHeight / 2))) << seen.x();
        EXPECT_LE(std::abs(seen.center().x() - e->FrameWidth / 2), 4) << seen.x();
        EXPECT_LE(std::abs(seen.center().y() - e->FrameHeight / 2), 4) << seen.y();
        EXPECT_EQ(form.windowTitle().toStdString(), e->Caption);
        EXPECT_EQ(form.Client->size(), QSize(e->ClientWidth, e->ClientHeight));
        // The menu bar above the client area, the status bar below it, the window no wider.
        EXPECT_EQ(form.Client->geometry().top(), form.MenuBar->geometry().bottom() + 1);
        EXPECT_EQ(form.StatusBar->geometry().top(), form.Client->geometry().bottom() + 1);
        EXPECT_EQ(form.width(), e->ClientWidth);
        // A minimum size equal to the first size keeps the window resizable only upward.
        EXPECT_EQ(form.minimumSize(), form.size());  // resizable, never below its first size
        EXPECT_EQ(bool(form.windowFlags() & Qt::WindowMaximizeButtonHint), e->HasMaximizeButton);
        EXPECT_EQ(form.font().pixelSize(), 15);
        EXPECT_EQ(form.OpenDtbFolder, Q(dir.Path()) + "/Kestrane/Data/");
        EXPECT_EQ(form.OpenPthFolder, Q(dir.Path()) + "/Kestrane/Circuit/");
        EXPECT_EQ(form.SaveAviFolder, Q(dir.Path()));
    }
}

TEST(FormLayout, FileDialogsOfferTheWindowsFilters) {
    using TOpen = std::optional<QString> (TDialogs::*)(QWidget*, const QString&);
    const struct {
        TOpen open;
        QString filter;
    } rows[] = {
        {&TDialogs::OpenDtb, "走行データ (*.dtb)"},
        {&TDialogs::OpenPth, "コース図 (*.pth)"},
        {&TDialogs::SaveAvi, "AVIファイル (*.avi)"},
    };
    testsupport::TempDir dir;
    TDialogs dialogs;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.filter.toStdString());
        // The real dialog: its filters are read and it is cancelled as soon as it shows.
        QStringList offered;
        // A repeating timer rather than a single shot keeps looking until the dialog is actually
        // up; it stops when poll goes out of scope at the end of each row.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                offered = d->nameFilters();
                d->reject();
            }
        });
        poll.start(10);
        // Rejected by the timer, so the call must return no path.
        EXPECT_FALSE((dialogs.*row.open)(nullptr, Q(dir.Path())));
        EXPECT_EQ(offered, QStringList{row.filter});
    }
}

TEST(FormLayout, ViewFont) {
    testsupport::TempDir dir;
    TFormMain form(EditionSD, nullptr, {Q(dir.Path()), Q(dir.Path())});
    // The Japanese face resolves to an installed proportional gothic, never a box-drawing fallback.
    const QString family = QFontInfo(form.font()).family();
    EXPECT_TRUE(family.contains("Gothic", Qt::CaseInsensitive) || family.contains("ゴシック"))
        << family.toStdString();
}

// The documents folder and the data folders below it may not exist. The dialogs then start in
// the nearest folder above that does, with no file name: never one level up with the missing
// folder's name typed in as the name to save under.
TEST(FormLayout, FileDialogsStartInTheNearestFolderThatExists) {
    testsupport::TempDir dir;
    const QString root = Q(dir.Path());
    TFormMain form(EditionHD2, nullptr, {root, root + "/Documents"});
    // ASSERT inside the lambda returns only from the lambda, so a missing name field skips just
    // the name check for that dialog.
    const auto startsIn = [](QFileDialog& d, const QString& folder) {
        EXPECT_EQ(d.directory().absolutePath(), folder);
        const auto* name = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), QString());
    };
    // Nothing under Documents exists yet, so both the AVI folder (Documents) and the data folder
    // (Documents/Kestrane/Data/) fall back to root.
    startsIn(*MakeSaveAviDialog(nullptr, form.SaveAviFolder), root);
    startsIn(*MakeOpenDialog(nullptr, form.OpenDtbFolder, QtFilter(FilterDtb)), root);
    // With Documents/Kestrane present, the course folder Documents/Kestrane/Circuit/ resolves to
    // its existing parent and the AVI folder to Documents.
    std::filesystem::create_directories(dir / "Documents" / "Kestrane");
    startsIn(*MakeOpenDialog(nullptr, form.OpenPthFolder, QtFilter(FilterPth)),
             root + "/Documents/Kestrane");
    startsIn(*MakeSaveAviDialog(nullptr, form.SaveAviFolder), root + "/Documents");
    // A path whose folders a, b and c.avi are all missing climbs three levels to root.
    EXPECT_EQ(NearestExistingFolder(root + "/a/b/c.avi"), root);
}

TEST(FormLayout, ModelStartsEmpty) {
    for (const TEdition* e : AllEditions) {
        testsupport::TempDir dir;
        TFormMain form(*e, nullptr, {Q(dir.Path()), Q(dir.Path())});
        const TModel& m = form.Model();
        EXPECT_EQ(m.MaxSlots, e->MaxSlots);
        EXPECT_EQ(m.LapDtCount, 0);
        EXPECT_TRUE(m.LapDtRecs.empty());
        for (const TViewSlot& s : m.Slots) EXPECT_FALSE(s.Active);
        EXPECT_TRUE(m.PathRecs.empty());
    }
    // The model's earth radius and two slot colours are pinned as exact constants.
    EXPECT_EQ(EarthRadius, 6367444.5L);
    EXPECT_EQ(SlotColors[2], (TRgb{0, 128, 128}));
    EXPECT_EQ(SlotColors[5], (TRgb{128, 128, 128}));
}

// The window grows: the controls keep their places, the view's box takes the room, and with room
// enough the whole frame is in sight (kestr2avi's clock in its bottom corner included).
TEST(FormLayout, TheViewGrowsWithTheWindowAndReturns) {
    for (const TEdition* e : AllEditions) {
        SCOPED_TRACE(e->ProgramName);
        testsupport::TempDir dir;
        TFormMain form(*e, nullptr, {Q(dir.Path()), Q(dir.Path())});
        form.show();
        QApplication::processEvents();
        const QSize first = form.size();
        const QWidget* content = form.ScrollBox1->widget();
        // Growing by the scroll content's size leaves room for the whole frame, so nothing should
        // be scrolled away.
        form.resize(first + content->size());
        QApplication::processEvents();
        EXPECT_GT(form.Client->width(), e->ClientWidth);
        EXPECT_EQ(form.Panel1->geometry(), QRect(0, 0, e->ClientWidth, e->Panel1Height));
        EXPECT_EQ(form.ScrollBox1->geometry(), QRect(0, e->Panel1Height, form.Client->width(),
                                                     form.Client->height() - e->Panel1Height));
        // The view's visible part equals its whole rectangle only when no edge is clipped by the
        // scroll box.
        EXPECT_EQ(form.PaintBoxView->visibleRegion().boundingRect(), form.PaintBoxView->rect());

        // Shrinking back must restore the first client size and scroll box exactly, not leave the
        // grown layout.
        form.resize(first);
        QApplication::processEvents();
        EXPECT_EQ(form.size(), first);
        EXPECT_EQ(form.Client->size(), QSize(e->ClientWidth, e->ClientHeight));
        EXPECT_EQ(form.ScrollBox1->geometry(),
                  QRect(0, e->Panel1Height, e->ClientWidth, e->ClientHeight - e->Panel1Height));
    }
}

// A long message in the status bar (a session's summary) wraps left of the playback controls:
// every line is seen, the bar grows below the client area and gives the lines back after.
TEST(FormLayout, ALongStatusMessageWrapsBelowTheClientArea) {
    // Long enough at the window's width to need at least three lines.
    const QString summary = QStringLiteral(
        "morning.gpx: GPX、1327 点（10.0 Hz）、指定のラインで 3 周、ベスト L2 0:36.234"
        "（ファイルの周回番号が重複するため、記録の順に番号を付けました）。修正: 重複した時刻 4 "
        "個をずらしました、読めない点 2 個を除外、時刻のない点 1 個を除外");
    for (const TEdition* e : AllEditions) {
        SCOPED_TRACE(e->ProgramName);
        testsupport::TempDir dir;
        TFormMain form(*e, nullptr, {Q(dir.Path()), Q(dir.Path())});
        form.show();
        QApplication::processEvents();
        const QSize first = form.size();
        const QRect client = form.Client->geometry();
        // Only the project's own status bar exposes the message rectangles; a plain QStatusBar
        // fails this cast and the ASSERT.
        auto* bar = dynamic_cast<TStatusBar*>(form.StatusBar);
        ASSERT_NE(bar, nullptr);
        // One-line height, which the bar must return to once the message is cleared.
        const int oneLine = bar->height();

        bar->showMessage(summary);
        QApplication::processEvents();
        const QRect area = bar->MessageRect();
        EXPECT_GT(area.width(), 100);
        // Direct visible children are the playback controls; the message area must stay clear of
        // each of them.
        for (const QWidget* control : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (control->isVisible()) {
                EXPECT_FALSE(area.intersects(control->geometry()));
            }
        const QRect lines = bar->MessageBounds();
        // At least three line spacings tall shows the text wrapped rather than elided on one line.
        EXPECT_GE(lines.height(), 3 * bar->fontMetrics().lineSpacing());  // wrapped, not cut
        EXPECT_TRUE(area.contains(lines)) << lines.height() << " in " << area.height();
        EXPECT_GT(bar->height(), oneLine);
        EXPECT_EQ(form.Client->geometry(), client);
        EXPECT_EQ(bar->geometry().top(), client.bottom() + 1);
        // The window itself grew downward: the client area keeps its place and the taller bar
        // still ends at the window's last row.
        EXPECT_EQ(bar->geometry().bottom(), form.height() - 1);

        bar->clearMessage();
        QApplication::processEvents();
        // Clearing the message gives the extra lines back, restoring the window's first size.
        EXPECT_EQ(form.size(), first);
        EXPECT_EQ(bar->height(), oneLine);
        EXPECT_EQ(form.Client->geometry(), client);
    }
}

// The lap list's summary of a session wraps within the list: all of it is seen.
TEST(FormLayout, TheLapListShowsALongSummaryWhole) {
    const QString summary = QStringLiteral(
        "morning.gpx: GPX、1327 点（10.0 Hz）、指定のラインで 3 周、ベスト L2 0:36.234"
        "（ファイルの周回番号が重複するため、記録の順に番号を付けました）。修正: 重複した時刻 4 "
        "個をずらしました、読めない点 2 個を除外、時刻のない点 1 個を除外");
    bool wraps = false, seen = false;
    // Fires inside ShowLapList's modal loop, once the dialog is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        for (const QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->text() != summary) continue;
            wraps = label->wordWrap();
            // The label's needed height for its width fits its actual height, and the label lies
            // wholly inside the dialog, so none of the summary is cut.
            seen = label->heightForWidth(label->width()) <= label->height() &&
                   dialog->rect().contains(label->geometry());
        }
        dialog->reject();
    });
    const TLapListRow row{QStringLiteral("L1"), QStringLiteral("0:36.234"), QStringLiteral("80.0"),
                          true};
    // The timer's reject makes ShowLapList return a false result.
    EXPECT_FALSE(ShowLapList(nullptr, QStringLiteral("morning.gpx"), summary, {row}, TUnits::Kmh));
    EXPECT_TRUE(wraps);
    EXPECT_TRUE(seen);
}
