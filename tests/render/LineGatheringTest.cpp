// One-pixel lines gathered by pen and handed to the painter in batches must leave exactly the
// pixels that drawing each line at once leaves: random long runs through the whole overlay, and
// random strokes straight on the canvas.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "RenderTestSupport.h"
#include "render/Overlay.h"
#include "render/ShortLines.h"
#include "render/Traces.h"

using namespace rendertest;

namespace {

constexpr long double MetresPerDegreeLat = Pi * EarthRadius / 180;

// Uniform in [lo, hi) from the generator's raw bits, the same with every standard library.
long double Uniform(std::mt19937_64& rng, long double lo, long double hi) {
    constexpr long double Scale = 1.0L / static_cast<long double>(std::uint64_t{1} << 53);
    return lo + (hi - lo) * static_cast<long double>(rng() >> 11) * Scale;
}

int UniformInt(std::mt19937_64& rng, int lo, int hi) {  // [lo, hi]
    return lo + static_cast<int>(rng() % static_cast<std::uint64_t>(hi - lo + 1));
}

// A run of `laps` laps over one wandering lap of `lapSamples` samples: steps of 0 to 8 m (some
// standing still), speeds that rise and fall, stretches with few satellites; later laps pass a
// little beside the first, and every third lap exactly over it.
std::vector<TLapDtSample> RandomRun(std::mt19937_64& rng, int lapSamples, int laps,
                                    long double reachMetres) {
    std::vector<TLapDtSample> lap(static_cast<std::size_t>(lapSamples));
    long double north = Uniform(rng, -50, 50), east = Uniform(rng, -50, 50);
    long double bearing = Uniform(rng, 0, 2 * Pi), speed = 60;
    int sats = 9;
    for (TLapDtSample& s : lap) {
        bearing += Uniform(rng, -0.3L, 0.3L);
        if (std::hypot(north, east) > reachMetres) bearing = std::atan2(-east, -north);
        const long double step = UniformInt(rng, 0, 9) == 0 ? 0 : Uniform(rng, 0.2L, 8);
        north += step * std::cos(bearing);
        east += step * std::sin(bearing);
        speed = std::clamp(speed + Uniform(rng, -4, 4), 5.0L, 200.0L);
        if (UniformInt(rng, 0, 60) == 0) sats = sats >= MinGoodSatCount ? 3 : 9;
        s.Lat = CentreLat + north / MetresPerDegreeLat;
        s.Lon = CentreLon + east / (MetresPerDegreeLat * std::cos(CentreLat * Pi / 180));
        s.Speed = speed;
        s.Heading = 180;
        s.SatCount = sats;
    }
    std::vector<TLapDtSample> run;
    for (int l = 0; l < laps; ++l) {
        const long double beside = l % 3 == 0 ? 0 : Uniform(rng, -2, 2) / MetresPerDegreeLat;
        for (TLapDtSample s : lap) {
            s.Lat += beside;
            s.ElapsedSec = static_cast<long double>(run.size()) / 10;
            s.ElapsedDays = static_cast<double>(s.ElapsedSec / 86400);
            run.push_back(s);
        }
    }
    return run;
}

QImage RenderBothWays(const TModel& model, TCanvas::TLineDrawing mode) {
    TCanvas canvas(model.Edition.FrameWidth, model.Edition.FrameHeight);
    canvas.SetLineDrawing(mode);
    PrepareFrameCanvas(canvas);
    DrawOverlay(canvas, model, false);
    return canvas.Image().copy();
}

int DifferentPixels(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++n;
    return n;
}

}  // namespace

TEST(LineGathering, RandomLongRunsLeaveTheSamePixels) {
    struct Case {
        const char* name;
        const TEdition& edition;
        long double zoom;
        int runs, lapSamples, laps;
        long double reachMetres;
        bool decel;
    };
    const Case cases[] = {
        {"six long runs, widest view", EditionHD2, 1, 6, 3000, 4, 400, true},
        {"close view, lines cut at every edge", EditionHD2, 16, 6, 2000, 3, 120, true},
        {"small frame, middle zoom", EditionSD, 4, 4, 2500, 3, 250, true},
        {"deceleration display off", EditionHD, 2, 4, 2500, 3, 300, false},
    };
    std::mt19937_64 rng(20240611);
    for (const Case& c : cases) {
        TModel model(c.edition);
        CentreView(model, c.zoom);
        model.DecelDisplay = c.decel;
        std::vector<TPathPoint> path;
        for (int i = 0; i <= 400; ++i) {
            const long double a = 2 * Pi * i / 400;
            path.push_back({CentreLat + 150 * std::sin(a) / MetresPerDegreeLat,
                            CentreLon + 300 * std::cos(a) / MetresPerDegreeLat});
        }
        model.PathRecs.push_back({static_cast<std::int32_t>(path.size()), path});
        model.PathCount = 1;
        for (int r = 0; r < c.runs; ++r)
            AddRun(model, RandomRun(rng, c.lapSamples, c.laps, c.reachMetres), r % 2 == 1);

        const QImage each = RenderBothWays(model, TCanvas::TLineDrawing::EachLine);
        const QImage gathered = RenderBothWays(model, TCanvas::TLineDrawing::Gathered);
        MaybeSave(gathered, "line-gathering");
        ASSERT_EQ(each.size(), gathered.size()) << c.name;
        EXPECT_EQ(DifferentPixels(each, gathered), 0) << c.name;
        // The frame holds the traces: many pixels of the slot colours and of silver.
        const QRect all = each.rect();
        EXPECT_GT(CountColour(each, all, ToQColor(SlotColors[0])), 500) << c.name;
        EXPECT_GT(CountColour(each, all, SilverColor()), 50) << c.name;
    }
}

// Strokes straight on the canvas: pens of several colours, widths and styles, points, lines
// reaching far outside the bitmap, lines to the current position, moves between them.
TEST(LineGathering, RandomStrokesOnTheCanvasLeaveTheSamePixels) {
    constexpr int W = 320, H = 200;
    const QColor colours[] = {Qt::red, Qt::blue, SilverColor(), Qt::black};
    std::mt19937_64 seed(7);
    for (int round = 0; round < 20; ++round) {
        const std::uint64_t start = seed();
        QImage images[2];
        for (int mode = 0; mode < 2; ++mode) {
            std::mt19937_64 rng(start);
            TCanvas canvas(W, H);
            canvas.SetLineDrawing(mode == 0 ? TCanvas::TLineDrawing::EachLine
                                            : TCanvas::TLineDrawing::Gathered);
            canvas.SetBrushColor(Qt::white);
            canvas.FillRect({0, 0, W, H});
            int x = W / 2, y = H / 2;
            for (int i = 0; i < 3000; ++i) {
                if (UniformInt(rng, 0, 40) == 0)
                    canvas.SetPenColor(
                        colours[UniformInt(rng, 0, static_cast<int>(std::size(colours)) - 1)]);
                if (UniformInt(rng, 0, 30) == 0)
                    canvas.SetPenStyle(UniformInt(rng, 0, 1) == 0 ? TPenStyle::Solid
                                                                  : TPenStyle::Dot);
                if (UniformInt(rng, 0, 80) == 0)
                    canvas.SetPenWidth(UniformInt(rng, 0, 6) == 0 ? 3 : 1);
                if (UniformInt(rng, 0, 60) == 0) {  // the gaps of the dotted pen take the brush
                    const int b = UniformInt(rng, -1, static_cast<int>(std::size(colours)) - 1);
                    if (b < 0)
                        canvas.SetBrushStyle(TBrushStyle::Clear);
                    else
                        canvas.SetBrushColor(colours[b]);
                }
                const int kind = UniformInt(rng, 0, 99);
                if (kind < 3) {  // far away, cut by the clipping
                    x = UniformInt(rng, -100000, 100000);
                    y = UniformInt(rng, -100000, 100000);
                } else if (kind < 10) {
                    x = UniformInt(rng, -20, W + 20);
                    y = UniformInt(rng, -20, H + 20);
                    canvas.MoveTo(x, y);
                    continue;
                } else if (kind < 40) {  // a step of at most one pixel
                    x += UniformInt(rng, -1, 1);
                    y += UniformInt(rng, -1, 1);
                } else {
                    x = std::clamp(x + UniformInt(rng, -12, 12), -40, W + 40);
                    y = std::clamp(y + UniformInt(rng, -12, 12), -40, H + 40);
                }
                canvas.LineTo(x, y);
                if (UniformInt(rng, 0, 200) == 0) canvas.Ellipse(x - 2, y - 2, x + 3, y + 3);
            }
            images[mode] = canvas.Image().copy();
        }
        EXPECT_EQ(DifferentPixels(images[0], images[1]), 0) << "round " << round;
        EXPECT_GT(
            Count(images[0], images[0].rect(), [](QRgb p) { return p != qRgb(255, 255, 255); }),
            1000);
    }
}

// Every short line, solid and dotted at each phase of the pattern (its gaps in the brush colour),
// in the middle of the bitmap and against each of its edges: short lines are set straight into the
// bitmap, and must set the very pixels the painter sets.
TEST(LineGathering, EveryShortLineLeavesThePaintersPixels) {
    constexpr int W = 24, H = 20, Reach = TShortLineTable::Reach + 1;
    const int xs[] = {0, 1, 2, W / 2, W - 3, W - 2, W - 1};
    const int ys[] = {0, 1, H / 2, H - 2, H - 1};
    int lines = 0, drawn = 0;
    for (int phase = -1; phase < DotOnPixels + DotOffPixels; ++phase) {  // -1: solid
        for (int x : xs) {
            for (int y : ys) {
                for (int dy = -Reach; dy <= Reach; ++dy) {
                    for (int dx = -Reach; dx <= Reach; ++dx) {
                        QImage images[2];
                        for (int mode = 0; mode < 2; ++mode) {
                            TCanvas canvas(W, H);
                            canvas.SetLineDrawing(mode == 0 ? TCanvas::TLineDrawing::EachLine
                                                            : TCanvas::TLineDrawing::Gathered);
                            canvas.SetBrushColor(Qt::white);
                            canvas.FillRect({0, 0, W, H});
                            canvas.SetBrushColor(Qt::green);  // the dotted pen's gaps show
                            canvas.SetPenColor(Qt::red);
                            canvas.SetPenStyle(phase < 0 ? TPenStyle::Solid : TPenStyle::Dot);
                            // A dotted pen reaches its phase along a first line of that length.
                            canvas.MoveTo(x - std::max(phase, 0), y);
                            canvas.LineTo(x, y);
                            canvas.SetPenColor(Qt::blue);
                            canvas.LineTo(x + dx, y + dy);
                            images[mode] = canvas.Image().copy();
                        }
                        ++lines;
                        if (images[0] != images[1]) {
                            ADD_FAILURE() << "phase " << phase << " from " << x << "," << y
                                          << " by " << dx << "," << dy;
                            continue;
                        }
                        drawn += Count(images[0], images[0].rect(),
                                       [](QRgb p) { return p == qRgb(0, 0, 255); }) > 0;
                    }
                }
            }
        }
    }
    // Lines of one step or more that start inside the bitmap set at least their first pixel.
    EXPECT_GT(drawn, lines * 3 / 4);
}

// Upright solid lines are set straight into the bitmap: long and short, up and down, from inside,
// at and beyond every edge, each must leave the pixels the painter leaves.
TEST(LineGathering, UprightLinesLeaveThePaintersPixels) {
    constexpr int W = 16, H = 60;
    const int xs[] = {-1, 0, 1, W / 2, W - 1, W};
    const int ys[] = {-100000, -7, -1, 0, 1, 2, H / 2, H - 2, H - 1, H, H + 9, 100000};
    int drawn = 0;
    for (int x : xs) {
        for (int from : ys) {
            for (int to : ys) {
                QImage images[2];
                for (int mode = 0; mode < 2; ++mode) {
                    TCanvas canvas(W, H);
                    canvas.SetLineDrawing(mode == 0 ? TCanvas::TLineDrawing::EachLine
                                                    : TCanvas::TLineDrawing::Gathered);
                    canvas.SetBrushColor(Qt::white);
                    canvas.FillRect({0, 0, W, H});
                    canvas.SetPenColor(Qt::red);
                    canvas.MoveTo(x, from);
                    canvas.LineTo(x, to);
                    images[mode] = canvas.Image().copy();
                }
                EXPECT_EQ(DifferentPixels(images[0], images[1]), 0)
                    << "x " << x << " from " << from << " to " << to;
                drawn += Count(images[0], images[0].rect(),
                               [](QRgb p) { return p != qRgb(255, 255, 255); }) > 0;
            }
        }
    }
    EXPECT_GT(drawn, 100);
}
