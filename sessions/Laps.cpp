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
        bool jumped = false;
        for (std::size_t i = lap.First > 0 ? lap.First : 1; i <= lap.Last && i < samples.size();
             ++i)
            jumped = jumped || samples[i].Time - samples[i - 1].Time > MaxStepInLap;
        if (jumped) {
            ++split.ClockJumps;
            continue;
        }
        double top = std::max(SampleAt(samples, lap.Start).Speed, SampleAt(samples, lap.End).Speed);
        for (std::size_t i = lap.First; i < lap.Last; ++i) top = std::max(top, samples[i].Speed);
        lap.MaxSpeed = top;
        split.Laps.push_back(lap);
        if (split.Best < 0 || lap.Seconds() < split.Laps[split.Best].Seconds())
            split.Best = static_cast<int>(split.Laps.size() - 1);
    }
}

// Seconds around a lap change within which a crossing of the file's start line is looked for:
// an app can change its lap number a fix or two away from where the path crosses its line.
constexpr long double ChangeWindow = 5;
// Metres beside the gate's ends a crossing near a lap change may lie.
constexpr double ChangeBeside = 100;
// Seconds by which a lap time the file gives may miss where the path crosses the line (besides
// the step of the samples there): farther off, the time belongs to other rows.
constexpr long double LapTimeSlack = 2;

// The time where the step from sample j - 1 to j crosses the gate in its direction (either way
// for a gate without one); `beside`: how far past the gate's ends the crossing may lie.
bool StepCrossing(const std::vector<TSessionSample>& samples, std::size_t j,
                  const TGateFrame& frame, double beside, long double& at) {
    const TGateFrame::TPoint p = frame.At(samples[j - 1].Lat, samples[j - 1].Lon);
    const TGateFrame::TPoint q = frame.At(samples[j].Lat, samples[j].Lon);
    double sp = TGateFrame::Dot(p, frame.Normal);
    double sq = TGateFrame::Dot(q, frame.Normal);
    if (!frame.Directed && sp > 0 && sq <= 0) {
        sp = -sp;
        sq = -sq;
    }
    if (!(sp < 0 && sq >= 0)) return false;
    const double f = sp / (sp - sq);
    const double pa = TGateFrame::Dot(p, frame.Along);
    const double along = pa + f * (TGateFrame::Dot(q, frame.Along) - pa);
    if (!(std::fabs(along) <= frame.HalfLength + beside)) return false;
    at =
        samples[j - 1].Time + static_cast<long double>(f) * (samples[j].Time - samples[j - 1].Time);
    return true;
}

// Where the path crosses the gate at the lap change into sample i: on the step into it, else on
// the nearest step within ChangeWindow seconds.
bool CrossingAtChange(const std::vector<TSessionSample>& samples, std::size_t i,
                      const TGateFrame& frame, long double& at) {
    if (StepCrossing(samples, i, frame, INFINITY, at)) return true;
    const long double t = samples[i].Time;
    for (std::size_t d = 1; d < samples.size(); ++d) {
        const bool before = i > d && t - samples[i - d].Time <= ChangeWindow;
        const bool after = i + d < samples.size() && samples[i + d].Time - t <= ChangeWindow;
        if (!before && !after) return false;
        if (before && StepCrossing(samples, i - d, frame, ChangeBeside, at)) return true;
        if (after && StepCrossing(samples, i + d, frame, ChangeBeside, at)) return true;
    }
    return false;
}

// Crossings where the file's lap number changes, placed on the file's start line or else on a
// gate across the track where it first changes. Where the file gives the time of the lap that
// ends there, the crossing is its start plus that time.
TLapSplit SplitByLapNumbers(const TSession& session) {
    const std::vector<TSessionSample>& samples = session.Samples;
    const std::vector<TSession::TLapTime>& lapTimes = session.FileLapTimes;
    TLapSplit split;
    split.Source = TGateSource::FileLapNumbers;
    std::vector<int> numbers;
    bool haveGate = false;
    std::optional<TGateFrame> frame;
    std::size_t nextLapTime = 0;  // the file's lap times are taken in order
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
        long double at = samples[i].Time;  // on the sample that has the new number, unless the
                                           // gate says better
        const bool crossed = frame->Valid && CrossingAtChange(samples, i, *frame, at);
        bool timed = false;
        const int ending = samples[i - 1].Lap;
        if (!split.Crossings.empty() && !numbers.empty() && numbers.back() == ending) {
            for (std::size_t k = nextLapTime; k < lapTimes.size(); ++k) {
                if (lapTimes[k].Lap != ending) continue;
                const long double end = split.Crossings.back() + lapTimes[k].Seconds;
                const long double slack = LapTimeSlack + (samples[i].Time - samples[i - 1].Time);
                if (std::fabs(end - at) <= slack) {
                    at = end;
                    timed = true;
                    ++split.TimedByFile;
                    nextLapTime = k + 1;
                }
                break;
            }
        }
        if (!split.Crossings.empty() && !(at > split.Crossings.back())) {
            // A crossing found before the change before it: the change itself, if it is later.
            if (timed) --split.TimedByFile;
            timed = false;
            at = samples[i].Time;
            if (!(at > split.Crossings.back())) continue;
            if (session.FileGate) ++split.Uncrossed;
        } else if (!crossed && !timed && session.FileGate) {
            ++split.Uncrossed;
        }
        split.Crossings.push_back(at);
        numbers.push_back(samples[i].Lap);
    }
    MakeLaps(session, split, &numbers);
    return split;
}

// Beyond this (metres) the gate's flat frame no longer measures: the distance over the earth to
// the gate's middle does.
constexpr double FlatMetres = 1000;

// Where the track comes nearest to the gate, and its heading there.
void FindNearestPass(const std::vector<TSessionSample>& samples, TLapSplit& split) {
    const TGateFrame frame(split.Gate);
    if (!frame.Valid) return;
    const double lat = (split.Gate.Lat1 + split.Gate.Lat2) / 2;
    const double lon = (split.Gate.Lon1 + split.Gate.Lon2) / 2;
    for (const TSessionSample& s : samples) {
        double d = frame.Distance(frame.At(s.Lat, s.Lon));
        if (!(d <= FlatMetres)) d = sessiongeo::GreatCircleMetres(lat, lon, s.Lat, s.Lon);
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
    std::vector<long double> crossings =
        GateCrossingsOf(gate, samples.size(), [&samples](std::size_t i) {
            return TGatePathPoint{samples[i].Time, samples[i].Lat, samples[i].Lon};
        });
    // A path that begins on the gate (a gate set on its first point) crosses it there as it
    // moves off in the gate's direction, unless its first step already counted.
    constexpr double OnGateMetres = 0.01;
    const TGateFrame frame(gate);
    if (samples.size() < 2 || !frame.Valid || !frame.Directed ||
        (!crossings.empty() && crossings.front() <= samples[1].Time))
        return crossings;
    const TGateFrame::TPoint p = frame.At(samples[0].Lat, samples[0].Lon);
    const TGateFrame::TPoint q = frame.At(samples[1].Lat, samples[1].Lon);
    if (std::fabs(TGateFrame::Dot(p, frame.Normal)) <= OnGateMetres &&
        std::fabs(TGateFrame::Dot(p, frame.Along)) <= frame.HalfLength &&
        TGateFrame::Dot(q, frame.Normal) > OnGateMetres) {
        // The next counts once the path has been away from the gate, as after any crossing.
        std::size_t away = 1;
        while (away < samples.size() &&
               !(frame.Distance(frame.At(samples[away].Lat, samples[away].Lon)) > GateRearmMetres))
            ++away;
        const long double armed = away < samples.size() ? samples[away].Time : INFINITY;
        std::erase_if(crossings, [armed](long double t) { return t < armed; });
        crossings.insert(crossings.begin(), samples[0].Time);
    }
    return crossings;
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

std::string ClockJumpText(const TLapSplit& split) {
    if (split.ClockJumps == 0) return "";
    return " (" + std::to_string(split.ClockJumps) +
           " stretches between crossings span a jump of the clock: not laps)";
}

// Distances (metres) from which the report gives kilometres, and up to which it compares the
// track's heading with the gate's.
constexpr double KmMetres = 10'000;
constexpr double HeadingMetres = 100;

// Why a gate gave no lap: crossed once, or where the track came nearest and how it was heading.
std::string NoLapReason(const TLapSplit& split) {
    if (split.ClockJumps > 0) return ClockJumpText(split);
    if (split.Crossings.size() == 1) return " (the track crosses the gate only once)";
    if (std::isnan(split.NearestMetres)) return "";
    char text[160];
    const int metres = static_cast<int>(std::lround(std::min(split.NearestMetres, 1e9)));
    if (split.NearestMetres >= KmMetres) {
        std::snprintf(text, sizeof text, " (the track passes %d km from the gate)",
                      static_cast<int>(std::lround(std::min(split.NearestMetres, 1e9) / 1000)));
        return text;
    }
    // Far from the gate the heading there says nothing about the gate's direction.
    if (std::isnan(split.NearestHeading) || std::isnan(split.Gate.Bearing) ||
        split.NearestMetres > HeadingMetres) {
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
        if (split.TimedByFile > 0)
            text += " (" + std::to_string(split.TimedByFile) +
                    " laps timed by the file's own lap times)";
        if (split.Uncrossed > 0)
            text += " (" + std::to_string(split.Uncrossed) +
                    " lap changes without a crossing of the file's start line: cut at the first "
                    "point of the new lap)";
        if (split.InSessionOrder)
            text += " (the file's lap numbers repeat: laps numbered in session order)";
        text += ClockJumpText(split);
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
