/*
 * Finds the camera time at which a run's time 0 happens in a given clip. FindSync first tries the
 * exact route: a run cut from the camera's own recording, where ChapterStart adds up the durations
 * of the chapters before the clip. Otherwise it reads the clip's GPS session and uses
 * CameraTimeAtUtc to turn the run's start UTC into camera time. MatchSpeeds then refines that
 * estimate by correlating the run's speed curve with the camera's at evenly stepped offsets.
 * TInterpolator serves each correlation pass and keeps a cursor between calls, so the increasing
 * times of one pass cost a short walk rather than a search each.
 */
#include "camera/AutoSync.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "camera/CameraGps.h"

namespace {

namespace fs = std::filesystem;

// The camera's speed at time t (linear between samples); NaN outside the curve.
class TInterpolator {
  public:
    explicit TInterpolator(const TSpeedCurve& c) : c_(c) {}
    double At(double t) {
        const std::vector<double>& x = c_.Time;
        if (x.empty() || t < x.front() || t > x.back()) return std::nan("");
        // Times asked for increase within a pass, so the search walks on from the last one.
        if (at_ >= x.size() || x[at_] > t)
            at_ = static_cast<std::size_t>(std::max<std::ptrdiff_t>(
                0, std::upper_bound(x.begin(), x.end(), t) - x.begin() - 1));
        while (at_ + 1 < x.size() && x[at_ + 1] < t) ++at_;
        // Reached when t equals the last time or the curve has a single sample, so there is no
        // segment to interpolate along.
        if (at_ + 1 >= x.size()) return c_.Speed.back();
        const double span = x[at_ + 1] - x[at_];
        // A zero span (two equal times) takes the left sample's speed; the curves built below
        // never hold equal times.
        const double share = span > 0 ? (t - x[at_]) / span : 0;
        return c_.Speed[at_] + share * (c_.Speed[at_ + 1] - c_.Speed[at_]);
    }

  private:
    // Held by reference, so the curve must outlive the interpolator.
    const TSpeedCurve& c_;
    // Index of the current segment's left sample, kept between calls.
    std::size_t at_ = 0;
};

// Pearson's correlation of the run's speeds with the camera's at `offset`; NaN with too little
// overlap or no variation.
double Correlation(TInterpolator& camera, const TSpeedCurve& run, double offset) {
    // Sums only the run samples that land inside the camera's curve at this offset, so the overlap
    // shrinks as the offset nears either end.
    double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (std::size_t i = 0; i < run.Time.size(); ++i) {
        const double y = camera.At(run.Time[i] + offset);
        if (std::isnan(y)) continue;
        const double x = run.Speed[i];
        n += 1;
        sx += x;
        sy += y;
        sxx += x * x;
        syy += y * y;
        sxy += x * y;
    }
    if (n < 10) return std::nan("");
    // vx and vy are n times the variances; a flat curve, such as standing still throughout, gives
    // zero and no defined correlation.
    const double vx = sxx - sx * sx / n, vy = syy - sy * sy / n;
    if (!(vx > 0 && vy > 0)) return std::nan("");
    return (sxy - sx * sy / n) / std::sqrt(vx * vy);
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    // Any error, such as a path that does not exist, counts as not the same file.
    return fs::equivalent(a, b, ec);
}

// The camera time at which `clip` starts on the timeline of the recording that starts at
// `recording`; nothing when the clip is not one of its chapters.
std::optional<double> ChapterStart(const std::string& recording, const std::string& clip) {
    std::vector<std::string> chapters;
    std::string error;
    if (!FindChapters(recording, chapters, error)) return std::nullopt;
    // Chapter 1 is the recording itself and starts at 0; with chapters of 600 s and 612 s, the
    // third starts at 1212 s.
    double start = 0;
    for (const std::string& chapter : chapters) {
        if (SameFile(chapter, clip)) return start;
        double seconds = 0;
        // If one chapter's duration cannot be read, every later start is unknown, so nothing is
        // returned.
        if (!CameraFileSeconds(chapter, seconds, error)) return std::nullopt;
        start += seconds;
    }
    return std::nullopt;
}

TSpeedCurve RunCurve(const TLapDtRec& run) {
    TSpeedCurve c;
    for (const TLapDtSample& s : run.Samples) {
        const auto t = static_cast<double>(s.ElapsedSec);
        // Drops non-finite times and any time not after the last kept one, so the times strictly
        // increase as TInterpolator's search needs.
        if (!std::isfinite(t) || (!c.Time.empty() && t <= c.Time.back())) continue;
        c.Time.push_back(t);
        c.Speed.push_back(static_cast<double>(s.Speed));
    }
    return c;
}

TSpeedCurve CameraCurve(const TSession& camera) {
    TSpeedCurve c;
    for (const TSessionSample& s : camera.Samples) {
        if (!std::isfinite(s.CameraTime) || (!c.Time.empty() && s.CameraTime <= c.Time.back()))
            continue;
        c.Time.push_back(s.CameraTime);
        // A missing camera speed counts as 0, which keeps Time and Speed the same length.
        c.Speed.push_back(std::isfinite(s.Speed) ? s.Speed : 0);
    }
    return c;
}

std::string Number(double v, const char* format) {
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

}  // namespace

TSpeedMatch MatchSpeeds(const TSpeedCurve& camera, const TSpeedCurve& run, double estimate,
                        double reach) {
    TSpeedMatch m;
    if (!std::isfinite(estimate) || camera.Time.size() < 2 || run.Time.size() < 2) return m;
    TInterpolator at(camera);
    // With the defaults, 5 / 0.02 gives 250 steps each way: 501 offsets, with r[i] at estimate +
    // (i - 250) * 0.02. On a tie the earlier offset wins.
    const long steps = std::lround(reach / SpeedMatchStep);
    std::vector<double> r(static_cast<std::size_t>(2 * steps + 1), std::nan(""));
    long best = -1;
    for (long k = -steps; k <= steps; ++k) {
        const std::size_t i = static_cast<std::size_t>(k + steps);
        r[i] = Correlation(at, run, estimate + static_cast<double>(k) * SpeedMatchStep);
        if (!std::isnan(r[i]) && (best < 0 || r[i] > r[static_cast<std::size_t>(best)]))
            best = static_cast<long>(i);
    }
    if (best < 0) return m;
    const auto b = static_cast<std::size_t>(best);
    double shift = 0;
    // The parabola needs both neighbours defined; at the edge of the search or beside a NaN, the
    // best step stands unrefined.
    if (b > 0 && b + 1 < r.size() && !std::isnan(r[b - 1]) && !std::isnan(r[b + 1])) {
        const double curve = r[b - 1] - 2 * r[b] + r[b + 1];
        // Only a peak (negative curvature) is refined. For example, r = 0.80, 0.90, 0.86 gives
        // curve -0.14 and a shift of +0.21 steps, towards the higher neighbour.
        if (curve < 0) shift = std::clamp(0.5 * (r[b - 1] - r[b + 1]) / curve, -0.5, 0.5);
    }
    m.Found = true;
    m.Offset = estimate + (static_cast<double>(best - steps) + shift) * SpeedMatchStep;
    m.Correlation = r[b];
    return m;
}

std::optional<double> CameraTimeAtUtc(const TSession& camera, long double utc) {
    const std::vector<TSessionSample>& s = camera.Samples;
    if (s.empty() || !std::isfinite(static_cast<double>(utc))) return std::nullopt;
    // With one sample, camera time advances one second per UTC second from it.
    if (s.size() == 1) return s[0].CameraTime + static_cast<double>(utc - s[0].Time);
    auto after = std::lower_bound(
        s.begin(), s.end(), utc, [](const TSessionSample& x, long double t) { return x.Time < t; });
    // Before the first sample the first pair is used, and after the last the last pair, so their
    // line is extended.
    if (after == s.begin()) ++after;
    if (after == s.end()) --after;
    const TSessionSample& a = *(after - 1);
    const TSessionSample& b = *after;
    // Camera time runs with UTC; between samples the pair's own ratio keeps it exact.
    const long double share = (utc - a.Time) / (b.Time - a.Time);
    const double t = a.CameraTime + static_cast<double>(share) * (b.CameraTime - a.CameraTime);
    // A pair with equal UTC times gives a non-finite value, so nothing is returned.
    return std::isfinite(t) ? std::optional<double>(t) : std::nullopt;
}

TAutoSync FindSync(const TLapDtRec& run, const std::string& clip) {
    TAutoSync s;
    if (!run.CameraRecording.empty() && run.CameraStart) {
        if (const auto start = ChapterStart(run.CameraRecording, clip)) {
            s.Ok = true;
            // For example, a CameraStart of 700 s with the clip starting at 600 s in its recording
            // gives an offset of 100 s.
            s.Offset = *run.CameraStart - *start;
            s.How = "camera GPS";
            return s;
        }
    }
    if (!run.StartUtcMs) {
        s.Error = "the first run has no GPS time (a .dtb run)";
        return s;
    }
    const TSessionRead camera = ReadCameraSession(clip);
    if (!camera.Ok) {
        s.Error = camera.Message;
        return s;
    }
    const auto estimate =
        CameraTimeAtUtc(camera.Session, static_cast<long double>(*run.StartUtcMs) / 1000.0L);
    if (!estimate) {
        s.Error = clip + ": the camera's GPS times cannot place the runs";
        return s;
    }
    s.Ok = true;
    s.Offset = *estimate;
    s.How = "clocks";
    const TSpeedMatch m = MatchSpeeds(CameraCurve(camera.Session), RunCurve(run), *estimate);
    // The speed match replaces the clock estimate only at a correlation of at least 0.9; otherwise
    // the clocks stand and a warning says so.
    if (m.Found && m.Correlation >= GoodCorrelation) {
        s.Offset = m.Offset;
        s.How = "clocks + speed match " + Number(m.Correlation, "%.2f");
    } else {
        s.Warning = "the speeds of the runs and the camera do not match" +
                    (m.Found ? " (" + Number(m.Correlation, "%.2f") + ")" : std::string()) +
                    ": the clocks alone give the sync";
    }
    return s;
}

std::string SyncLine(double offset, const std::string& how) {
    return "sync: " + Number(offset, "%.3f") + " s (" + how + ")";
}
