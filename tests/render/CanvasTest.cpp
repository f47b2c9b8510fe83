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

// While the brush is solid a styled pen paints its gaps in the brush colour; a clear brush
// leaves them as they were. The same for long lines, lines of a few pixels and one-pixel steps
// (set straight into the bitmap), gathered or drawn one by one, and for an ellipse's outline.
TEST(Canvas, DottedPenGapsTakeASolidBrushAndStayClearWithAClearBrush) {
    constexpr int period = DotOnPixels + DotOffPixels;
    for (const auto mode : {TCanvas::TLineDrawing::Gathered, TCanvas::TLineDrawing::EachLine}) {
        for (const bool clear : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << (mode == TCanvas::TLineDrawing::Gathered ? "gathered" : "each line")
                         << (clear ? ", clear brush" : ", solid brush"));
            TCanvas c(W, H);
            c.SetLineDrawing(mode);
            Fill(c, Qt::black);
            c.SetPenColor(Qt::blue);
            c.SetPenStyle(TPenStyle::Dot);
            c.SetBrushColor(Qt::green);
            if (clear) c.SetBrushStyle(TBrushStyle::Clear);
            const int steps[] = {40, 1, 3};  // one line; one-pixel steps; three-pixel steps
            for (int row = 0; row < 3; ++row) {
                const int y = 5 + 4 * row;
                c.MoveTo(2, y);
                for (int x = 2; x < 42;) {
                    x = std::min(x + steps[row], 42);
                    c.LineTo(x, y);
                }
            }
            c.Ellipse(50, 20, 59, 29);
            const QImage& img = c.Image();
            const QColor gap = clear ? QColor(Qt::black) : QColor(Qt::green);
            for (int row = 0; row < 3; ++row) {
                const int y = 5 + 4 * row;
                for (int x = 2; x < 42; ++x)
                    EXPECT_TRUE(Is(img, x, y, (x - 2) % period < DotOnPixels ? Qt::blue : gap))
                        << "x=" << x << " y=" << y;
                EXPECT_TRUE(Is(img, 42, y, Qt::black));  // the end pixel is left out
            }
            // The outline: dots of the pen, the rest of it in the brush colour or left black;
            // the inside filled only by the solid brush.
            const QRect box(50, 20, 9, 9);
            EXPECT_GT(CountColour(img, box, Qt::blue), 4);
            EXPECT_EQ(CountColour(img, box, Qt::blue) + CountColour(img, box, Qt::green) +
                          CountColour(img, box, Qt::black),
                      81);
            EXPECT_EQ(Is(img, 54, 24, Qt::green), !clear);
            EXPECT_EQ(CountColour(img, box, Qt::green) == 0, clear);
        }
    }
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
    // The named font's cell, whatever font stands in: as high as the pixel size.
    EXPECT_EQ(h, ViewFontPixelSize);
    const QImage& img = c.Image();
    EXPECT_EQ(BoundsOf(img, img.rect(), Qt::white), QRect(8, 20, w, h));
    // The glyphs are in the font colour inside the box.
    EXPECT_GT(CountColour(img, QRect(8, 20, w, h), Qt::black), 10);
}

// Cells of the named font: height the pixel size, baseline at 220/256 of it (13 of 15, 16 of 19
// pixels), glyphs inside the cell even where the stand-in's reach below it.
TEST(Canvas, TextCellsHaveTheNamedFontsHeightAndBaseline) {
    struct Row {
        int pixels, ascent;
    };
    for (const Row r : {Row{15, 13}, Row{19, 16}, Row{30, 26}}) {
        SCOPED_TRACE(r.pixels);
        TCanvas c(300, 80);
        Fill(c, Qt::black);
        c.SetFont(MakeViewFont());
        c.SetFontPixelSize(r.pixels);
        c.SetFontColor(Qt::red);
        c.SetBrushColor(Qt::white);
        EXPECT_EQ(c.TextHeight(QStringLiteral("x")), r.pixels);
        EXPECT_EQ(c.TextAscent(), r.ascent);
        // "E" stands on the baseline; "(gjy)" reaches below it.
        c.TextOut(10, 10, QStringLiteral("E"));
        c.TextOut(100, 10, QStringLiteral("(gjy)"));
        const QImage& img = c.Image();
        const QRect e = BoundsOf(img, QRect(0, 0, 90, 80), Qt::red);
        EXPECT_EQ(e.bottom(), 10 + r.ascent - 1);
        EXPECT_EQ(BoundsOf(img, QRect(90, 0, 210, 80), Qt::white) |
                      BoundsOf(img, QRect(90, 0, 210, 80), Qt::red),
                  QRect(100, 10, c.TextWidth(QStringLiteral("(gjy)")), r.pixels));
    }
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
    EXPECT_EQ(h, ViewFontPixelSize);
    // Upright text keeps its ink above the baseline: turned, the ink is left of x + ascent.
    const int ascent = c.TextAscent();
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

// A bitmap handed out (a writer's shared copy) keeps its pixels while the canvas draws the next
// frame, and that frame is the one of a canvas that never handed one out: whether the next fill
// covers every pixel in an opaque colour, lets the old ones show through, or covers only a part.
TEST(Canvas, ABitmapHandedOutKeepsItsPixelsAndTheNextFrameIsTheSame) {
    struct TCase {
        const char* Name;
        TCanvas::TBackground Background;
        QColor FillColour;
        TBox FillBox;
    };
    const TCase cases[] = {
        {"opaque, whole", TCanvas::TBackground::Opaque, Qt::white, {0, 0, W, H}},
        {"opaque, a part", TCanvas::TBackground::Opaque, Qt::white, {4, 4, W - 4, H}},
        {"translucent, whole",
         TCanvas::TBackground::Transparent,
         QColor(0, 0, 255, 128),
         {0, 0, W, H}},
        {"opaque over transparent, whole",
         TCanvas::TBackground::Transparent,
         Qt::white,
         {0, 0, W, H}},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Name);
        const auto draw = [&](TCanvas& c, int frame) {
            if (frame == 0) {
                Fill(c, Qt::green);
            } else {
                c.SetBrushColor(t.FillColour);
                c.FillRect(t.FillBox);
            }
            c.SetPenColor(Qt::red);
            c.MoveTo(1, 1 + frame * 10);
            c.LineTo(W - 1, 1 + frame * 10);
        };
        TCanvas shared(W, H, t.Background), alone(W, H, t.Background);
        draw(shared, 0);
        draw(alone, 0);
        const QImage handedOut = shared.Image();
        const QImage before = handedOut.copy();
        ASSERT_TRUE(before == alone.Image());
        for (int frame = 1; frame <= 2; ++frame) {
            draw(shared, frame);
            draw(alone, frame);
            EXPECT_TRUE(shared.Image() == alone.Image()) << frame;
        }
        EXPECT_TRUE(handedOut == before);
    }
}
