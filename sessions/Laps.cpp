#include "sessions/Laps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>

#include "sessions/SessionGeo.h"

using sessiongeo::TPoint;

namespace {

// Where a sample at time `t` would be: interpolated between the samples around it.
TSessionSample SampleAt(const std::vector<TSessionSample>& samples, long double t) {
    const auto it =
        std::lower_bound(samples.begin(), samples.end(), t,
                         [](const TSessionSample& s, long double time) { return s.Time < time; });
    if (it == samples.end()) return samples.back();
    if (it == samples.begin() || it->Time == t) return *it;
    const TSessionSample& a = *(it - 1);
    const TSessionSample& b = *it;
    const double f = static_cast<double>((t - a.Time) / (b.Time - a.Time));
    auto lin = [f](double x, double y) {
        if (std::isnan(x)) return y;
        if (std::isnan(y)) return x;
        return x + f * (y - x);
    };
    TSessionSample s;
    s.Time = t;
    s.Lat = a.Lat + f * (b.Lat - a.Lat);
    s.Lon = a.Lon + f * (b.Lon - a.Lon);
    s.Speed = lin(a.Speed, b.Speed);
    s.Alt = lin(a.Alt, b.Alt);
    if (std::isnan(a.Course) || std::isnan(b.Course)) {
        s.Course = lin(a.Course, b.Course);
    } else {  // along the shorter arc
        double d = b.Course - a.Course;
        if (d > 180) d -= 360;
        if (d < -180) d += 360;
        s.Course = std::fmod(a.Course + f * d + 360, 360.0);
    }
    s.Sats = a.Sats < 0 ? b.Sats : b.Sats < 0 ? a.Sats : std::min(a.Sats, b.Sats);
    s.Lap = b.Lap;
    return s;
}

std::size_t FirstAfter(const std::vector<TSessionSample>& samples, long double t) {
    return static_cast<std::size_t>(
        std::upper_bound(samples.begin(), samples.end(), t,
                         [](long double time, const TSessionSample& s) { return time < s.Time; }) -
        samples.begin());
}

std::size_t FirstNotBefore(const std::vector<TSessionSample>& samples, long double t) {
    return static_cast<std::size_t>(
        std::lower_bound(samples.begin(), samples.end(), t,
                         [](const TSessionSample& s, long double time) { return s.Time < time; }) -
        samples.begin());
}

// The laps between consecutive crossings, numbered from `numbers` where given and each names one
// lap (they increase), else in session order from 1.
void MakeLaps(const TSession& session, TLapSplit& split, const std::vector<int>* numbers) {
    const std::vector<TSessionSample>& samples = session.Samples;
    const std::size_t count = split.Crossings.empty() ? 0 : split.Crossings.size() - 1;
    if (numbers && count > 0 &&
        std::adjacent_find(numbers->begin(), numbers->begin() + static_cast<std::ptrdiff_t>(count),
                           std::greater_equal<int>()) !=
            numbers->begin() + static_cast<std::ptrdiff_t>(count)) {
        numbers = nullptr;
        split.InSessionOrder = true;
    }
    for (std::size_t k = 0; k < count; ++k) {
        TLap lap;
        lap.Number = numbers ? (*numbers)[k] : static_cast<int>(k + 1);
        lap.Start = split.Crossings[k];
        lap.End = split.Crossings[k + 1];
        lap.First = FirstAfter(samples, lap.Start);
        lap.Last = std::max(lap.First, FirstNotBefore(samples, lap.End));
        double top = std::max(SampleAt(samples, lap.Start).Speed, SampleAt(samples, lap.End).Speed);
        for (std::size_t i = lap.First; i < lap.Last; ++i) top = std::max(top, samples[i].Speed);
        lap.MaxSpeed = top;
        split.Laps.push_back(lap);
        if (split.Best < 0 || lap.Seconds() < split.Laps[split.Best].Seconds())
            split.Best = static_cast<int>(split.Laps.size() - 1);
    }
}

// Crossings where the file's lap number changes, placed on the file's start line or else on a
// gate across the track where it first changes.
TLapSplit SplitByLapNumbers(const TSession& session) {
    const std::vector<TSessionSample>& samples = session.Samples;
    TLapSplit split;
    split.Source = TGateSource::FileLapNumbers;
    std::vector<int> numbers;
    bool haveGate = false;
    std::optional<TGateFrame> frame;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (samples[i].Lap < 0 || samples[i].Lap == samples[i - 1].Lap) continue;
        if (!haveGate) {
            // The file's own start line where it gives one: at a low rate the first sample of a
            // new lap lies well past the line.
            split.Gate = session.FileGate
                             ? *session.FileGate
                             : GateAcross(samples[i].Lat, samples[i].Lon, samples[i].Course);
            frame.emplace(split.Gate);
            haveGate = true;
        }
        long double f = 1;  // on the sample that has the new number, unless the gate says better
        if (frame->Valid) {
            const TGateFrame::TPoint p = frame->At(samples[i - 1].Lat, samples[i - 1].Lon);
            const TGateFrame::TPoint q = frame->At(samples[i].Lat, samples[i].Lon);
            const double sp = TGateFrame::Dot(p, frame->Normal);
            const double sq = TGateFrame::Dot(q, frame->Normal);
            if (sp < 0 && sq >= 0) f = sp / (sp - sq);
        }
        split.Crossings.push_back(samples[i - 1].Time +
                                  f * (samples[i].Time - samples[i - 1].Time));
        numbers.push_back(samples[i].Lap);
    }
    MakeLaps(session, split, &numbers);
    return split;
}

// Where the track comes nearest to the gate, and its heading there.
void FindNearestPass(const std::vector<TSessionSample>& samples, TLapSplit& split) {
    const TGateFrame frame(split.Gate);
    if (!frame.Valid) return;
    for (const TSessionSample& s : samples) {
        const double d = frame.Distance(frame.At(s.Lat, s.Lon));
        if (!(d >= split.NearestMetres)) {  // NaN at first
            split.NearestMetres = d;
            split.NearestHeading = s.Course;
        }
    }
}

TLapSplit SplitAtGate(const TSession& session, const TGate& gate, TGateSource source) {
    TLapSplit split;
    split.Source = source;
    split.Gate = gate;
    split.Crossings = GateCrossings(session.Samples, gate);
    MakeLaps(session, split, nullptr);
    if (split.Laps.empty()) FindNearestPass(session.Samples, split);
    return split;
}

TLapDtSample ToRunSample(const TSessionSample& s, long double start) {
    TLapDtSample out;
    out.ElapsedSec = s.Time - start;
    out.ElapsedDays = static_cast<double>(out.ElapsedSec / 86400.0L);
    out.Lat = s.Lat;
    out.Lon = s.Lon;
    out.Alt = std::isnan(s.Alt) ? 0 : s.Alt;
    out.Speed = std::isnan(s.Speed) ? 0 : s.Speed;
    const double course = std::isnan(s.Course) ? 0 : s.Course;
    out.Heading = std::fmod(course + 180.0, 360.0);
    out.SatCount = s.Sats < 0 ? AssumedSatellites : s.Sats;
    return out;
}

// Distance along the samples, in km from the first.
void AddDistances(std::vector<TLapDtSample>& samples) {
    long double km = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        km += sessiongeo::Metres(
                  static_cast<double>(samples[i - 1].Lat), static_cast<double>(samples[i - 1].Lon),
                  static_cast<double>(samples[i].Lat), static_cast<double>(samples[i].Lon)) /
              1000.0L;
        samples[i].Distance = km;
    }
}

}  // namespace

std::vector<long double> GateCrossings(const std::vector<TSessionSample>& samples, TGate gate) {
    return GateCrossingsOf(gate, samples.size(), [&samples](std::size_t i) {
        return TGatePathPoint{samples[i].Time, samples[i].Lat, samples[i].Lon};
    });
}

TLapSplit SplitLaps(const TSession& session, const TGate* fallback, TGateSource fallbackSource) {
    std::vector<TLapSplit> tried;
    if (session.HasLapNumbers) tried.push_back(SplitByLapNumbers(session));
    if (tried.empty() || tried.back().Laps.empty()) {
        if (session.FileGate)
            tried.push_back(SplitAtGate(session, *session.FileGate, TGateSource::FileGate));
    }
    if ((tried.empty() || tried.back().Laps.empty()) && fallback)
        tried.push_back(SplitAtGate(session, *fallback, fallbackSource));
    for (TLapSplit& split : tried)
        if (!split.Laps.empty()) {
            split.FallbackIgnored = fallback && fallbackSource == TGateSource::User &&
                                    split.Source != TGateSource::User;
            return std::move(split);
        }
    // No source gives a lap: the first one tried, with its crossings, or no gate at all.
    return tried.empty() ? TLapSplit{} : std::move(tried.front());
}

bool StartLineOfRun(const TLapDtRec& run, TGate& gate) {
    if (run.Samples.empty()) return false;
    const TLapDtSample& s = run.Samples.front();
    const double lat = static_cast<double>(s.Lat), lon = static_cast<double>(s.Lon);
    const double heading = static_cast<double>(s.Heading);
    if (!std::isfinite(lat) || !std::isfinite(lon) || !std::isfinite(heading)) return false;
    gate = GateAcross(lat, lon, std::fmod(heading + 180.0, 360.0));
    return true;
}

bool GateAtNearestSample(const TLapDtRec& run, double lat, double lon, TGate& gate) {
    if (!std::isfinite(lat) || !std::isfinite(lon)) return false;
    const sessiongeo::TPlane plane(lat, lon);
    double best = INFINITY;
    const TLapDtSample* nearest = nullptr;
    for (const TLapDtSample& s : run.Samples) {
        const TPoint p = plane.At(static_cast<double>(s.Lat), static_cast<double>(s.Lon));
        const double d = std::hypot(p.X, p.Y);
        if (d < best) {  // NaN never wins
            best = d;
            nearest = &s;
        }
    }
    if (!nearest || !std::isfinite(static_cast<double>(nearest->Heading))) return false;
    gate = GateAcross(static_cast<double>(nearest->Lat), static_cast<double>(nearest->Lon),
                      std::fmod(static_cast<double>(nearest->Heading) + 180.0, 360.0));
    return true;
}

std::vector<TLapDtSample> LapSamples(const TSession& session, const TLap& lap) {
    std::vector<TLapDtSample> out;
    if (session.Samples.empty()) return out;
    out.reserve(lap.Last - lap.First + 2);
    out.push_back(ToRunSample(SampleAt(session.Samples, lap.Start), lap.Start));
    for (std::size_t i = lap.First; i < lap.Last && i < session.Samples.size(); ++i)
        out.push_back(ToRunSample(session.Samples[i], lap.Start));
    out.push_back(ToRunSample(SampleAt(session.Samples, lap.End), lap.Start));
    AddDistances(out);
    return out;
}

std::vector<TLapDtSample> WholeSessionSamples(const TSession& session) {
    std::vector<TLapDtSample> out;
    if (session.Samples.empty()) return out;
    out.reserve(session.Samples.size());
    const long double start = session.Samples.front().Time;
    for (const TSessionSample& s : session.Samples) out.push_back(ToRunSample(s, start));
    AddDistances(out);
    return out;
}

std::string FormatLapTime(long double seconds) {
    if (!std::isfinite(seconds) || seconds < 0 || seconds > 1e9L) return "-";
    const long long ms = std::llround(seconds * 1000.0L);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%lld:%02lld.%03lld", ms / 60000, ms / 1000 % 60, ms % 1000);
    return buf;
}

namespace {

std::string SourceText(TGateSource source) {
    switch (source) {
        case TGateSource::FileLapNumbers:
            return "the file's lap numbers";
        case TGateSource::FileGate:
            return "the file's start line";
        case TGateSource::User:
            return "the given gate";
        case TGateSource::Slot0:
            return "the start line of the first run";
        case TGateSource::None:
            break;
    }
    return "no gate";
}

// Why a gate gave no lap: crossed once, or where the track came nearest and how it was heading.
std::string NoLapReason(const TLapSplit& split) {
    if (split.Crossings.size() == 1) return " (the track crosses the gate only once)";
    if (std::isnan(split.NearestMetres)) return "";
    char text[160];
    const int metres = static_cast<int>(std::lround(std::min(split.NearestMetres, 1e9)));
    if (std::isnan(split.NearestHeading) || std::isnan(split.Gate.Bearing)) {
        std::snprintf(text, sizeof text, " (the track passes %d m from the gate)", metres);
        return text;
    }
    const int heading = static_cast<int>(std::lround(split.NearestHeading)) % 360;
    const int bearing = static_cast<int>(std::lround(split.Gate.Bearing)) % 360;
    const double apart =
        std::fabs(std::remainder(split.NearestHeading - split.Gate.Bearing, 360.0));
    std::snprintf(text, sizeof text,
                  " (the track passes %d m from the gate, heading %d against the gate's %d%s)",
                  metres, heading, bearing, apart > 90 ? ": reversed?" : "");
    return text;
}

void AddCount(std::string& text, std::size_t n, const char* what) {
    if (n == 0) return;
    if (!text.empty()) text += ", ";
    text += std::to_string(n) + " " + what;
}

}  // namespace

std::string SessionReport(const std::string& fileName, const TSession& session,
                          const TLapSplit& split) {
    std::string text = fileName + ": " + std::string(FormatName(session.Format)) + ", " +
                       std::to_string(session.Samples.size()) + " points";
    char rate[32];
    std::snprintf(rate, sizeof rate, " at %.1f Hz", session.SampleRateHz);
    text += rate;
    if (split.Laps.empty()) {
        text += split.Source == TGateSource::None ? ", no start/finish line: loaded whole"
                                                  : ", no lap at " + SourceText(split.Source) +
                                                        ": loaded whole" + NoLapReason(split);
    } else {
        const TLap& best = split.Laps[split.Best];
        text += ", " + std::to_string(split.Laps.size()) +
                (split.Laps.size() == 1 ? " lap" : " laps") + " by " + SourceText(split.Source) +
                ", best L" + std::to_string(best.Number) + " " + FormatLapTime(best.Seconds());
        if (split.InSessionOrder)
            text += " (the file's lap numbers repeat: laps numbered in session order)";
        if (split.FallbackIgnored)
            text += "; the file's own laps were used and the given gate ignored";
    }
    const TSessionRepairs& r = session.Repairs;
    std::string repaired;
    AddCount(repaired, r.DuplicateTimesSpread, "duplicate times spread");
    AddCount(repaired, r.BadSentencesDropped - r.TrailingTextDropped, "bad sentences dropped");
    AddCount(repaired, r.TrailingTextDropped, "sentences ending in unexpected characters dropped");
    AddCount(repaired, r.DuplicateRowsDropped, "duplicate rows dropped");
    AddCount(repaired, r.VoidFixesDropped, "void fixes dropped");
    AddCount(repaired, r.BadRowsDropped, "unreadable points dropped");
    AddCount(repaired, r.UntimedPointsDropped, "points without a time dropped");
    AddCount(repaired, r.OutOfOrderDropped, "points out of time order dropped");
    AddCount(repaired, r.JumpsDropped, "points jumping far off the track dropped");
    AddCount(repaired, r.BeyondLimitDropped, "points beyond the limit dropped");
    AddCount(repaired, r.DamagedTelemetryLost, "points lost in damaged telemetry");
    if (r.BadChecksum) {
        if (!repaired.empty()) repaired += ", ";
        repaired += "checksum wrong: read all the same";
    }
    if (!r.Truncation.empty()) {
        if (!repaired.empty()) repaired += ", ";
        repaired += "read up to a fault (" + r.Truncation + ")";
    }
    text += "; repaired: " + (repaired.empty() ? std::string("nothing") : repaired);
    return text;
}
