// Writes the bundled sample data: a club circuit's course map, four recorded laps of it, and a
// session of several laps in the formats of other loggers (GPX, NMEA, RaceChrono CSV, VBOX), at
// 10 Hz and at 1 Hz.
//
//   make_samples OUTDIR
//
// Everything is computed from a fixed layout and fixed seeds, so two runs write the same bytes.
// Values are rounded to the resolution a logger records before they are stored, which also keeps
// the output independent of last-bit differences in the maths library.

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "rundata/DtbFormat.h"
#include "rundata/LapData.h"
#include "rundata/Model.h"
#include "tools/SessionWriters.h"

namespace {

constexpr double Tau = 2.0 * std::numbers::pi;
constexpr double DegPerRad = 180.0 / std::numbers::pi;

// Where the circuit lies (open ground at the foot of a volcano) and how its drawing is turned.
constexpr double OriginLat = 35.3655;
constexpr double OriginLon = 138.9135;
constexpr double LayoutRotationDeg = 14.0;  // keeps the straights off the cardinal directions
constexpr double BaseAltitude = 561.0;      // metres

constexpr double StationStep = 0.5;     // metres between the stations of the centre line
constexpr double TrackHalfWidth = 6.0;  // metres
constexpr double StartLineAt = 190.0;   // metres into the main straight
constexpr double SampleRate = 10.0;     // samples a second
constexpr double SecondsPerDay = 86400.0;
constexpr double MetresPerSecondToKmh = 3.6;

constexpr double MapPointStep = 5.0;  // metres between course map points
constexpr int MapDecimals = 8;        // about a millimetre

// Recording resolution of the logger.
constexpr double PositionQuantum = 1e-8;  // degrees
constexpr double SpeedQuantum = 0.01;     // km/h
constexpr double HeadingQuantum = 0.01;   // degrees
constexpr double AltitudeQuantum = 0.1;   // metres
constexpr double DistanceQuantum = 1e-6;  // km

double Quantise(double v, double quantum) { return std::round(v / quantum) * quantum; }

// splitmix64: a small generator whose sequence is fixed on every platform (the standard
// distributions are not).
class TRandom {
  public:
    explicit TRandom(std::uint64_t seed) : state_(seed) {}

    double Uniform() {  // [0, 1)
        state_ += 0x9E3779B97F4A7C15ULL;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) * 0x1.0p-53;
    }
    // Triangular noise in (-amplitude, amplitude), peaked at 0.
    double Noise(double amplitude) { return (Uniform() + Uniform() - 1.0) * amplitude; }

  private:
    std::uint64_t state_;
};

double WrapAngle(double a) {  // into (-pi, pi]
    while (a > std::numbers::pi) a -= Tau;
    while (a <= -std::numbers::pi) a += Tau;
    return a;
}

struct TVec {
    double X = 0;  // east, metres
    double Y = 0;  // north, metres
};

// ---------------------------------------------------------------------------------------------
// The circuit's centre line, run clockwise: straights and constant-radius corners joined by
// transitions of linearly growing curvature, as roads are built.

struct TSegment {
    double Length = 0;    // straight: metres
    double AngleDeg = 0;  // corner: turn, right positive; 0 for a straight
    double Radius = 0;
    double Transition = 0;  // corner: length of each curvature ramp
};

// Main straight, a medium right, a fast right and left, a tight right onto the back straight, the
// hairpin, a slow left, a fast left and the long final right onto the main straight. The two
// straights marked below are lengthened or shortened so that the line closes on itself.
constexpr int ClosingStraightA = 0;
constexpr int ClosingStraightB = 12;
constexpr std::array<TSegment, 16> Layout{{
    {420, 0, 0, 0},    // main straight
    {0, 90, 50, 22},   // T1
    {80, 0, 0, 0},     //
    {0, 45, 90, 25},   // T2, fast
    {150, 0, 0, 0},    //
    {0, -45, 70, 22},  // T3, fast left
    {60, 0, 0, 0},     //
    {0, 90, 40, 18},   // T4
    {320, 0, 0, 0},    // back straight
    {0, 180, 28, 14},  // hairpin
    {100, 0, 0, 0},    //
    {0, -90, 30, 15},  // T6, slow left
    {80, 0, 0, 0},     //
    {0, -60, 60, 20},  // T7
    {120, 0, 0, 0},    //
    {0, 150, 45, 20},  // final corner
}};

constexpr double TotalTurnDeg() {
    double sum = 0;
    for (const TSegment& s : Layout) sum += s.AngleDeg;
    return sum;
}
static_assert(TotalTurnDeg() == 360.0, "a clockwise circuit turns once to the right");

struct TStation {
    TVec P;
    double Bearing = 0;    // radians clockwise from north
    double Curvature = 0;  // 1/m, right turns positive
};

// Curvature pieces (length, curvature at start, at end) of the layout with the given lengths of
// the two closing straights.
struct TPiece {
    double Length, K0, K1;
};

std::vector<TPiece> Pieces(double lengthA, double lengthB) {
    std::vector<TPiece> pieces;
    for (int j = 0; j < static_cast<int>(Layout.size()); ++j) {
        const TSegment& s = Layout[j];
        if (s.AngleDeg == 0) {
            const double length = j == ClosingStraightA   ? lengthA
                                  : j == ClosingStraightB ? lengthB
                                                          : s.Length;
            pieces.push_back({length, 0, 0});
            continue;
        }
        const double k = std::copysign(1.0 / s.Radius, s.AngleDeg);
        // The two ramps turn as much as half their length at full curvature.
        const double arc = std::abs(s.AngleDeg) / DegPerRad * s.Radius - s.Transition;
        pieces.push_back({s.Transition, 0, k});
        pieces.push_back({arc, k, k});
        pieces.push_back({s.Transition, k, 0});
    }
    return pieces;
}

// Integrates the pieces from the origin heading east; the last station is the end point.
std::vector<TStation> Integrate(const std::vector<TPiece>& pieces) {
    std::vector<TStation> out;
    TVec p;
    double bearing = std::numbers::pi / 2;
    out.push_back({p, bearing, 0});
    for (const TPiece& piece : pieces) {
        const int steps = std::max(1, static_cast<int>(std::lround(piece.Length / StationStep)));
        const double h = piece.Length / steps;
        for (int i = 0; i < steps; ++i) {
            const double kMid = piece.K0 + (piece.K1 - piece.K0) * (i + 0.5) / steps;
            const double mid = bearing + kMid * h / 2;
            p.X += h * std::sin(mid);
            p.Y += h * std::cos(mid);
            bearing += kMid * h;
            const double kEnd = piece.K0 + (piece.K1 - piece.K0) * (i + 1.0) / steps;
            out.push_back({p, bearing, kEnd});
        }
    }
    return out;
}

// The closed centre line as stations about StationStep apart (the end point, equal to the first,
// is left out).
std::vector<TStation> CentreLine() {
    const double a0 = Layout[ClosingStraightA].Length;
    const double b0 = Layout[ClosingStraightB].Length;
    const std::vector<TStation> open = Integrate(Pieces(a0, b0));
    // The end misses the start by a gap; a straight only moves what follows it, so two straights
    // of different directions can take it up exactly.
    double bearing = std::numbers::pi / 2, bearingA = 0, bearingB = 0;
    for (int j = 0; j < static_cast<int>(Layout.size()); ++j) {
        if (j == ClosingStraightA) bearingA = bearing;
        if (j == ClosingStraightB) bearingB = bearing;
        bearing += Layout[j].AngleDeg / DegPerRad;
    }
    const TVec gap = open.back().P;
    const TVec a{std::sin(bearingA), std::cos(bearingA)};
    const TVec b{std::sin(bearingB), std::cos(bearingB)};
    const double det = a.X * b.Y - a.Y * b.X;
    const double da = (-gap.X * b.Y + gap.Y * b.X) / det;
    const double db = (-a.X * gap.Y + a.Y * gap.X) / det;
    std::vector<TStation> closed = Integrate(Pieces(a0 + da, b0 + db));
    closed.pop_back();
    return closed;
}

TVec Normal(const TStation& s) {  // unit vector to the right of travel
    return {std::cos(s.Bearing), -std::sin(s.Bearing)};
}

TVec Offset(const TStation& s, double right) {
    const TVec n = Normal(s);
    return {s.P.X + right * n.X, s.P.Y + right * n.Y};
}

// ---------------------------------------------------------------------------------------------
// Map coordinates.

struct TGeo {
    double Lat = 0;
    double Lon = 0;
};

TGeo ToGeo(TVec p) {
    const double r = LayoutRotationDeg / DegPerRad;  // clockwise on the map
    const double east = p.X * std::cos(r) + p.Y * std::sin(r);
    const double north = -p.X * std::sin(r) + p.Y * std::cos(r);
    const double radius = static_cast<double>(EarthRadius);
    return {OriginLat + north / radius * DegPerRad,
            OriginLon + east / (radius * std::cos(OriginLat / DegPerRad)) * DegPerRad};
}

// Gentle ground rising towards the north-west, in metres.
double Altitude(TVec p) {
    return BaseAltitude + 0.018 * p.Y - 0.006 * p.X + 2.5 * std::sin(p.X / 140.0) +
           1.5 * std::cos(p.Y / 95.0);
}

// ---------------------------------------------------------------------------------------------
// One lap: a racing line within the track, a speed profile along it, and the samples.

constexpr double CarTopSpeed = 52.0;  // m/s where traction is used up by drag

struct TDriver {
    const char* FileName;
    std::uint64_t Seed;
    double LineWidth;       // metres from the centre line the line may use
    double LineBias;        // metres to the right kept everywhere
    double LateralGrip;     // m/s^2
    double Braking;         // m/s^2
    double Traction;        // m/s^2 at standstill, falling to 0 at CarTopSpeed
    int BaseSatellites;     // 7 to 10
    bool SatelliteDropout;  // a few seconds with fewer than 4 satellites
    bool SlideInFinalCorner;
};

constexpr std::array<TDriver, 4> Drivers{{
    {"lap_fast.dtb", 0x5EED0001, 4.6, 0.0, 12.4, 11.0, 5.3, 9, false, false},
    {"lap_medium.dtb", 0x5EED0002, 3.6, 0.9, 10.6, 9.0, 5.0, 8, true, false},
    {"lap_slow.dtb", 0x5EED0003, 2.4, -1.1, 8.9, 7.2, 4.5, 8, false, false},
    {"lap_drift.dtb", 0x5EED0004, 4.0, 0.4, 10.2, 9.5, 5.1, 7, false, true},
}};

constexpr double SlideAngleDeg = 24.0;  // the car's nose inside its direction of travel
constexpr int DropoutFirstSample = 310;
constexpr int DropoutSamples = 42;
constexpr int DropoutSatellites = 3;
constexpr int MinSatellites = 7;
constexpr int MaxSatellites = 10;
constexpr double SatelliteChangeChance = 0.02;  // per sample

constexpr double HeadingNoiseDeg = 0.3;
constexpr double SpeedNoiseKmh = 0.15;
constexpr double AltitudeNoise = 0.3;  // metres

// Mean of the values over the window of +-reach around each index, on a closed line.
std::vector<double> SmoothClosed(const std::vector<double>& v, int reach) {
    const int n = static_cast<int>(v.size());
    std::vector<double> out(n);
    for (int i = 0; i < n; ++i) {
        double sum = 0;
        for (int j = -reach; j <= reach; ++j) sum += v[(i + j + n) % n];
        out[i] = sum / (2 * reach + 1);
    }
    return out;
}

// Offsets to the right of the centre line along the driver's line: the line of least curvature
// within the width the driver uses (outside into a corner, inside at its apex, outside at its
// exit), found by descending the squared second differences of the points at a few scales from
// coarse to fine, plus the driver's own bias and wander.
std::vector<double> RacingOffsets(const std::vector<TStation>& centre, const TDriver& driver,
                                  TRandom& random) {
    const int n = static_cast<int>(centre.size());
    std::vector<double> offset(n, 0.0);
    std::vector<TVec> p(n), bend(n);
    constexpr std::array<int, 4> Spacing{48, 24, 12, 6};  // stations
    constexpr int Passes = 250;
    constexpr double Rate = 0.05;  // below the stability limit of 1/16 per pass
    for (const int k : Spacing) {
        for (int pass = 0; pass < Passes; ++pass) {
            for (int i = 0; i < n; ++i) p[i] = Offset(centre[i], offset[i]);
            for (int i = 0; i < n; ++i) {
                const TVec& a = p[(i - k + n) % n];
                const TVec& b = p[(i + k) % n];
                bend[i] = {a.X - 2 * p[i].X + b.X, a.Y - 2 * p[i].Y + b.Y};
            }
            for (int i = 0; i < n; ++i) {
                const TVec& a = bend[(i - k + n) % n];
                const TVec& b = bend[(i + k) % n];
                const TVec gradient{a.X - 2 * bend[i].X + b.X, a.Y - 2 * bend[i].Y + b.Y};
                const TVec nv = Normal(centre[i]);
                const double moved = offset[i] - Rate * (gradient.X * nv.X + gradient.Y * nv.Y);
                offset[i] = std::clamp(moved, -driver.LineWidth, driver.LineWidth);
            }
        }
    }
    // Each driver wanders a little differently; whole waves so that the lap closes.
    const double phase1 = random.Uniform() * Tau;
    const double phase2 = random.Uniform() * Tau;
    constexpr double WanderAmplitude = 0.6;
    const double limit = TrackHalfWidth - 0.5;
    for (int i = 0; i < n; ++i) {
        const double u = Tau * i / n;
        const double wander =
            WanderAmplitude * (std::sin(5 * u + phase1) + 0.6 * std::sin(13 * u + phase2));
        offset[i] = std::clamp(offset[i] + driver.LineBias + wander, -limit, limit);
    }
    constexpr int SmoothReach = 10;  // stations
    return SmoothClosed(offset, SmoothReach);
}

struct TLinePoint {
    TVec P;
    double S = 0;        // metres from the start line
    double Bearing = 0;  // of travel, radians, unwrapped
    double Speed = 0;    // m/s
    double Time = 0;     // s from the start line
};

// The driven line from the start line round to it again (the first point is repeated at the
// end), with the speed the car can carry and the time at which it passes each point.
std::vector<TLinePoint> DriveLap(const std::vector<TStation>& centre, const TDriver& driver,
                                 TRandom& random) {
    const int n = static_cast<int>(centre.size());
    const std::vector<double> offset = RacingOffsets(centre, driver, random);
    const int start = static_cast<int>(std::lround(StartLineAt / StationStep));
    std::vector<TVec> p(n);
    for (int i = 0; i < n; ++i) p[i] = Offset(centre[(start + i) % n], offset[(start + i) % n]);

    // Direction of travel from the neighbours, and curvature from its change over a few metres.
    constexpr int CurvatureReach = 6;
    std::vector<double> bearing(n), step(n), curvature(n);
    for (int i = 0; i < n; ++i) {
        const TVec& a = p[(i - 1 + n) % n];
        const TVec& b = p[(i + 1) % n];
        bearing[i] = std::atan2(b.X - a.X, b.Y - a.Y);
        const TVec& next = p[(i + 1) % n];
        step[i] = std::hypot(next.X - p[i].X, next.Y - p[i].Y);  // from i to i+1
    }
    for (int i = 0; i < n; ++i) {
        const int a = (i - CurvatureReach + n) % n, b = (i + CurvatureReach) % n;
        double length = 0;
        for (int j = -CurvatureReach; j < CurvatureReach; ++j) length += step[(i + j + n) % n];
        curvature[i] = WrapAngle(bearing[b] - bearing[a]) / length;
    }
    curvature = SmoothClosed(curvature, 8);

    // Corner speeds from lateral grip, then acceleration forwards and braking backwards, both
    // starting from the slowest point, where the corner speed is reached.
    std::vector<double> speed(n);
    for (int i = 0; i < n; ++i) {
        const double k = std::abs(curvature[i]);
        speed[i] = k > 0 ? std::min(CarTopSpeed, std::sqrt(driver.LateralGrip / k)) : CarTopSpeed;
    }
    const int slowest =
        static_cast<int>(std::min_element(speed.begin(), speed.end()) - speed.begin());
    for (int j = 1; j <= n; ++j) {
        const int i = (slowest + j) % n, prev = (i - 1 + n) % n;
        const double v = speed[prev];
        const double traction = driver.Traction * std::max(0.0, 1.0 - v / CarTopSpeed);
        speed[i] = std::min(speed[i], std::sqrt(v * v + 2 * traction * step[prev]));
    }
    for (int j = 1; j <= n; ++j) {
        const int i = (slowest - j + 2 * n) % n, next = (i + 1) % n;
        const double v = speed[next];
        speed[i] = std::min(speed[i], std::sqrt(v * v + 2 * driver.Braking * step[i]));
    }

    std::vector<TLinePoint> line(n + 1);
    double unwrapped = bearing[0];
    for (int i = 0; i <= n; ++i) {
        const int k = i % n;
        TLinePoint& lp = line[i];
        lp.P = p[k];
        lp.Speed = speed[k];
        if (i > 0) {
            unwrapped += WrapAngle(bearing[k] - bearing[i - 1]);
            lp.S = line[i - 1].S + step[i - 1];
            lp.Time = line[i - 1].Time + 2 * step[i - 1] / (line[i - 1].Speed + lp.Speed);
        }
        lp.Bearing = unwrapped;
    }
    return line;
}

// Where the slide happens, in stations counted from the start line: the middle of the final
// corner (the last stretch of the centre line that curves) and half its length.
struct TSlideSpan {
    double Middle = 0;
    double HalfSpan = 0;
};

TSlideSpan FinalCornerSpan(const std::vector<TStation>& centre) {
    const int n = static_cast<int>(centre.size());
    int first = n - 1;
    while (first > 0 && centre[first - 1].Curvature != 0) --first;
    const double middle = (first + n) / 2.0;
    const int start = static_cast<int>(std::lround(StartLineAt / StationStep));
    return {middle - start, (n - first) / 2.0};
}

// How far the car's nose points inside its travel at a station: a slide through the middle of
// the final corner, building up and dying away smoothly.
double SlideAngle(double station, const TSlideSpan& span) {
    constexpr double SlidingShare = 0.8;  // of the corner
    const double d = std::abs(station - span.Middle) / (span.HalfSpan * SlidingShare);
    if (d >= 1) return 0;
    const double c = std::cos(d * std::numbers::pi / 2);
    return SlideAngleDeg / DegPerRad * c * c;
}

// Recorded heading: the compass bearing of the car plus 180, in 0..360.
double RecordedHeading(double bearingRad) {
    double h = std::fmod(bearingRad * DegPerRad + 180.0, 360.0);
    if (h < 0) h += 360.0;
    h = Quantise(h, HeadingQuantum);
    return h >= 360.0 ? h - 360.0 : h;
}

std::vector<TLapDtSample> RecordLap(const std::vector<TStation>& centre, const TDriver& driver) {
    TRandom random(driver.Seed);
    const std::vector<TLinePoint> line = DriveLap(centre, driver, random);
    const double lapTime = line.back().Time;
    const TSlideSpan slide = FinalCornerSpan(centre);
    const int count = static_cast<int>(std::floor(lapTime * SampleRate)) + 1;

    std::vector<TLapDtSample> samples(count);
    int satellites = driver.BaseSatellites;
    std::size_t seg = 0;
    for (int k = 0; k < count; ++k) {
        const long double elapsed =
            static_cast<long double>(k) / static_cast<long double>(SampleRate);
        const double t = k / SampleRate;
        while (seg + 2 < line.size() && line[seg + 1].Time <= t) ++seg;
        const TLinePoint& a = line[seg];
        const TLinePoint& b = line[seg + 1];
        const double f = std::clamp((t - a.Time) / (b.Time - a.Time), 0.0, 1.0);
        const TVec p{a.P.X + f * (b.P.X - a.P.X), a.P.Y + f * (b.P.Y - a.P.Y)};
        const double s = a.S + f * (b.S - a.S);
        const double speed = a.Speed + f * (b.Speed - a.Speed);
        // The layout is turned on the map, and the travel with it.
        double bearing = a.Bearing + f * (b.Bearing - a.Bearing) + LayoutRotationDeg / DegPerRad;
        if (driver.SlideInFinalCorner) bearing += SlideAngle(static_cast<double>(seg) + f, slide);
        bearing += random.Noise(HeadingNoiseDeg) / DegPerRad;

        // Satellites come and go one at a time.
        if (random.Uniform() < SatelliteChangeChance)
            satellites = std::clamp(satellites + (random.Uniform() < 0.5 ? -1 : 1), MinSatellites,
                                    MaxSatellites);
        const bool dropout = driver.SatelliteDropout && k >= DropoutFirstSample &&
                             k < DropoutFirstSample + DropoutSamples;

        const TGeo geo = ToGeo(p);
        TLapDtSample& out = samples[k];
        out.ElapsedSec = elapsed;
        out.ElapsedDays = static_cast<double>(elapsed) / SecondsPerDay;
        out.Lat = Quantise(geo.Lat, PositionQuantum);
        out.Lon = Quantise(geo.Lon, PositionQuantum);
        out.Alt = Quantise(Altitude(p) + random.Noise(AltitudeNoise), AltitudeQuantum);
        out.Speed =
            Quantise(std::max(0.0, speed * MetresPerSecondToKmh + random.Noise(SpeedNoiseKmh)),
                     SpeedQuantum);
        out.Heading = RecordedHeading(bearing);
        out.Distance = Quantise(s / 1000.0, DistanceQuantum);
        out.SatCount = dropout ? DropoutSatellites : satellites;
    }
    return samples;
}

// ---------------------------------------------------------------------------------------------
// Course map.

std::string FormatDegrees(double v) {
    std::array<char, 32> buf{};
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed,
                                 MapDecimals);
    return std::string(buf.data(), r.ptr);
}

void AppendPolyline(std::string& text, const std::vector<TVec>& points) {
    text += "<path>\r\n";
    for (const TVec& p : points) {
        const TGeo g = ToGeo(p);
        text += FormatDegrees(g.Lon) + "," + FormatDegrees(g.Lat) + "\r\n";
    }
    text += "</path>\r\n";
}

// The pit lane leaves the main straight's inside early, runs alongside it and joins again before
// the first corner.
constexpr double PitEntryAt = 20.0;  // metres into the main straight
constexpr double PitExitAt = 400.0;
constexpr double PitRamp = 70.0;
constexpr double PitLaneOffset = 24.0;  // metres to the right of the centre line

std::string CourseMapText(const std::vector<TStation>& centre) {
    const int n = static_cast<int>(centre.size());
    const int every = static_cast<int>(std::lround(MapPointStep / StationStep));
    std::vector<TVec> track;
    for (int i = 0; i < n; i += every) track.push_back(centre[i].P);
    track.push_back(centre[0].P);  // closed

    std::vector<TVec> pit;
    for (double s = PitEntryAt; s <= PitExitAt + 1e-9; s += MapPointStep) {
        const double in = std::clamp((s - PitEntryAt) / PitRamp, 0.0, 1.0);
        const double out = std::clamp((PitExitAt - s) / PitRamp, 0.0, 1.0);
        const double ramp = std::min(in, out);
        const double smooth = ramp * ramp * (3 - 2 * ramp);
        const int i = static_cast<int>(std::lround(s / StationStep));
        pit.push_back(Offset(centre[i], PitLaneOffset * smooth));
    }

    std::string text;
    AppendPolyline(text, track);
    AppendPolyline(text, pit);
    return text;
}

// ---------------------------------------------------------------------------------------------
// A session as other loggers record it: the tail of a lap (the out lap), the four drivers' laps
// one after the other, and the start of a lap (the in lap), with UTC times.

constexpr long double SessionStart = 1777770728.0L;  // 2026-05-03 01:12:08 UTC
constexpr double OutLapShare = 0.4;                  // of a lap before the first crossing
constexpr double InLapShare = 0.3;                   // after the last
constexpr int SessionSlowRate = 10;                  // every tenth sample for the 1 Hz files

sessionwriters::TPoint SessionPoint(const TLapDtSample& s, long double start, int lap) {
    sessionwriters::TPoint p;
    p.Time = start + s.ElapsedSec;
    p.Lat = static_cast<double>(s.Lat);
    p.Lon = static_cast<double>(s.Lon);
    p.SpeedKmh = static_cast<double>(s.Speed);
    p.Course = std::fmod(static_cast<double>(s.Heading) + 180.0, 360.0);
    p.Alt = static_cast<double>(s.Alt);
    p.Sats = s.SatCount;
    p.Lap = lap;
    return p;
}

std::vector<sessionwriters::TPoint> SessionPoints(
    const std::vector<std::vector<TLapDtSample>>& laps) {
    std::vector<sessionwriters::TPoint> points;
    long double at = SessionStart;
    // The out lap: the end of the slow driver's lap.
    const std::vector<TLapDtSample>& out = laps[2];
    const std::size_t outFirst = static_cast<std::size_t>(out.size() * (1 - OutLapShare));
    const long double outStart = out[outFirst].ElapsedSec;
    for (std::size_t i = outFirst; i + 1 < out.size(); ++i)
        points.push_back(SessionPoint(out[i], at - outStart, -1));
    at += out.back().ElapsedSec - outStart;
    // The laps, each from the start line; the lap counter moves on as each begins.
    for (std::size_t k = 0; k < laps.size(); ++k) {
        const std::vector<TLapDtSample>& lap = laps[k];
        for (std::size_t i = 0; i + 1 < lap.size(); ++i)
            points.push_back(SessionPoint(lap[i], at, static_cast<int>(k) + 1));
        at += lap.back().ElapsedSec;
    }
    // The in lap: the start of the medium driver's lap.
    const std::vector<TLapDtSample>& in = laps[1];
    const std::size_t inLast = static_cast<std::size_t>(in.size() * InLapShare);
    for (std::size_t i = 0; i < inLast; ++i)
        points.push_back(SessionPoint(in[i], at, static_cast<int>(laps.size()) + 1));
    return points;
}

// The start/finish line across the track at the start line, wider than the track.
sessionwriters::TVboxGate StartGate(const std::vector<TStation>& centre) {
    const int start = static_cast<int>(std::lround(StartLineAt / StationStep));
    const TStation& s = centre[start];
    constexpr double Reach = TrackHalfWidth + 4;
    const TGeo a = ToGeo(Offset(s, -Reach)), b = ToGeo(Offset(s, Reach));
    return {a.Lat, a.Lon, b.Lat, b.Lon};
}

// The session files: name, then text.
std::vector<std::pair<std::string, std::string>> SessionFiles(
    const std::vector<TStation>& centre, const std::vector<std::vector<TLapDtSample>>& laps) {
    const std::vector<sessionwriters::TPoint> fast = SessionPoints(laps);
    std::vector<sessionwriters::TPoint> slow;
    for (std::size_t i = 0; i < fast.size(); i += SessionSlowRate) slow.push_back(fast[i]);
    std::vector<std::pair<std::string, std::string>> files;
    using TRate = std::pair<const char*, const std::vector<sessionwriters::TPoint>*>;
    for (const auto& [rate, points] : {TRate{"10hz", &fast}, TRate{"1hz", &slow}}) {
        const std::string base = std::string("session_") + rate;
        files.emplace_back(base + ".gpx",
                           sessionwriters::GpxText(*points, {.ZoneMinutes = 9 * 60}));
        files.emplace_back(base + ".nmea", sessionwriters::NmeaText(*points));
        files.emplace_back(base + ".csv", sessionwriters::RaceChronoText(*points));
        files.emplace_back(base + ".vbo",
                           sessionwriters::VboxText(*points, {.Gate = StartGate(centre)}));
    }
    return files;
}

bool WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    return !out.fail();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_samples OUTDIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir)) {
        std::fprintf(stderr, "make_samples: cannot create the folder %s: %s\n", dir.c_str(),
                     ec ? ec.message().c_str() : "not a folder");
        return 1;
    }

    const std::vector<TStation> centre = CentreLine();
    const std::filesystem::path map = dir / "circuit.pth";
    if (!WriteText(map, CourseMapText(centre))) {
        std::fprintf(stderr, "make_samples: cannot write %s\n", map.c_str());
        return 1;
    }
    std::printf("%s: circuit of %.0f m\n", map.c_str(), centre.size() * StationStep);

    std::vector<std::vector<TLapDtSample>> laps;
    for (const TDriver& driver : Drivers) {
        const std::vector<TLapDtSample> samples = RecordLap(centre, driver);
        laps.push_back(samples);
        const std::filesystem::path path = dir / driver.FileName;
        if (!WriteDtbFile(path.string(), samples)) {
            std::fprintf(stderr, "make_samples: cannot write %s\n", path.c_str());
            return 1;
        }
        double lo = 1e9, hi = 0;
        for (const TLapDtSample& s : samples) {
            lo = std::min(lo, static_cast<double>(s.Speed));
            hi = std::max(hi, static_cast<double>(s.Speed));
        }
        std::printf("%s: %zu samples, %.1f s, %.0f to %.0f km/h\n", path.c_str(), samples.size(),
                    static_cast<double>(samples.back().ElapsedSec), lo, hi);
    }
    for (const auto& [name, text] : SessionFiles(centre, laps)) {
        const std::filesystem::path path = dir / name;
        if (!WriteText(path, text)) {
            std::fprintf(stderr, "make_samples: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s: a session of %zu laps\n", path.c_str(), laps.size());
    }
    return 0;
}
