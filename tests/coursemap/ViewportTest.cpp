/*
 * Tests how the course map turns the model's view (ViewLat, ViewLon, ViewScale) into a rectangle
 * of degrees and maps points between degrees and bitmap pixels. ViewRect gives the rectangle.
 * LatLonToPixel and PixelToLatLon convert in each direction, with Y growing downward from LatMax.
 * InsideView tests whether a point lies in the rectangle. TProjection must give exactly the pixel
 * of the truncating quotient. Every test builds a TModel for EditionHD2, sets the view and then
 * calls these functions, so the helpers share no state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "coursemap/Viewport.h"
#include "editions/Edition.h"
#include "rundata/Numbers.h"

namespace {

struct Size {
    int w, h;
};
// Bitmap sizes used across tests; the odd 641x361 makes w/2 and h/2 round down, so the centre lies
// between pixels and checks there allow one pixel of slack.
constexpr Size Sizes[] = {{1280, 720}, {720, 480}, {641, 361}};

}  // namespace

// At 35°N the degrees per pixel differ by axis: 0.0140606/1280 ≈ 1.0985e-5 for longitude against
// 0.0064787/720 ≈ 8.998e-6 for latitude, a ratio of about 1.2208, which is 1/cos 35°.
TEST(ViewRect, SpansAt35Degrees) {
    TModel model(EditionHD2);
    model.ViewLat = 35.0L;
    model.ViewLon = 139.75L;
    const TViewRect r = ViewRect(model, 1280, 720);
    EXPECT_NEAR(static_cast<double>(r.LonSpan), 0.0140606, 5e-8);
    EXPECT_NEAR(static_cast<double>(r.LatSpan), 0.0064787, 5e-8);
    // EXPECT_EQ, not NEAR: the bounds must be exactly the centre plus or minus half the span, with
    // no other rounding path.
    EXPECT_EQ(r.LonMin, model.ViewLon - r.LonSpan / 2);
    EXPECT_EQ(r.LonMax, model.ViewLon + r.LonSpan / 2);
    EXPECT_EQ(r.LatMin, model.ViewLat - r.LatSpan / 2);
    EXPECT_EQ(r.LatMax, model.ViewLat + r.LatSpan / 2);

    // Four times the scale covers a quarter of the degrees each way.
    model.ViewScale = 4.0L;
    const TViewRect z = ViewRect(model, 1280, 720);
    // Spans scale inversely with ViewScale to within 1e-15 degrees.
    EXPECT_NEAR(static_cast<double>(z.LonSpan * 4), static_cast<double>(r.LonSpan), 1e-15);
    EXPECT_NEAR(static_cast<double>(z.LatSpan * 4), static_cast<double>(r.LatSpan), 1e-15);
}

TEST(LatLonToPixel, CentreMapsToTheMiddle) {
    struct Centre {
        long double lat, lon, scale;
    };
    // Centres in both hemispheres, on the equator and at high latitude, each at a different scale.
    const Centre centres[] = {{35.0L, 139.75L, 1},
                              {0, 0, 1},
                              {-33.86L, 151.21L, 2.5L},
                              {59.9L, 10.75L, 16},
                              {35.6586L, 139.7454L, 7.25L}};
    for (const Centre& c : centres) {
        for (const Size& s : Sizes) {
            SCOPED_TRACE(::testing::Message() << static_cast<double>(c.lat) << " " << s.w);
            TModel model(EditionHD2);
            model.ViewLat = c.lat;
            model.ViewLon = c.lon;
            model.ViewScale = c.scale;
            const TPixel p = LatLonToPixel(model, c.lat, c.lon, s.w, s.h);
            // The quotient may land just below one half: one pixel off, never more.
            EXPECT_LE(std::abs(p.X - s.w / 2), 1);
            EXPECT_LE(std::abs(p.Y - s.h / 2), 1);
        }
    }
}

// Pixels come from truncation, not floor, so half a pixel beyond an edge still gives the edge
// pixel. For example, -0.5 truncates to 0 and -1.5 to -1, and Y = H - trunc(...) gives H, then
// H+1, below LatMin.
TEST(LatLonToPixel, TruncatesTowardZeroAtTheEdges) {
    TModel model(EditionHD2);
    model.ViewLat = 35.0L;
    model.ViewLon = 139.75L;
    constexpr int W = 1280, H = 720;
    const TViewRect r = ViewRect(model, W, H);
    // One pixel in degrees, about 1.1e-5 of longitude at 1280 wide.
    const long double px = r.LonSpan / W, py = r.LatSpan / H;  // one pixel in degrees
    const long double midLat = model.ViewLat, midLon = model.ViewLon;
    enum Axis { X, Y };
    struct Row {
        const char* name;
        long double lat, lon;
        Axis axis;
        int expected;
    };
    // Right and above also truncate: a quotient of W+0.5 gives W, and a latitude quotient of H+1.5
    // gives H - (H+1) = -1.
    const Row rows[] = {
        {"half a pixel left", midLat, r.LonMin - px / 2, X, 0},
        {"one and a half left", midLat, r.LonMin - 3 * px / 2, X, -1},
        {"half a pixel right", midLat, r.LonMax + px / 2, X, W},
        {"half a pixel below", r.LatMin - py / 2, midLon, Y, H},
        {"one and a half below", r.LatMin - 3 * py / 2, midLon, Y, H + 1},
        {"half a pixel above", r.LatMax + py / 2, midLon, Y, 0},
        {"one and a half above", r.LatMax + 3 * py / 2, midLon, Y, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Uses the rectangle overload directly, so the expected values come from the same r.
        const TPixel p = LatLonToPixel(r, row.lat, row.lon, W, H);
        EXPECT_EQ(row.axis == X ? p.X : p.Y, row.expected);
        // Although these pixels are 0, W or H, the points themselves are outside the view.
        EXPECT_FALSE(InsideView(r, row.lat, row.lon));
    }
    // The lower-left corner has a latitude quotient of 0, so Y is H. InsideView includes the
    // bounds, as both corners below show.
    EXPECT_EQ(LatLonToPixel(r, r.LatMin, r.LonMin, W, H), (TPixel{0, H}));
    EXPECT_TRUE(InsideView(r, r.LatMin, r.LonMin));
    EXPECT_TRUE(InsideView(r, r.LatMax, r.LonMax));
}

TEST(LatLonToPixel, UnusableValuesGiveAPixelOutsideTheBitmap) {
    TModel model(EditionHD2);
    model.ViewLat = 35.0L;
    model.ViewLon = 139.75L;
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const long double inf = std::numeric_limits<long double>::infinity();
    const long double values[][2] = {
        {nan, 139.75L}, {35.0L, nan}, {inf, -inf}, {1e4000L, 0}, {-1e4000L, 1e300L}};
    for (const auto& v : values) {
        const TPixel p = LatLonToPixel(model, v[0], v[1], 1280, 720);
        // Bounds are inclusive of 1280 and 720, so only a pixel strictly beyond the closed bitmap
        // range counts as outside.
        EXPECT_TRUE(p.X < 0 || p.X > 1280 || p.Y < 0 || p.Y > 720);
    }
    EXPECT_FALSE(InsideView(ViewRect(model, 1280, 720), nan, 139.75L));
    // A bitmap without area projects nothing sensible, but still without undefined behaviour.
    (void)LatLonToPixel(model, 35.0L, 139.75L, 0, 0);
    (void)PixelToLatLon(model, 10, 10, 0, 0);
}

TEST(PixelToLatLon, CornersAndRoundTrip) {
    for (const Size& s : Sizes) {
        SCOPED_TRACE(s.w);
        TModel model(EditionHD2);
        model.ViewLat = 35.0L;
        model.ViewLon = 139.75L;
        model.ViewScale = 3.5L;
        const TViewRect r = ViewRect(model, s.w, s.h);
        const TLatLon lowerLeft = PixelToLatLon(model, 0, s.h, s.w, s.h);
        // Pixel (0, h) must give the rectangle's minimum corner exactly. The opposite corner goes
        // through multiplication, so it is only checked to 1e-13.
        EXPECT_EQ(lowerLeft.Lat, r.LatMin);
        EXPECT_EQ(lowerLeft.Lon, r.LonMin);
        const TLatLon upperRight = PixelToLatLon(model, s.w, 0, s.w, s.h);
        EXPECT_NEAR(static_cast<double>(upperRight.Lat), static_cast<double>(r.LatMax), 1e-13);
        EXPECT_NEAR(static_cast<double>(upperRight.Lon), static_cast<double>(r.LonMax), 1e-13);
        // Back and forth: the pixel again, or its neighbour where the quotient rounds below.
        for (const TPixel q : {TPixel{0, 0}, TPixel{17, 5}, TPixel{s.w / 3, s.h - 1}}) {
            const TLatLon place = PixelToLatLon(model, q.X, q.Y, s.w, s.h);
            const TPixel back = LatLonToPixel(model, place.Lat, place.Lon, s.w, s.h);
            EXPECT_LE(std::abs(back.X - q.X), 1);
            EXPECT_LE(std::abs(back.Y - q.Y), 1);
        }
    }
}

// The projection works a point's pixel out as a product with the drawing's factors; it must give
// the pixel of the defining quotient everywhere, above all where that is within rounding of a
// whole pixel: the view's centre (where the centred run's marker stands), pixel corners and the
// neighbouring values on either side of them, and random points at every zoom.
TEST(TProjection, GivesThePixelOfTheQuotientEvenAtWholePixels) {
    // The defining formula: truncate the fraction of the span times the size, with Y flipped so
    // that LatMax maps to row 0.
    const auto quotient = [](const TViewRect& r, long double lat, long double lon, int w, int h) {
        return TPixel{TruncToInt(((lon - r.LonMin) / r.LonSpan) * w),
                      h - TruncToInt(((lat - r.LatMin) / r.LatSpan) * h)};
    };
    // A fixed seed keeps every run of the test on the same points, so a failure can be reproduced.
    std::uint64_t state = 12345;
    const auto uniform = [&state] {  // [0, 1)
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The top 53 bits over 2^53 give values in [0, 1) in steps of 2^-53.
        return static_cast<long double>(state >> 11) / static_cast<long double>(1ull << 53);
    };
    int checked = 0;
    for (const Size& s : Sizes) {
        for (const long double scale : {1.0L, 1.25L, 2.0L, 3.5L, 16.0L}) {
            for (const long double centreLon : {139.75L, -0.125L, 7.0L / 3}) {
                TModel model(EditionHD2);
                // The latitude also moves with the centre, for example to 35.13975 for 139.75, so
                // the centre is not always a round number.
                model.ViewLat = 35.0L + centreLon / 1000;
                model.ViewLon = centreLon;
                model.ViewScale = scale;
                const TViewRect r = ViewRect(model, s.w, s.h);
                const TProjection projection(r, s.w, s.h);
                std::vector<TLatLon> points = {{model.ViewLat, model.ViewLon}};
                // Each pass adds one random point and four corner points. With 200 passes plus the
                // centre, that is 1001 points per view.
                for (int i = 0; i < 200; ++i) {
                    // Just outside the view too.
                    points.push_back({r.LatMin + (uniform() * 1.2L - 0.1L) * r.LatSpan,
                                      r.LonMin + (uniform() * 1.2L - 0.1L) * r.LonSpan});
                    // A point lying exactly on a whole-pixel boundary, where a product can round
                    // differently from the quotient.
                    const TLatLon corner =
                        PixelToLatLon(model, static_cast<int>(uniform() * s.w),
                                      static_cast<int>(uniform() * s.h), s.w, s.h);
                    // Adds the corner itself (twice) and its nearest representable neighbours, one
                    // step below and one step above, on both axes.
                    for (const long double toward : {-1.0L, 1.0L}) {
                        points.push_back(corner);
                        points.push_back({std::nextafter(corner.Lat, corner.Lat + toward),
                                          std::nextafter(corner.Lon, corner.Lon + toward)});
                    }
                }
                for (const TLatLon& p : points) {
                    // ASSERT stops at the first mismatch; the message names the size, scale and
                    // point.
                    ASSERT_EQ(projection.Pixel(p.Lat, p.Lon), quotient(r, p.Lat, p.Lon, s.w, s.h))
                        << "size " << s.w << " scale " << static_cast<double>(scale) << " at "
                        << static_cast<double>(p.Lat) << ", " << static_cast<double>(p.Lon);
                    ++checked;
                }
            }
        }
    }
    // 3 sizes × 5 scales × 3 centres × 1001 points = 45045 checks.
    EXPECT_EQ(checked, 3 * 5 * 3 * 1001);
}
