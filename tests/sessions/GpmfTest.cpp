#include <gtest/gtest.h>

#include <cmath>

#include "sessions/Gpmf.h"
#include "sessions/SessionReaders.h"
#include "tools/GpmfWriter.h"

namespace {

using gpmfwriter::TFix;
using gpmfwriter::TKind;

constexpr long double Utc0 = 1'714'558'830.25L;  // 2024-05-01 10:20:30.250 UTC

std::vector<TFix> Fixes(int n, int fix, double dop) {
    std::vector<TFix> out;
    for (int i = 0; i < n; ++i) {
        TFix f;
        f.Utc = Utc0 + i * 0.1L;
        f.Lat = 35.3655123 + i * 1e-5;
        f.Lon = 138.9135456 - i * 2e-5;
        f.Alt = 561.25 + i;
        f.Speed = 20.5 + i;
        f.Fix = fix;
        f.Dop = dop;
        out.push_back(f);
    }
    return out;
}

struct TCase {
    const char* Name;
    TKind Kind;
    int Fix;
    double Dop;
    std::size_t Kept;  // samples left in the session
    int Sats;          // of the kept samples
};

class GpmfCases : public ::testing::TestWithParam<TCase> {};

TEST_P(GpmfCases, SamplesTimesAndQuality) {
    const TCase& c = GetParam();
    const std::vector<TFix> fixes = Fixes(10, c.Fix, c.Dop);
    const TGpmfGps gps = ParseGpmfGps(gpmfwriter::Payload(fixes, c.Kind));
    ASSERT_TRUE(gps.HasGps);
    ASSERT_EQ(gps.Samples.size(), fixes.size());
    EXPECT_EQ(gps.PerSampleTime, c.Kind == TKind::Gps9);
    for (std::size_t i = 0; i < fixes.size(); ++i) {
        EXPECT_NEAR(gps.Samples[i].Lat, fixes[i].Lat, 1e-7);
        EXPECT_NEAR(gps.Samples[i].Lon, fixes[i].Lon, 1e-7);
        EXPECT_NEAR(gps.Samples[i].Alt, fixes[i].Alt, 1e-3);
        EXPECT_NEAR(gps.Samples[i].Speed2D, fixes[i].Speed, 1e-3);
        EXPECT_EQ(gps.Samples[i].Fix, c.Fix);
        EXPECT_NEAR(gps.Samples[i].Dop, c.Dop, 1e-9);
    }
    TSession session;
    // The payload lasts 1.2 s from camera time 7: its samples spread over it.
    AppendGpmfSamples(gps, 7.0, 1.2, session);
    ASSERT_EQ(session.Samples.size(), c.Kept);
    EXPECT_EQ(session.Repairs.VoidFixesDropped, fixes.size() - c.Kept);
    for (std::size_t i = 0; i < session.Samples.size(); ++i) {
        const TSessionSample& s = session.Samples[i];
        EXPECT_NEAR(s.CameraTime, 7.0 + 0.12 * static_cast<double>(i), 1e-9);
        // GPS9 carries each sample's time; GPS5 the first one's, the rest spread like the
        // camera times.
        const long double utc =
            c.Kind == TKind::Gps9 ? fixes[i].Utc : Utc0 + 0.12L * static_cast<long double>(i);
        EXPECT_NEAR(static_cast<double>(s.Time - utc), 0.0, 1e-3);
        EXPECT_NEAR(s.Speed, fixes[i].Speed * 3.6, 1e-2);
        EXPECT_EQ(s.Sats, c.Sats);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, GpmfCases,
    ::testing::Values(TCase{"Gps5Fix3D", TKind::Gps5, 3, 1.2, 10, -1},
                      TCase{"Gps5Fix2D", TKind::Gps5, 2, 2.0, 10, -1},
                      TCase{"Gps5NoFix", TKind::Gps5, 0, 99.99, 0, -1},
                      TCase{"Gps5PoorPrecision", TKind::Gps5, 3, 6.5, 10, WeakFixSatellites},
                      TCase{"Gps9Fix3D", TKind::Gps9, 3, 0.9, 10, -1},
                      TCase{"Gps9NoFix", TKind::Gps9, 0, 99.0, 0, -1},
                      TCase{"Gps9PoorPrecision", TKind::Gps9, 3, 5.5, 10, WeakFixSatellites}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Gpmf, Gps9SamplesKeepTheirOwnFix) {
    std::vector<TFix> fixes = Fixes(6, 3, 1.0);
    fixes[0].Fix = 0;  // the first fixes after power-on
    fixes[1].Fix = 0;
    fixes[4].Dop = 7.5;
    TSession session;
    AppendGpmfSamples(ParseGpmfGps(gpmfwriter::Payload(fixes, TKind::Gps9)), 0, 0.6, session);
    ASSERT_EQ(session.Samples.size(), 4u);
    EXPECT_EQ(session.Repairs.VoidFixesDropped, 2u);
    EXPECT_NEAR(session.Samples[0].CameraTime, 0.2, 1e-9);
    EXPECT_EQ(session.Samples[2].Sats, WeakFixSatellites);
    EXPECT_EQ(session.Samples[1].Sats, -1);
}

TEST(Gpmf, PayloadWithoutGpsHasNone) {
    const std::string accl = gpmfwriter::Record("ACCL", 's', 6, 2, std::string(12, '\2'));
    const std::string payload = gpmfwriter::Record(
        "DEVC", '\0', 1, static_cast<int>(accl.size() + 8),
        gpmfwriter::Record("STRM", '\0', 1, static_cast<int>(accl.size()), accl));
    const TGpmfGps gps = ParseGpmfGps(payload);
    EXPECT_FALSE(gps.HasGps);
    EXPECT_TRUE(gps.Samples.empty());
}

TEST(Gpmf, DamagedPayloadsNeverReadPastTheirBytes) {
    const std::string whole = gpmfwriter::Payload(Fixes(18, 3, 1.0), TKind::Gps5);
    // Every cut: the outer lengths now claim more than is there, so nothing is read.
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        const std::string part = whole.substr(0, cut);
        const TGpmfGps gps = ParseGpmfGps(part);
        EXPECT_TRUE(gps.Samples.empty()) << cut;
        EXPECT_EQ(gps.Damaged, cut > 0) << cut;
    }
    EXPECT_FALSE(ParseGpmfGps(whole).Damaged);
    EXPECT_FALSE(ParseGpmfGps(whole + std::string(8, '\0')).Damaged);  // padding is no damage
    const TGpmfGps damaged = ParseGpmfGps(gpmfwriter::Damaged(whole));
    EXPECT_TRUE(damaged.Damaged);
    EXPECT_TRUE(damaged.Samples.empty());
    // A data record that claims more samples than its stream holds is not read.
    std::string lying = whole;
    const std::size_t at = lying.find("GPS5");
    ASSERT_NE(at, std::string::npos);
    lying[at + 6] = '\x7F';
    EXPECT_TRUE(ParseGpmfGps(lying).Samples.empty());
    // The same bytes again read as before.
    EXPECT_EQ(ParseGpmfGps(whole).Samples.size(), 18u);
}

struct TClockCase {
    const char* Name;
    TKind Kind;
    std::vector<double> Clock;  // seconds each payload's GPS clock runs ahead of the video's
    double Chosen;              // the one that times the recording
};

class GpmfClock : public ::testing::TestWithParam<TClockCase> {};

// Payloads a second apart whose GPS clock jumps: every sample is timed by its place in the video,
// and the UTC of the recording's start is the one most payloads' clocks give.
TEST_P(GpmfClock, SamplesRunWithTheVideo) {
    const TClockCase& c = GetParam();
    TSession session;
    std::vector<long double> clocks;
    for (std::size_t p = 0; p < c.Clock.size(); ++p) {
        std::vector<TFix> fixes = Fixes(10, 3, 1.0);
        for (TFix& f : fixes) f.Utc += static_cast<long double>(p) + c.Clock[p];
        const double start = 3.0 + static_cast<double>(p);
        clocks.push_back(AppendGpmfSamples(ParseGpmfGps(gpmfwriter::Payload(fixes, c.Kind)), start,
                                           1.0, session));
        EXPECT_NEAR(static_cast<double>(clocks.back() - (Utc0 - 3.0L + c.Clock[p])), 0.0, 1e-3);
    }
    TimeGpmfByVideo(clocks, session);
    ASSERT_EQ(session.Samples.size(), 10 * c.Clock.size());
    for (std::size_t i = 0; i < session.Samples.size(); ++i) {
        const TSessionSample& s = session.Samples[i];
        EXPECT_NEAR(s.CameraTime, 3.0 + 0.1 * static_cast<double>(i), 1e-9);
        EXPECT_NEAR(static_cast<double>(s.Time - (Utc0 - 3.0L + c.Chosen) - s.CameraTime), 0.0,
                    1e-3)
            << i;
    }
    std::string message;
    ASSERT_TRUE(CloseSession(session, message)) << message;
    EXPECT_EQ(session.Samples.size(), 10 * c.Clock.size());
}

INSTANTIATE_TEST_SUITE_P(
    Jumps, GpmfClock,
    ::testing::Values(TClockCase{"Steady", TKind::Gps5, {0, 0, 0}, 0},
                      // A camera's GPSU 2.47 s on between payloads a second apart.
                      TClockCase{"JumpAfterTheFirst", TKind::Gps5, {0, 1.47, 1.47, 1.47}, 1.47},
                      TClockCase{"OneStalePayload", TKind::Gps5, {0, 0, -3, 0, 0}, 0},
                      TClockCase{"Gps9Jump", TKind::Gps9, {-0.6, 0.9, 0.9}, 0.9}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
