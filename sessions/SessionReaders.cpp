#include "sessions/SessionReaders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <new>
#include <system_error>
#include <vector>

#include "rundata/SystemFiles.h"
#include "sessions/SessionGeo.h"
#include "sessions/SessionText.h"

using namespace sessiontext;

std::string_view FormatName(TSessionFormat format) {
    switch (format) {
        case TSessionFormat::Gpx:
            return "GPX";
        case TSessionFormat::Nmea:
            return "NMEA";
        case TSessionFormat::RaceChrono:
            return "RaceChrono CSV";
        case TSessionFormat::Vbox:
            return "VBOX";
        case TSessionFormat::Fit:
            return "FIT";
        case TSessionFormat::TrackAddict:
            return "TrackAddict CSV";
        case TSessionFormat::RaceRender:
            return "RaceRender CSV";
        case TSessionFormat::Gpmf:
            return "GoPro";
        case TSessionFormat::Unknown:
            break;
    }
    return "unknown";
}

namespace {

// Enough for a first line of any length a logger writes and a CSV header after long notes.
constexpr std::size_t DetectBytes = SessionHeadBytes;

bool IsUpperAlnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool LooksLikeSentence(std::string_view line) {
    if (line.size() < 7 || line[0] != '$') return false;
    for (std::size_t i = 1; i < 6; ++i)
        if (!IsUpperAlnum(line[i])) return false;
    return line[6] == ',' && line.find('*') != std::string_view::npos;
}

// The first bytes of UTF-16 text as ASCII (other characters as '?'); empty when it is not UTF-16
// (by its byte order mark, or by a '<' beside a zero byte).
std::string NarrowUtf16(std::string_view head) {
    bool little;
    if (head.substr(0, 2) == "\xFF\xFE" || head.substr(0, 2) == std::string_view("<\0", 2))
        little = true;
    else if (head.substr(0, 2) == "\xFE\xFF" || head.substr(0, 2) == std::string_view("\0<", 2))
        little = false;
    else
        return {};
    std::string narrow;
    const std::size_t mark = static_cast<unsigned char>(head[0]) >= 0xFE ? 2 : 0;
    for (std::size_t i = mark; i + 1 < head.size(); i += 2) {
        const char lo = head[little ? i : i + 1], hi = head[little ? i + 1 : i];
        narrow += hi == 0 && static_cast<unsigned char>(lo) < 0x80 ? lo : '?';
    }
    return narrow;
}

}  // namespace

TSessionFormat DetectSessionFormat(std::string_view head) {
    head = head.substr(0, DetectBytes);
    if (head.size() >= 12 && (head[0] == 12 || head[0] == 14) && head.substr(8, 4) == ".FIT")
        return TSessionFormat::Fit;
    if (IsBrokenFitHeader(head)) return TSessionFormat::Fit;
    if (const std::string narrow = NarrowUtf16(head); !narrow.empty()) {
        // Only XML comes in UTF-16: the parser reads it as it is.
        return DetectSessionFormat(narrow) == TSessionFormat::Gpx ? TSessionFormat::Gpx
                                                                  : TSessionFormat::Unknown;
    }
    if (head.substr(0, 3) == "\xEF\xBB\xBF") head.remove_prefix(3);
    const std::size_t first = head.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return TSessionFormat::Unknown;
    head.remove_prefix(first);
    if (head[0] == '<') {
        // The root element by its local name: "<gpx" or "<prefix:gpx".
        for (std::size_t at = head.find("gpx"); at != std::string_view::npos;
             at = head.find("gpx", at + 1)) {
            if (at == 0 || (head[at - 1] != '<' && head[at - 1] != ':')) continue;
            const std::size_t after = at + 3;
            if (after < head.size() && head[after] != ' ' && head[after] != '>' &&
                head[after] != '\t' && head[after] != '\r' && head[after] != '\n')
                continue;
            std::size_t open = at - 1;
            while (open > 0 && head[open] != '<' && head[open] != ' ') --open;
            if (head[open] == '<') return TSessionFormat::Gpx;
        }
        return TSessionFormat::Unknown;
    }
    if (StartsWithNoCase(head, "File created on")) return TSessionFormat::Vbox;
    TLines lines(head);
    std::string_view line;
    std::vector<std::string_view> fields;
    while (lines.Next(line)) {
        const std::string_view t = Trim(line);
        if (t == "[header]" || t == "[column names]" || t == "[data]") return TSessionFormat::Vbox;
        if (t == "Format,3") return TSessionFormat::RaceChrono;
        if (StartsWithNoCase(t, "# RaceRender Data:")) return TSessionFormat::TrackAddict;
        SplitFields(t, ',', fields);
        if (fields.size() >= 3 && StartsWithNoCase(Trim(fields[0]), "timestamp"))
            return TSessionFormat::RaceChrono;
        if (fields.size() >= 3 && EqualsNoCase(Trim(fields[0]), "Time") &&
            std::any_of(fields.begin(), fields.end(),
                        [](std::string_view n) { return EqualsNoCase(Trim(n), "Latitude"); }))
            return std::any_of(
                       fields.begin(), fields.end(),
                       [](std::string_view n) { return EqualsNoCase(Trim(n), "GPS_Update"); })
                       ? TSessionFormat::TrackAddict
                       : TSessionFormat::RaceRender;
        // A sentence wherever it starts: binary frames of a u-blox receiver can come before.
        for (std::size_t at = t.find('$'); at != std::string_view::npos; at = t.find('$', at + 1))
            if (LooksLikeSentence(t.substr(at))) return TSessionFormat::Nmea;
    }
    return TSessionFormat::Unknown;
}

namespace {

// Opens a regular file without blocking on anything else; `size` is its length.
bool OpenRegular(const std::string& path, TFileHandle& file, std::int64_t& size,
                 std::string& error) {
    file = TFileHandle(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.IsOpen()) {
        error = SystemErrorText(errno);
        return false;
    }
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) {
        error = SystemErrorText(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = "not a file";
        return false;
    }
    size = info.st_size;
    return true;
}

// Reads up to `size` bytes from the start; fewer when the file is shorter by now.
bool ReadUpTo(int fd, std::string& bytes, std::size_t size, std::string& error) {
    bytes.resize(size);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, bytes.data() + got, size - got, static_cast<off_t>(got));
        if (n < 0) {
            if (errno == EINTR) continue;
            error = SystemErrorText(errno);
            return false;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return true;
}

// The first bytes of the regular file at `path`, as many as recognise a format.
bool ReadHead(const std::string& path, std::string& head) {
    TFileHandle file;
    std::int64_t size = 0;
    std::string error;
    return OpenRegular(path, file, size, error) &&
           ReadUpTo(file.Get(), head,
                    static_cast<std::size_t>(
                        std::clamp<std::int64_t>(size, 0, static_cast<std::int64_t>(DetectBytes))),
                    error);
}

}  // namespace

TSessionRead ReadSession(std::string_view bytes) {
    switch (DetectSessionFormat(bytes)) {
        case TSessionFormat::Gpx:
            return ReadGpx(bytes);
        case TSessionFormat::Nmea:
            return ReadNmea(bytes);
        case TSessionFormat::RaceChrono:
            return ReadRaceChrono(bytes);
        case TSessionFormat::Vbox:
            return ReadVbox(bytes);
        case TSessionFormat::Fit:
            return ReadFit(bytes);
        case TSessionFormat::TrackAddict:
        case TSessionFormat::RaceRender:
            return ReadTrackAddict(bytes);
        case TSessionFormat::Gpmf:  // read from a camera file's track, never from plain bytes
        case TSessionFormat::Unknown:
            break;
    }
    TSessionRead r;
    r.Message = bytes.empty() ? std::string(EmptyFileMessage)
                              : std::string(NotReadMessage) + LooksLike(bytes);
    return r;
}

std::string LooksLike(std::string_view head) {
    const auto at = [&](std::size_t offset, std::string_view magic) {
        return offset <= head.size() && head.substr(offset, magic.size()) == magic;
    };
    const auto holds = [&](std::string_view text) {
        return head.substr(0, DetectBytes).find(text) != std::string_view::npos;
    };
    if (head.empty()) return std::string("; ") + EmptyFileMessage;
    const char* kind = nullptr;
    if (at(8, ".FIT"))
        kind = "a FIT activity file";
    else if (at(0, "PK\x03\x04"))
        kind = holds("xl/") ? "an Excel workbook" : holds(".kml") ? "a KMZ map" : "a ZIP archive";
    else if (at(0, "\xD0\xCF\x11\xE0"))
        kind = "an Excel workbook (or another Office document)";
    else if (at(4, "ftyp") || (at(0, "RIFF") && at(8, "AVI ")) || at(0, "\x1A\x45\xDF\xA3"))
        kind = "a video";
    else if (at(0, "\x89PNG") || at(0, "\xFF\xD8\xFF"))
        kind = "a picture";
    else if (holds("<kml"))
        kind = "KML (a map, without times)";
    else if (holds("<TrainingCenterDatabase"))
        kind = "a TCX activity file";
    return kind ? std::string("; it looks like ") + kind : std::string();
}

std::string LooksLikeFile(const std::string& path) {
    std::string head;
    return ReadHead(path, head) ? LooksLike(head) : std::string();
}

bool IsSessionFile(const std::string& path) {
    std::string head;
    return ReadHead(path, head) && DetectSessionFormat(head) != TSessionFormat::Unknown;
}

TSessionRead ReadSessionFile(const std::string& path) {
    TSessionRead r;
    TFileHandle file;
    std::int64_t size = 0;
    std::string error;
    if (!OpenRegular(path, file, size, error)) {
        r.Message = path + ": " + error;
        return r;
    }
    if (size > MaxSessionFileBytes) {
        // Rounded up: a file just over the limit must not read as the limit itself.
        r.Message = path + ": too large for a session file (" +
                    std::to_string((size + (1 << 20) - 1) >> 20) + " MB, at most " +
                    std::to_string(MaxSessionFileBytes >> 20) + " MB)";
        return r;
    }
    try {
        std::string bytes;
        if (!ReadUpTo(file.Get(), bytes, static_cast<std::size_t>(size), error)) {
            r.Message = path + ": " + error;
            return r;
        }
        r = ReadSession(bytes);
    } catch (const std::bad_alloc&) {
        r = TSessionRead{};
        r.Message = NoMemoryMessage;
    }
    if (!r.Ok) r.Message = path + ": " + r.Message;
    return r;
}

namespace {

constexpr double MaxSpeedKmh = 2000;        // beyond any vehicle a lap is timed in
constexpr double MaxAltitude = 100'000;     // metres
constexpr double DerivedSpeedWindow = 0.5;  // seconds over which a derived speed is smoothed
constexpr double LoneStep = 1.0;  // seconds, to spread a last time shared by several samples

bool UsablePosition(const TSessionSample& s) {
    return std::isfinite(static_cast<double>(s.Time)) && std::isfinite(s.Lat) &&
           std::isfinite(s.Lon) && std::fabs(s.Lat) <= 90 && std::fabs(s.Lon) <= 180 &&
           !(s.Lat == 0 && s.Lon == 0);  // what some loggers write while they have no fix
}

void CleanValues(TSessionSample& s) {
    if (!std::isfinite(s.Speed) || s.Speed < 0 || s.Speed > MaxSpeedKmh) s.Speed = NoValue;
    if (std::isfinite(s.Course)) {
        s.Course = std::fmod(s.Course, 360.0);
        if (s.Course < 0) s.Course += 360;
        if (s.Course >= 360) s.Course = 0;
    } else {
        s.Course = NoValue;
    }
    if (!std::isfinite(s.Alt) || std::fabs(s.Alt) > MaxAltitude) s.Alt = NoValue;
    if (s.Sats < -1) s.Sats = -1;
}

void SpreadSharedTimes(std::vector<TSessionSample>& samples, std::size_t& spread) {
    const std::size_t n = samples.size();
    for (std::size_t a = 0; a < n;) {
        std::size_t b = a + 1;
        while (b < n && samples[b].Time == samples[a].Time) ++b;
        if (b - a > 1) {
            const long double t = samples[a].Time;
            long double step;
            if (b < n)
                step = samples[b].Time - t;
            else if (a > 0)
                step = t - samples[a - 1].Time;
            else
                step = LoneStep;
            const long double each = step / static_cast<long double>(b - a);
            for (std::size_t j = 1; j < b - a; ++j)
                samples[a + j].Time = t + each * static_cast<long double>(j);
            spread += b - a - 1;
        }
        a = b;
    }
}

// Speed over the neighbours' step, smoothed over about half a second, where the file has none.
void DeriveSpeeds(std::vector<TSessionSample>& samples) {
    const std::size_t n = samples.size();
    if (std::none_of(samples.begin(), samples.end(),
                     [](const TSessionSample& s) { return std::isnan(s.Speed); }))
        return;
    std::vector<double> raw(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t a = i > 0 ? i - 1 : i, b = i + 1 < n ? i + 1 : i;
        const double dt = static_cast<double>(samples[b].Time - samples[a].Time);
        if (dt > 0)
            raw[i] =
                sessiongeo::Metres(samples[a].Lat, samples[a].Lon, samples[b].Lat, samples[b].Lon) /
                dt * 3.6;
    }
    // A window of +-0.25 s slides over the samples.
    std::size_t lo = 0, hi = 0;
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const long double t = samples[i].Time;
        while (hi < n && samples[hi].Time - t <= DerivedSpeedWindow / 2) sum += raw[hi++];
        while (t - samples[lo].Time > DerivedSpeedWindow / 2) sum -= raw[lo++];
        if (std::isnan(samples[i].Speed))
            samples[i].Speed =
                std::min(MaxSpeedKmh, std::max(0.0, sum / static_cast<double>(hi - lo)));
    }
}

// Course of the step between the neighbours where the file has none; standing still keeps the
// course before.
void DeriveCourses(std::vector<TSessionSample>& samples) {
    const std::size_t n = samples.size();
    double last = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::isnan(samples[i].Course)) {
            last = samples[i].Course;
            continue;
        }
        const std::size_t a = i > 0 ? i - 1 : i, b = i + 1 < n ? i + 1 : i;
        double bearing = 0;
        if (sessiongeo::Bearing(samples[a].Lat, samples[a].Lon, samples[b].Lat, samples[b].Lon,
                                bearing))
            last = bearing;
        samples[i].Course = last;
    }
}

// The rate of distinct fixes: rows that repeat the position before them (other sources' rows
// interleaved between two fixes) are not fixes of their own. That holds while moving; a receiver
// standing still repeats its position fix after fix, so a log that hardly moves is timed by all of
// its steps.
double MedianRate(const std::vector<TSessionSample>& samples) {
    constexpr double MovingKmh = 3;
    constexpr std::size_t EnoughMoving = 5;
    std::vector<double> moving, all;
    std::size_t lastFix = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        all.push_back(static_cast<double>(samples[i].Time - samples[i - 1].Time));
        if (samples[i].Lat == samples[i - 1].Lat && samples[i].Lon == samples[i - 1].Lon) continue;
        if (samples[i].Speed >= MovingKmh && samples[lastFix].Speed >= MovingKmh)
            moving.push_back(static_cast<double>(samples[i].Time - samples[lastFix].Time));
        lastFix = i;
    }
    std::vector<double>& steps = moving.size() >= EnoughMoving ? moving : all;
    if (steps.empty()) return 0;
    auto mid = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2);
    std::nth_element(steps.begin(), mid, steps.end());
    return *mid > 0 ? 1.0 / *mid : 0;
}

// Metres per second between two samples; 0 when no time passes.
double StepSpeed(const TSessionSample& a, const TSessionSample& b) {
    const double dt = static_cast<double>(b.Time - a.Time);
    return dt > 0 ? sessiongeo::Metres(a.Lat, a.Lon, b.Lat, b.Lon) / dt : 0;
}

// Drops single samples that jump away and back at a speed far beyond the file's own around them
// (a walk with one fix 183 m off): both steps to the sample are that fast, the step past it is
// not. The speeds around are the steps next to those two and the file's speeds at the neighbours.
// Beside a gap in the recording the step across the gap says nothing: there the step to the
// sample on the other side of its neighbour stands in for it.
void DropJumps(std::vector<TSessionSample>& samples, std::size_t& dropped) {
    constexpr double Factor = 3;   // times the speed around
    constexpr double Margin = 15;  // m/s on top: GPS noise at a standstill
    constexpr double KmhToMs = 1 / 3.6;
    constexpr long double GapSeconds = 2;  // a step longer than this and than GapSteps times
    constexpr long double GapSteps = 5;    // the step on the other side is a gap
    const std::size_t n = samples.size();
    if (n < 3) return;
    const auto gap = [](const TSessionSample& a, const TSessionSample& b, long double other) {
        const long double step = b.Time - a.Time;
        return step > GapSeconds && step > GapSteps * other;
    };
    std::size_t kept = 1;  // samples[0, kept) stay; the first and last always do
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const TSessionSample& prev = samples[kept - 1];
        const TSessionSample& s = samples[i];
        const TSessionSample& next = samples[i + 1];
        double around = StepSpeed(prev, next);
        if (kept >= 2) around = std::max(around, StepSpeed(samples[kept - 2], prev));
        if (i + 2 < n) around = std::max(around, StepSpeed(next, samples[i + 2]));
        for (const double v : {prev.Speed, next.Speed})
            if (std::isfinite(v)) around = std::max(around, v * KmhToMs);
        const double limit = Factor * around + Margin;
        const bool to = StepSpeed(prev, s) > limit, from = StepSpeed(s, next) > limit;
        const bool jump = (to && from) ||
                          (from && i + 2 < n && gap(prev, s, next.Time - s.Time) &&
                           StepSpeed(s, samples[i + 2]) > limit) ||
                          (to && kept >= 2 && gap(s, next, s.Time - prev.Time) &&
                           StepSpeed(samples[kept - 2], s) > limit);
        if (jump) {
            ++dropped;
            continue;
        }
        samples[kept++] = s;
    }
    samples[kept++] = samples[n - 1];
    samples.resize(kept);
}

// Why the times cannot give a run, or empty when they can: at least two distinct times, and at
// most half of the samples repeating the time before them.
// `inFile`: the points the file has, those dropped before included.
std::string ImplausibleTimes(const std::vector<TSessionSample>& samples, std::size_t inFile) {
    std::size_t repeats = 0;
    for (std::size_t i = 1; i < samples.size(); ++i)
        if (samples[i].Time == samples[i - 1].Time) ++repeats;
    const std::size_t n = samples.size();
    if (repeats + 1 == n && n > 1 && inFile > n)
        return "the " + std::to_string(n) + " points with a usable time and position (of " +
               std::to_string(inFile) +
               " in the file) carry one time: no run can be timed from them";
    if (repeats + 1 == n)
        return n == 1 ? "only one point with a usable time and position: no run can be timed"
                      : "all " + std::to_string(n) +
                            " points carry one time: no run can be timed from them";
    if (repeats * 2 > n)
        return std::to_string(repeats) + " of " + std::to_string(n) +
               " points repeat the time before them: the file's times cannot time a run";
    return {};
}

}  // namespace

std::string NoDataRowsMessage(std::size_t dropped, std::size_t firstBadLine) {
    return dropped > 0 ? "no readable data row (" + std::to_string(dropped) +
                             " dropped, the first at line " + std::to_string(firstBadLine) + ")"
                       : "no data rows";
}

bool CloseSession(TSession& session, std::string& message) {
    std::vector<TSessionSample>& samples = session.Samples;
    TSessionRepairs& repairs = session.Repairs;
    const std::size_t inFile = samples.size() + repairs.BadRowsDropped +
                               repairs.UntimedPointsDropped + repairs.VoidFixesDropped +
                               repairs.DuplicateRowsDropped + repairs.BeyondLimitDropped +
                               repairs.OutOfOrderDropped;
    if (samples.size() > MaxSessionSamples) {
        repairs.BeyondLimitDropped += samples.size() - MaxSessionSamples;
        samples.resize(MaxSessionSamples);
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        TSessionSample s = samples[i];
        if (!UsablePosition(s)) {
            ++repairs.BadRowsDropped;
            continue;
        }
        if (kept > 0 && s.Time < samples[kept - 1].Time) {
            ++repairs.OutOfOrderDropped;
            continue;
        }
        CleanValues(s);
        samples[kept++] = s;
    }
    samples.resize(kept);
    if (samples.empty()) {
        message = "no sample with a usable time and position";
        return false;
    }
    message = ImplausibleTimes(samples, inFile);
    if (!message.empty()) return false;
    SpreadSharedTimes(samples, repairs.DuplicateTimesSpread);
    DropJumps(samples, repairs.JumpsDropped);
    DeriveSpeeds(samples);
    DeriveCourses(samples);
    session.SampleRateHz = MedianRate(samples);
    return true;
}
