#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <climits>

#include "RenderTestSupport.h"
#include "render/Canvas.h"
#include "render/ViewFont.h"
#include "rundata/Numbers.h"

using namespace rendertest;

namespace {

constexpr int W = 64, H = 48;

void Fill(TCanvas& c, QColor colour) {
    c.SetBrushColor(colour);
    c.FillRect({0, 0, c.Width(), c.Height()});
}

}  // namespace

TEST(Canvas, LineLeavesOutItsEndPixelAndMovesThePen) {
    TCanvas c(W, H);
    Fill(c, Qt::white);
    c.SetPenColor(Qt::red);
    c.MoveTo(2, 3);
    c.LineTo(10, 3);
    EXPECT_EQ(c.PenPos(), QPoint(10, 3));
    c.LineTo(10, 9);
    const QImage& img = c.Image();
    // (10, 3), left out by the first line, is the first pixel of the second.
    for (int x = 2; x <= 10; ++x) EXPECT_TRUE(Is(img, x, 3, Qt::red)) << x;
    EXPECT_FALSE(Is(img, 1, 3, Qt::red));
    EXPECT_FALSE(Is(img, 11, 3, Qt::red));
    for (int y = 3; y <= 8; ++y) EXPECT_TRUE(Is(img, 10, y, Qt::red)) << y;
    EXPECT_FALSE(Is(img, 10, 9, Qt::red));  // the end of the last line
    EXPECT_EQ(CountColour(img, img.rect(), Qt::red), 8 + 6);
}

TEST(Canvas, DottedPenRunsOnAndOffAndCarriesAlongJoinedLines) {
    constexpr int period = DotOnPixels + DotOffPixels;
    const auto expectPattern = [](const QImage& img, int y, int x0, int x1, int phase) {
        for (int x = x0; x < x1; ++x)
            EXPECT_EQ(Is(img, x, y, Qt::blue), (x - x0 + phase) % period < DotOnPixels)
                << "x=" << x << " y=" << y;
    };
    TCanvas c(W, H);
    Fill(c, Qt::white);
    c.SetPenColor(Qt::blue);
    c.SetPenStyle(TPenStyle::Dot);
    c.MoveTo(0, 5);
    c.LineTo(40, 5);
    // The same run drawn one pixel per line keeps the pattern going.
    c.MoveTo(0, 7);
    for (int x = 1; x <= 40; ++x) c.LineTo(x, 7);
    // A new MoveTo starts the pattern again.
    c.MoveTo(0, 9);
    c.LineTo(4, 9);
    c.MoveTo(4, 9);
    c.LineTo(20, 9);
    const QImage& img = c.Image();
    expectPattern(img, 5, 0, 40, 0);
    expectPattern(img, 7, 0, 40, 0);
    expectPattern(img, 9, 0, 4, 0);
    expectPattern(img, 9, 4, 20, 0);
}

TEST(Canvas, DottedDiagonalCountsMajorAxisSteps) {
    TCanvas c(W, H);
    Fill(c, Qt::white);
    c.SetPenColor(Qt::blue);
    c.SetPenStyle(TPenStyle::Dot);
    c.MoveTo(0, 0);
    c.LineTo(30, 30);
    const QImage& img = c.Image();
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(Is(img, i, i, Qt::blue), i % (DotOnPixels + DotOffPixels) < DotOnPixels) << i;
}

TEST(Canvas, EllipseAndFillRectLeaveOutRightAndBottomEdges) {
    TCanvas c(W, H);
    Fill(c, Qt::white);
    c.SetPenColor(Qt::red);
    c.SetBrushColor(Qt::red);
    c.Ellipse(10, 10, 15, 15);
    c.SetBrushColor(Qt::blue);
    c.FillRect({30, 5, 48, 20});
    c.FillRect({50, 30, 45, 40});  // inverted: nothing
    c.FillRect({-5, 40, 3, 52});   // partly outside: the inside part
    const QImage& img = c.Image();
    EXPECT_EQ(BoundsOf(img, img.rect(), Qt::red), QRect(10, 10, 5, 5));
    EXPECT_TRUE(Is(img, 12, 12, Qt::red));
    EXPECT_TRUE(Is(img, 10, 12, Qt::red));
    EXPECT_TRUE(Is(img, 14, 12, Qt::red));
    EXPECT_EQ(CountColour(img, QRect(25, 0, 39, 25), Qt::blue), 18 * 15);
    EXPECT_EQ(BoundsOf(img, QRect(25, 0, 39, 25), Qt::blue), QRect(30, 5, 18, 15));
    EXPECT_EQ(BoundsOf(img, QRect(0, 30, 64, 18), Qt::blue), QRect(0, 40, 3, 8));
}

TEST(Canvas, TextStandsInAnOpaqueBrushBox) {
    TCanvas c(200, 60);
    Fill(c, Qt::black);
    c.SetFont(MakeViewFont());
    c.SetFontColor(Qt::black);
    c.SetBrushColor(Qt::white);  // a white brush gives a white box
    const QString text = QStringLiteral("100m");
    c.TextOut(8, 20, text);
    const int w = c.TextWidth(text), h = c.TextHeight(text);
    const QFontMetrics metrics(MakeViewFont());
    EXPECT_EQ(w, metrics.horizontalAdvance(text));
    EXPECT_EQ(h, metrics.ascent() + metrics.descent());
    const QImage& img = c.Image();
    EXPECT_EQ(BoundsOf(img, img.rect(), Qt::white), QRect(8, 20, w, h));
    // The glyphs are in the font colour inside the box.
    EXPECT_GT(CountColour(img, QRect(8, 20, w, h), Qt::black), 10);
}

TEST(Canvas, TurnedTextReadsUpwardFromItsReferencePoint) {
    TCanvas c(60, 200);
    Fill(c, Qt::black);
    c.SetFont(MakeViewFont());
    c.SetFontBold(true);
    c.SetFontColor(Qt::red);
    c.SetBrushColor(Qt::white);
    const QString text = QStringLiteral("123.45");
    const int w = c.TextWidth(text), h = c.TextHeight(text);
    c.TextOutUp(10, 150, text);
    const QImage& img = c.Image();
    // Cells run up from y = 150 and reach right of x = 10 by the text height.
    EXPECT_EQ(BoundsOf(img, img.rect(), Qt::white), QRect(10, 150 - w, h, w));
    // Upright text keeps its ink above the baseline: turned, the ink is left of x + ascent.
    const int ascent = QFontMetrics(c.Font()).ascent();
    EXPECT_GT(CountColour(img, QRect(10, 150 - w, ascent, w), Qt::red), 20);
    EXPECT_EQ(CountColour(img, QRect(10 + ascent + 1, 150 - w, h, w), Qt::red), 0);
}

TEST(Canvas, ClippedTurnedTextFillsOnlyItsBox) {
    TCanvas c(60, 200);
    Fill(c, Qt::black);
    c.SetFont(MakeViewFont());
    c.SetFontColor(Qt::white);
    c.SetBrushColor(Qt::blue);
    const TBox box{10, 120, 28, 196};
    c.TextRectUp(box, 10, 192, QStringLiteral(" 88.00"));
    c.TextRectUp({30, 120, 48, 120}, 30, 192, QStringLiteral("empty"));  // zero height: nothing
    const QImage& img = c.Image();
    const QRect inside(10, 120, 18, 76);
    EXPECT_EQ(Count(img, inside, [](QRgb p) { return p == QColor(Qt::blue).rgb(); }) +
                  CountColour(img, inside, Qt::white),
              18 * 76);
    EXPECT_GT(CountColour(img, inside, Qt::white), 20);
    EXPECT_EQ(CountColour(img, img.rect(), Qt::black), 60 * 200 - 18 * 76);
}

TEST(Canvas, HugeCoordinatesAreClippedNotOverflowed) {
    TCanvas c(W, H);
    Fill(c, Qt::white);
    c.SetPenColor(Qt::red);
    c.MoveTo(-PixelLimit, 5);
    c.LineTo(PixelLimit, 5);
    c.SetPenColor(Qt::blue);
    c.MoveTo(-PixelLimit, -PixelLimit);
    c.LineTo(PixelLimit, PixelLimit);
    c.SetPenColor(Qt::green);
    c.SetPenWidth(5);
    c.MoveTo(INT_MIN, 30);
    c.LineTo(INT_MAX, 30);
    c.SetPenWidth(1);
    c.SetPenStyle(TPenStyle::Dot);
    c.SetPenColor(Qt::magenta);
    c.MoveTo(INT_MAX, 40);
    c.LineTo(INT_MIN, 40);  // through the bitmap, both ends far away
    c.MoveTo(INT_MIN, 0);
    c.LineTo(INT_MIN, INT_MAX);  // wholly outside
    c.SetBrushColor(Qt::blue);
    c.Ellipse(INT_MIN, INT_MIN, INT_MAX, INT_MAX);  // too large: refused
    c.Ellipse(PixelLimit, PixelLimit, PixelLimit + 5, PixelLimit + 5);
    c.FillRect({INT_MIN, INT_MIN, INT_MAX, 2});
    c.TextOut(INT_MAX - 3, INT_MAX - 3, QStringLiteral("far"));
    c.TextOutUp(INT_MIN, INT_MIN, QStringLiteral("far"));
    const QImage& img = c.Image();
    for (int x = 0; x < W; ++x) {
        EXPECT_TRUE(Is(img, x, 1, Qt::blue)) << x;  // the fill
        EXPECT_TRUE(Is(img, x, 5, Qt::red) || x == 5) << x;
        EXPECT_TRUE(Is(img, x, 28, Qt::green) && Is(img, x, 32, Qt::green)) << x;
    }
    for (int i = 6; i < 26; ++i) EXPECT_TRUE(Is(img, i, i, Qt::blue)) << i;
    // The dotted row is dotted across the whole width, whatever its phase.
    const int dots = CountColour(img, QRect(0, 40, W, 1), Qt::magenta);
    const int expected = W * DotOnPixels / (DotOnPixels + DotOffPixels);
    EXPECT_NEAR(dots, expected, DotOnPixels + 1);
    EXPECT_EQ(CountColour(img, QRect(0, 41, W, H - 41), Qt::white) +
                  CountColour(img, QRect(0, 41, W, H - 41), Qt::blue),
              W * (H - 41));
}

TEST(Canvas, SettingsOutliveReadingTheImage) {
    TCanvas c(W, H);
    Fill(c, Qt::white);
    c.SetPenColor(Qt::red);
    c.SetPenWidth(5);
    c.SetBrushColor(Qt::blue);
    c.SetFont(MakeViewFont());
    c.SetFontBold(true);
    c.SetFontColor(Qt::green);
    c.MoveTo(3, 4);
    (void)c.Image();
    EXPECT_EQ(c.PenColor(), QColor(Qt::red));
    EXPECT_EQ(c.PenWidth(), 5);
    EXPECT_EQ(c.BrushColor(), QColor(Qt::blue));
    EXPECT_TRUE(c.FontBold());
    EXPECT_EQ(c.FontPixelSize(), ViewFontPixelSize);
    EXPECT_EQ(c.FontColor(), QColor(Qt::green));
    EXPECT_EQ(c.PenPos(), QPoint(3, 4));
    c.LineTo(40, 4);  // resumes with the same pen
    const QImage& img = c.Image();
    EXPECT_TRUE(Is(img, 20, 2, Qt::red));
    EXPECT_TRUE(Is(img, 20, 6, Qt::red));
}

TEST(Canvas, PointSizedFontIsKeptInPixels) {
    TCanvas c(W, H);
    QFont font = MakeViewFont();
    font.setPointSizeF(14);
    c.SetFont(font);
    EXPECT_EQ(c.FontPixelSize(), QFontInfo(font).pixelSize());
    c.SetFontPixelSize(19);
    EXPECT_EQ(c.FontPixelSize(), 19);
}

TEST(Canvas, EmptyBitmapDrawsNothingAndDoesNotFail) {
    TCanvas c(0, 0);
    c.MoveTo(0, 0);
    c.LineTo(10, 10);
    c.Ellipse(0, 0, 5, 5);
    c.FillRect({0, 0, 5, 5});
    c.TextOut(0, 0, QStringLiteral("x"));
    c.TextOutUp(0, 0, QStringLiteral("x"));
    EXPECT_TRUE(c.Image().isNull());
}

TEST(ViewFont, JapaneseGothicOrItsStandIn15PixelsRegular) {
    const QFont font = MakeViewFont();
    const QFontInfo info(font);
    EXPECT_TRUE(info.family() == QString::fromUtf8("ＭＳ Ｐゴシック") ||
                info.family() == QStringLiteral("IPAPGothic"))
        << info.family().toStdString();
    EXPECT_EQ(info.pixelSize(), 15);
    EXPECT_FALSE(info.bold());
    EXPECT_FALSE(info.italic());
    EXPECT_EQ(ViewFontColor(), QColor(0, 0, 0));
}
