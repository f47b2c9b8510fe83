#pragma once

// A session of known laps on a stadium-shaped track (two straights joined by half circles), for
// the tests and the benchmarks: the crossing times of the gate in the middle of the lower
// straight are known exactly. The car runs at a constant speed through each pass of the gate and
// changes speed only in the middle of the upper straight, so the samples around every crossing
// lie on a straight at one speed.

#include <cmath>
#include <numbers>
#include <vector>

#include "rundata/Model.h"
#include "tools/SessionWriters.h"

namespace stadium {

struct TTrack {
    double Lat0 = 35.3700, Lon0 = 138.9300;  // centre
    double Straight = 300;                   // metres
    double Radius = 60;
    double Length() const { return 2 * Straight + 2 * std::numbers::pi * Radius; }
    double MetresPerDegree() const {
        return static_cast<double>(EarthRadius) * std::numbers::pi / 180;
    }
    // The gate: middle of the lower straight, crossed heading east.
    double GateLat() const { return Lat0 - Radius / MetresPerDegree(); }
    double GateLon() const { return Lon0; }
};

struct TSession {
    std::vector<sessionwriters::TPoint> Points;
    std::vector<long double> Crossings;  // UTC seconds of the gate passes that start and end laps
    std::vector<double> PassSpeeds;      // km/h through each crossing
};

// `passSpeeds` (m/s) holds one speed per gate pass: laps + 1 of them. The session starts
// `leadIn` of a lap before the first pass and ends as far after the last; samples every 1/hz s
// from `start`.
inline TSession Make(const TTrack& track, const std::vector<double>& passSpeeds, double hz,
                     long double start, double leadIn = 0.3) {
    const double length = track.Length();
    const double s0 = -leadIn * length;
    const double laps = static_cast<double>(passSpeeds.size()) - 1;
    const double sEnd = laps * length + leadIn * length;
    // Speed k holds over [k L - L/2, k L + L/2); the time at s sums the stretches before it.
    auto speedAt = [&](double s) {
        long k = std::lround(s / length);
        if (k < 0) k = 0;
        if (k >= static_cast<long>(passSpeeds.size())) k = static_cast<long>(passSpeeds.size()) - 1;
        return passSpeeds[static_cast<std::size_t>(k)];
    };
    auto timeAt = [&](double s) {  // seconds from s0
        long double t = 0;
        double at = s0;
        while (at < s) {
            const double k = std::floor((at + length / 2) / length);
            const double next = std::min(s, (k + 1) * length - length / 2);
            t += (next - at) / speedAt(at + 1e-9);
            at = next;
        }
        return t;
    };
    const double perMetre = track.MetresPerDegree();
    const double eastPerMetre = 1 / (perMetre * std::cos(track.Lat0 * std::numbers::pi / 180));
    const double half = track.Straight / 2, r = track.Radius, pi = std::numbers::pi;

    TSession out;
    for (std::size_t k = 0; k < passSpeeds.size(); ++k) {
        out.Crossings.push_back(start + timeAt(static_cast<double>(k) * length));
        out.PassSpeeds.push_back(passSpeeds[k] * 3.6);
    }
    double s = s0;
    long double tFromStart = 0;
    for (long i = 0; s <= sEnd; ++i) {
        const long double t = static_cast<long double>(i) / hz;
        // Advance s to time t.
        while (true) {
            const double k = std::floor((s + length / 2) / length);
            const double boundary = (k + 1) * length - length / 2;
            const double v = speedAt(s + 1e-9);
            const long double need = t - tFromStart;
            const long double reach = (boundary - s) / v;
            if (need <= reach) {
                s += static_cast<double>(need) * v;
                tFromStart = t;
                break;
            }
            s = boundary;
            tFromStart += reach;
        }
        if (s > sEnd) break;
        double u = std::fmod(s, length);
        if (u < 0) u += length;
        double x = 0, y = 0, course = 90;
        if (u < half) {
            x = u;
            y = -r;
        } else if (u < half + pi * r) {
            const double phi = (u - half) / r;
            x = half + r * std::sin(phi);
            y = -r * std::cos(phi);
            course = 90 - phi * 180 / pi;
        } else if (u < 3 * half + pi * r) {
            x = half - (u - half - pi * r);
            y = r;
            course = 270;
        } else if (u < 3 * half + 2 * pi * r) {
            const double phi = (u - 3 * half - pi * r) / r;
            x = -half - r * std::sin(phi);
            y = r * std::cos(phi);
            course = 270 - phi * 180 / pi;
        } else {
            x = -half + (u - 3 * half - 2 * pi * r);
            y = -r;
        }
        if (course < 0) course += 360;
        sessionwriters::TPoint p;
        p.Time = start + t;
        p.Lat = track.Lat0 + y / perMetre;
        p.Lon = track.Lon0 + x * eastPerMetre;
        p.SpeedKmh = speedAt(s + 1e-9) * 3.6;
        p.Course = course;
        p.Alt = 600 + 5 * std::cos(2 * pi * u / length);
        p.Sats = 9;
        // The lap counter moves on at each pass of the gate.
        p.Lap = s < 0 ? -1 : static_cast<int>(std::floor(s / length)) + 1;
        out.Points.push_back(p);
    }
    return out;
}

}  // namespace stadium
