// GPX 1.0 and 1.1 track points, read with expat (a streaming parser: the file is never held twice).
// Elements are matched by their local name: writers use many prefixes (and one misspells its
// namespace). A file that declares entities is refused: nothing a track needs comes from one, and
// their expansion is how hostile files exhaust memory or reach other files.
//
// A long file is read in parts on several threads, each part by its own parser: the header up to
// a track point, runs of whole track points, and the closing tags. Any part that is not exactly
// that (a segment break, a damaged tail) sends the whole file through one parser instead, so both
// ways give the same session.

#include <expat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "sessions/SessionReaders.h"
#include "sessions/SessionText.h"

namespace {

constexpr double MetresPerSecondToKmh = 3.6;
constexpr int AssumedSatellites = 8;   // a fix whose file gives no count
constexpr int DegradedSatellites = 3;  // a 2-D fix: drawn as a weak one
constexpr std::size_t MinPointsForPartial = 2;
constexpr std::size_t MaxValueChars = 64;  // longer texts are no value of ours
constexpr unsigned MaxParts = 8;
constexpr std::size_t ChunkBytes = std::size_t{16} << 20;  // handed to the parser at a time
constexpr const char* EntitiesRefused = "the file declares entities, which are not read";

double Number(std::string_view text) {
    double v = 0;
    text = sessiontext::Trim(text);
    return text.size() <= MaxValueChars && sessiontext::ParseDouble(text, v) ? v : NoValue;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// The name without its namespace prefix: namespaces are left alone (their declarations vary and
// one writer's is misspelt).
std::string_view LocalName(const XML_Char* qualified) {
    const std::string_view name(qualified);
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The children of a track point that carry a value, in the point or in its extensions.
enum class TField { None, Ele, Time, Speed, Course, Sat, Fix };

TField FieldOf(std::string_view name) {
    if (name == "ele") return TField::Ele;
    if (name == "time") return TField::Time;
    if (name == "speed") return TField::Speed;
    if (name == "course") return TField::Course;
    if (name == "sat") return TField::Sat;
    if (name == "fix") return TField::Fix;
    return TField::None;
}

// What one parser made of its text.
struct TPart {
    std::vector<TSessionSample> Samples;
    std::size_t Points = 0, BadPoints = 0, UntimedPoints = 0, FirstBadLine = 0;
    bool Error = false;
    std::size_t ErrorLine = 0;
    std::string ErrorText;
    std::vector<std::string> Open;  // elements around the track points open where the text ended
    bool InPoint = false;           // the text ended inside a track point
    std::size_t LastTagEnd = 0;     // byte offset after the last start or end tag read
};

// The state of one parser over its text. Everything inside a track point, a nested one included,
// belongs to that point.
class TPartReader {
  public:
    TPartReader(TPart& part, std::size_t firstLine) : part_(part), firstLine_(firstLine) {
        parser_ = XML_ParserCreate(nullptr);
        if (!parser_) throw std::bad_alloc();
        XML_SetUserData(parser_, this);
        XML_SetElementHandler(parser_, &TPartReader::Start, &TPartReader::End);
        XML_SetCharacterDataHandler(parser_, &TPartReader::Text);
        XML_SetEntityDeclHandler(parser_, &TPartReader::EntityDeclared);
        // A run of text ends at any markup: comments, instructions and sections too.
        XML_SetCommentHandler(parser_, [](void* self, const XML_Char*) { Self(self).EndRun(); });
        XML_SetProcessingInstructionHandler(
            parser_, [](void* self, const XML_Char*, const XML_Char*) { Self(self).EndRun(); });
        XML_SetCdataSectionHandler(
            parser_, [](void* self) { Self(self).EndRun(); },
            [](void* self) { Self(self).EndRun(); });
    }
    ~TPartReader() { XML_ParserFree(parser_); }
    TPartReader(const TPartReader&) = delete;
    TPartReader& operator=(const TPartReader&) = delete;

    // Hands the text on in pieces; false once the parser failed. Memory running out in a handler
    // stops the parser and is thrown here, past the C code.
    bool Feed(std::string_view text, bool last) {
        do {
            const std::size_t n = std::min(text.size(), ChunkBytes);
            const bool final = last && n == text.size();
            if (XML_Parse(parser_, text.data(), static_cast<int>(n), final) != XML_STATUS_OK) {
                if (outOfMemory_ || XML_GetErrorCode(parser_) == XML_ERROR_NO_MEMORY)
                    throw std::bad_alloc();
                Fail();
                return false;
            }
            text.remove_prefix(n);
        } while (!text.empty());
        return true;
    }

    // Where the text ended: inside a point or not, and with what open.
    void Finish() { part_.InPoint = depth_ > 0; }

  private:
    static TPartReader& Self(void* p) { return *static_cast<TPartReader*>(p); }

    // Runs a handler's work; no exception may cross the parser.
    template <typename F>
    void Guarded(F work) noexcept {
        try {
            work();
        } catch (...) {
            outOfMemory_ = true;
            XML_StopParser(parser_, XML_FALSE);
        }
    }

    std::size_t Line() const {
        return firstLine_ + static_cast<std::size_t>(XML_GetCurrentLineNumber(parser_)) - 1;
    }
    void MarkTagEnd() {
        part_.LastTagEnd = static_cast<std::size_t>(XML_GetCurrentByteIndex(parser_) +
                                                    XML_GetCurrentByteCount(parser_));
    }
    void Fail() {
        if (part_.Error) return;
        part_.Error = true;
        part_.ErrorLine = Line();
        part_.ErrorText = entities_ ? EntitiesRefused : XML_ErrorString(XML_GetErrorCode(parser_));
    }

    // A run of text counts for the value when it fits beside what the value holds.
    void EndRun() {
        if (field_ != TField::None && value_.size() + runLength_ <= MaxValueChars)
            value_.append(run_);
        run_.clear();
        runLength_ = 0;
    }

    static void Text(void* self, const XML_Char* s, int len) {
        Self(self).Guarded([&] { Self(self).OnText(s, len); });
    }
    static void Start(void* self, const XML_Char* qualified, const XML_Char** attributes) {
        Self(self).Guarded([&] { Self(self).OnStart(qualified, attributes); });
    }
    static void End(void* self, const XML_Char*) {
        Self(self).Guarded([&] { Self(self).OnEnd(); });
    }

    void OnText(const XML_Char* s, int len) {
        TPartReader& r = *this;
        if (r.field_ == TField::None) return;
        const auto n = static_cast<std::size_t>(len);
        if (r.runLength_ + n <= MaxValueChars) r.run_.append(s, n);
        r.runLength_ += n;
    }

    static void EntityDeclared(void* self, const XML_Char*, int, const XML_Char*, int,
                               const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*) {
        TPartReader& r = Self(self);
        r.entities_ = true;
        XML_StopParser(r.parser_, XML_FALSE);
    }

    void OnStart(const XML_Char* qualified, const XML_Char** attributes) {
        TPartReader& r = *this;
        r.EndRun();
        r.MarkTagEnd();
        const std::string_view name = LocalName(qualified);
        if (r.depth_ > 0) {
            ++r.depth_;
            r.field_ = FieldOf(name);
            r.value_.clear();
        } else if (name == "trkpt") {
            r.depth_ = 1;
            r.sample_ = TSessionSample{};
            r.fixSats_ = -1;
            r.hasTime_ = false;
            bool latOk = false, lonOk = false;
            for (const XML_Char** a = attributes; *a; a += 2) {
                const std::string_view attribute = LocalName(a[0]);
                if (attribute == "lat") {
                    r.sample_.Lat = Number(Trimmed(a[1]));
                    latOk = !std::isnan(r.sample_.Lat);
                } else if (attribute == "lon") {
                    r.sample_.Lon = Number(Trimmed(a[1]));
                    lonOk = !std::isnan(r.sample_.Lon);
                }
            }
            r.pointOk_ = latOk && lonOk;
            ++r.part_.Points;
            r.field_ = TField::None;
        } else {
            r.part_.Open.emplace_back(qualified);
        }
    }

    void OnEnd() {
        TPartReader& r = *this;
        r.EndRun();
        r.MarkTagEnd();
        if (r.depth_ == 0) {
            if (!r.part_.Open.empty()) r.part_.Open.pop_back();
            return;
        }
        if (--r.depth_ > 0) {
            r.EndField();
            return;
        }
        r.EndPoint();
    }

    void EndField() {
        const std::string_view value = Trimmed(value_);
        TSessionSample& s = sample_;
        switch (field_) {
            case TField::Ele:
                s.Alt = Number(value);
                break;
            case TField::Time:
                hasTime_ = sessiontext::ParseIsoTime(value, s.Time);
                break;
            case TField::Speed:
                s.Speed = Number(value) * MetresPerSecondToKmh;
                break;
            case TField::Course:
                s.Course = Number(value);
                break;
            case TField::Sat: {
                const double v = Number(value);
                if (v >= 0 && v < 1000) s.Sats = static_cast<int>(v);
                break;
            }
            case TField::Fix:
                fixSats_ = value == "none" ? 0 : value == "2d" ? DegradedSatellites : -1;
                break;
            case TField::None:
                break;
        }
        field_ = TField::None;
    }

    void EndPoint() {
        if (!pointOk_ || !hasTime_) {
            ++part_.BadPoints;
            if (pointOk_) ++part_.UntimedPoints;
            if (part_.FirstBadLine == 0) part_.FirstBadLine = Line();
            return;
        }
        TSessionSample& s = sample_;
        if (fixSats_ >= 0) s.Sats = s.Sats < 0 ? fixSats_ : std::min(s.Sats, fixSats_);
        if (s.Sats < 0) s.Sats = AssumedSatellites;
        part_.Samples.push_back(s);
    }

    XML_Parser parser_ = nullptr;
    TPart& part_;
    std::size_t firstLine_;
    bool entities_ = false;
    bool outOfMemory_ = false;
    int depth_ = 0;  // within the current track point; 0 outside one
    bool pointOk_ = false, hasTime_ = false;
    int fixSats_ = -1;
    TSessionSample sample_;
    TField field_ = TField::None;
    std::string value_;  // of the field being read
    std::string run_;    // the text since the last markup, while it may still fit
    std::size_t runLength_ = 0;
};

// Track points in the text, at most: room for their samples is taken at once.
std::size_t CountPoints(std::initializer_list<std::string_view> pieces) {
    std::size_t n = 0;
    for (const std::string_view piece : pieces)
        for (std::size_t at = piece.find("<trkpt"); at != std::string_view::npos;
             at = piece.find("<trkpt", at + 6))
            ++n;
    return std::min(n, MaxSessionSamples);
}

// Reads the track points of the pieces of one document; line numbers count from `firstLine`. An
// unfinished document ends without the parser being told: what it read so far is all.
void ReadPart(std::initializer_list<std::string_view> pieces, std::size_t firstLine, TPart& part,
              bool finished = true) {
    part.Samples.reserve(CountPoints(pieces));
    TPartReader reader(part, firstLine);
    std::size_t left = pieces.size();
    for (const std::string_view piece : pieces)
        if (!reader.Feed(piece, --left == 0 && finished)) break;
    reader.Finish();
}

std::size_t Lines(std::string_view s) {
    return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n'));
}

// The parts of a long file read on `threads` threads; false where the file is not plain enough
// for that (the caller then reads it whole).
bool ReadInParts(std::string_view bytes, unsigned threads, TPart& whole) {
    static constexpr std::string_view Open = "<trkpt", Close = "</trkpt>";
    const std::size_t first = bytes.find(Open);
    const std::size_t lastClose = bytes.rfind(Close);
    if (first == std::string_view::npos || lastClose == std::string_view::npos || lastClose < first)
        return false;
    const std::size_t end = lastClose + Close.size();
    // Cuts before a track point, about evenly apart.
    std::vector<std::size_t> cuts{0};
    for (unsigned k = 1; k < threads; ++k) {
        const std::size_t at = bytes.find(Open, std::max(first, bytes.size() * k / threads));
        if (at == std::string_view::npos || at >= end) break;
        if (at > cuts.back()) cuts.push_back(at);
    }
    if (cuts.size() < 2) return false;
    cuts.push_back(end);

    const std::size_t count = cuts.size() - 1;
    std::vector<TPart> parts(count);
    std::vector<std::size_t> firstLines(count, 1);
    for (std::size_t k = 1; k < count; ++k)
        firstLines[k] = firstLines[k - 1] + Lines(bytes.substr(cuts[k - 1], cuts[k] - cuts[k - 1]));
    // A part that runs out of memory is read again by the whole file's reader, which reports it.
    std::vector<char> failed(count, 0);
    auto read = [&](std::size_t k) noexcept {
        try {
            const std::string_view text = bytes.substr(cuts[k], cuts[k + 1] - cuts[k]);
            if (k == 0)  // unfinished: the header's elements close in the tail
                ReadPart({text}, 1, parts[0], false);
            else  // between two cuts lie only whole track points: under a root of their own
                ReadPart({"<r>", text, "</r>"}, firstLines[k], parts[k]);
        } catch (...) {
            failed[k] = 1;
        }
    };
    {
        std::vector<std::thread> helpers;
        for (std::size_t k = 1; k < count; ++k) {
            try {
                helpers.emplace_back(read, k);
            } catch (...) {
                read(k);
            }
        }
        read(0);
        for (std::thread& t : helpers) t.join();
    }
    if (std::find(failed.begin(), failed.end(), 1) != failed.end()) return false;
    // The header part ends on a tag (not inside a comment, a section or a point), and nothing went
    // wrong anywhere.
    const TPart& head = parts[0];
    const std::string_view headText = bytes.substr(0, cuts[1]);
    const std::size_t lastMark = headText.find_last_not_of(" \t\r\n");
    if (head.Error || head.Open.empty() || head.InPoint || lastMark == std::string_view::npos ||
        headText[lastMark] != '>' || head.LastTagEnd != lastMark + 1)
        return false;
    for (std::size_t k = 1; k < count; ++k)
        if (parts[k].Error) return false;
    // The tail closes what the header opened, and holds nothing broken.
    std::string opened;
    for (const std::string& name : head.Open) opened.append("<").append(name).append(">");
    TPart closing;
    ReadPart({opened, bytes.substr(end)}, 1, closing);
    if (closing.Error || closing.Points > 0) return false;

    std::size_t samples = 0;
    for (const TPart& p : parts) samples += p.Samples.size();
    whole.Samples.reserve(samples);
    for (TPart& p : parts) {
        whole.Points += p.Points;
        whole.BadPoints += p.BadPoints;
        whole.UntimedPoints += p.UntimedPoints;
        if (whole.FirstBadLine == 0) whole.FirstBadLine = p.FirstBadLine;
        whole.Samples.insert(whole.Samples.end(), p.Samples.begin(), p.Samples.end());
        std::vector<TSessionSample>().swap(p.Samples);
    }
    return true;
}

}  // namespace

TSessionRead ReadGpx(std::string_view bytes, std::size_t minPartBytes) {
    TSessionRead r;
    TSession& session = r.Session;
    session.Format = TSessionFormat::Gpx;
    TSessionRepairs& repairs = session.Repairs;

    TPart all;
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, MaxParts);
    const bool inParts = minPartBytes > 0 && bytes.size() / std::max(threads, 2u) >= minPartBytes &&
                         threads > 1 && ReadInParts(bytes, threads, all);
    if (!inParts) {
        all = TPart{};
        ReadPart({bytes}, 1, all);
    }
    repairs.BadRowsDropped = all.BadPoints - all.UntimedPoints;
    repairs.UntimedPointsDropped = all.UntimedPoints;
    if (all.Samples.size() > MaxSessionSamples) {
        repairs.BeyondLimitDropped = all.Samples.size() - MaxSessionSamples;
        all.Samples.resize(MaxSessionSamples);
    }
    session.Samples = std::move(all.Samples);
    if (all.Error) {
        const std::string where = "line " + std::to_string(all.ErrorLine) + ": " + all.ErrorText;
        if (all.ErrorText == EntitiesRefused) session.Samples.clear();
        if (session.Samples.size() < MinPointsForPartial || all.ErrorText == EntitiesRefused) {
            r.Message = where;
            return r;
        }
        // A damaged or cut-off file: what came before is kept, and the report says where it
        // stopped.
        repairs.Truncation = where;
    }
    if (all.Points == 0) {
        r.Message = "no track points";
        return r;
    }
    if (session.Samples.empty()) {
        r.Message = all.UntimedPoints == all.Points
                        ? "no track point with a time (" + std::to_string(all.Points) +
                              " points without a time)"
                        : "no track point with a position and a time (" +
                              std::to_string(all.Points) +
                              " points, the first bad one ends at line " +
                              std::to_string(all.FirstBadLine) + ")";
        return r;
    }
    r.Ok = CloseSession(session, r.Message);
    return r;
}
