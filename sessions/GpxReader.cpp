// GPX 1.0 and 1.1 track points. Elements are matched by their local name: writers use many
// prefixes (and one misspells its namespace). A file that declares entities is refused: nothing a
// track needs comes from one, and their expansion is how hostile files exhaust memory or reach
// other files.
//
// expat (a streaming parser: the file is never held twice) is the reader whose results count. A
// long file is cut into its header, pieces of whole track points and its closing tags; the pieces
// are read on several threads. A piece of nothing but plain ASCII elements and text is read by
// pugixml's in-place tree parser (a small tree per piece), a few times faster; any other piece
// (entities, comments, sections, other characters, a point without a time, a malformed piece) is
// streamed through expat instead. Anything else in the file (a segment break between pieces, a
// damaged tail, a document type, an encoding other than UTF-8) sends the whole file through one
// expat parser, so every way gives the same session.

#include <expat.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <exception>
#include <new>
#include <pugixml.hpp>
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
std::string_view LocalName(std::string_view name) {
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

// One track point as its attributes and fields are read, whichever parser reads them.
class TPointValues {
  public:
    void Attribute(std::string_view qualified, std::string_view value) {
        const std::string_view name = LocalName(qualified);
        if (name == "lat") {
            sample_.Lat = Number(Trimmed(value));
            latOk_ = !std::isnan(sample_.Lat);
        } else if (name == "lon") {
            sample_.Lon = Number(Trimmed(value));
            lonOk_ = !std::isnan(sample_.Lon);
        }
    }

    void Field(TField field, std::string_view text) {
        const std::string_view value = Trimmed(text);
        TSessionSample& s = sample_;
        switch (field) {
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
    }

    bool Located() const { return latOk_ && lonOk_; }
    bool Timed() const { return hasTime_; }

    // The sample of a located, timed point.
    TSessionSample Sample() const {
        TSessionSample s = sample_;
        if (fixSats_ >= 0) s.Sats = s.Sats < 0 ? fixSats_ : std::min(s.Sats, fixSats_);
        if (s.Sats < 0) s.Sats = AssumedSatellites;
        return s;
    }

  private:
    TSessionSample sample_;
    bool latOk_ = false, lonOk_ = false, hasTime_ = false;
    int fixSats_ = -1;
};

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
    explicit TPartReader(TPart& part) : part_(part) {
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

    std::size_t Line() const { return static_cast<std::size_t>(XML_GetCurrentLineNumber(parser_)); }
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
            r.point_ = TPointValues{};
            for (const XML_Char** a = attributes; *a; a += 2) r.point_.Attribute(a[0], a[1]);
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
        point_.Field(field_, value_);
        field_ = TField::None;
    }

    void EndPoint() {
        if (!point_.Located() || !point_.Timed()) {
            ++part_.BadPoints;
            if (point_.Located()) ++part_.UntimedPoints;
            if (part_.FirstBadLine == 0) part_.FirstBadLine = Line();
            return;
        }
        part_.Samples.push_back(point_.Sample());
    }

    XML_Parser parser_ = nullptr;
    TPart& part_;
    bool entities_ = false;
    bool outOfMemory_ = false;
    int depth_ = 0;  // within the current track point; 0 outside one
    TPointValues point_;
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

// Reads the track points of the pieces of one document. An unfinished document ends without the
// parser being told: what it read so far is all.
void ReadPart(std::initializer_list<std::string_view> pieces, TPart& part, bool finished = true) {
    part.Samples.reserve(CountPoints(pieces));
    TPartReader reader(part);
    std::size_t left = pieces.size();
    for (const std::string_view piece : pieces)
        if (!reader.Feed(piece, --left == 0 && finished)) break;
    reader.Finish();
}

std::size_t Lines(std::string_view s) {
    return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n'));
}

// Bytes a piece for the tree parser never holds, because expat reads them otherwise or refuses
// them: entities and character references, comments, sections, instructions ("&", "!", "?",
// "]]>"), control characters and anything beyond ASCII. Looked for 16 bytes at a time.
bool PlainBytes(std::string_view text) {
    using TBytes = unsigned char __attribute__((vector_size(16)));
    const auto all = [](unsigned char c) {
        TBytes v;
        for (std::size_t k = 0; k < sizeof v; ++k) v[k] = c;
        return v;
    };
    const auto notPlain = [&](const TBytes& v) {
        return ((v < all(0x20)) & (v != all('\t')) & (v != all('\n')) & (v != all('\r'))) |
               (v >= all(0x80)) | (v == all('&')) | (v == all('!')) | (v == all('?')) |
               (v == all(']'));
    };
    TBytes found{};
    std::size_t at = 0;
    for (TBytes v; at + sizeof v <= text.size(); at += sizeof v) {
        std::memcpy(&v, text.data() + at, sizeof v);
        found |= notPlain(v);
    }
    TBytes last{};  // the rest, padded with spaces
    for (std::size_t k = 0; k < sizeof last; ++k)
        last[k] = at + k < text.size() ? static_cast<unsigned char>(text[at + k]) : ' ';
    found |= notPlain(last);
    for (std::size_t k = 0; k < sizeof found; ++k)
        if (found[k]) return false;
    return true;
}

// What pugixml takes and expat refuses in plain bytes: a "<" in an attribute's value and an
// attribute given twice.
bool PlainAttributes(const pugi::xml_node& element) {
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
        if (std::strchr(a.value(), '<')) return false;
        for (pugi::xml_attribute b = element.first_attribute(); b != a; b = b.next_attribute())
            if (std::strcmp(a.name(), b.name()) == 0) return false;
    }
    return true;
}

// Reads pieces of plain track points with pugixml, in place in a copy of the piece: the tree of a
// piece takes a few times its size, and only one piece is held at a time. The tree is walked in
// document order, as expat's handlers see it: a point's fields come from the leaf elements inside
// it, however deep, each giving its field the leaf's text (none when longer than a value of ours);
// other elements give nothing.
class TTreeReader : private pugi::xml_tree_walker {
  public:
    // The track points of a piece of whole elements; false where the piece is more than plain
    // located and timed points, for expat to read.
    bool Read(std::string_view text, TPart& part) {
        if (!PlainBytes(text)) return false;
        buffer_.assign(text.begin(), text.end());
        const pugi::xml_parse_result parsed = document_.load_buffer_inplace(
            buffer_.data(), buffer_.size(), pugi::parse_eol | pugi::parse_wconv_attribute,
            pugi::encoding_utf8);
        if (!parsed) return false;
        part_ = &part;
        inPoint_ = false;
        leaf_ = TField::None;
        if (!document_.traverse(*this)) return false;
        EndLeaf(-1);
        return EndPoint(-1);
    }

  private:
    bool for_each(pugi::xml_node& node) override {
        const int depth = this->depth();
        const pugi::xml_node_type type = node.type();
        // The field's text; an element inside the field's takes its place below.
        if (leaf_ != TField::None && depth == leafDepth_ + 1 && type == pugi::node_pcdata) {
            leafText_ = node.value();
            return true;
        }
        EndLeaf(depth);
        if (!EndPoint(depth)) return false;
        if (type != pugi::node_element) return true;
        if (!PlainAttributes(node)) return false;
        const std::string_view name = LocalName(node.name());
        if (!inPoint_) {
            if (name == "trkpt") {
                inPoint_ = true;
                pointDepth_ = depth;
                point_ = TPointValues{};
                for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
                    point_.Attribute(a.name(), a.value());
                ++part_->Points;
            }
            return true;
        }
        leaf_ = FieldOf(name);
        leafDepth_ = depth;
        leafText_ = {};
        return true;
    }

    // A walk at `depth` has left the field's element: its text is its value.
    void EndLeaf(int depth) {
        if (leaf_ == TField::None || depth > leafDepth_) return;
        point_.Field(leaf_, leafText_.size() <= MaxValueChars ? leafText_ : std::string_view());
        leaf_ = TField::None;
    }

    // A walk at `depth` has left the point: false where it is not located and timed.
    bool EndPoint(int depth) {
        if (!inPoint_ || depth > pointDepth_) return true;
        inPoint_ = false;
        if (!point_.Located() || !point_.Timed()) return false;
        part_->Samples.push_back(point_.Sample());
        return true;
    }

    std::vector<char> buffer_;
    pugi::xml_document document_;
    TPart* part_ = nullptr;
    bool inPoint_ = false;
    int pointDepth_ = 0;
    TPointValues point_;
    TField leaf_ = TField::None;  // of the element being read while it may still be a leaf
    int leafDepth_ = 0;
    std::string_view leafText_;
};

// The first bytes of a file whose pieces can be read apart from its header: no document type
// (which may declare entities or default attributes), and UTF-8 or ASCII text.
bool PlainHeader(std::string_view head) {
    if (head.find('\0') != std::string_view::npos ||
        head.find("<!DOCTYPE") != std::string_view::npos)
        return false;
    static constexpr std::string_view Bom = "\xEF\xBB\xBF";
    if (head.substr(0, Bom.size()) == Bom) head.remove_prefix(Bom.size());
    if (head.substr(0, 5) != "<?xml") return head.empty() || head[0] == '<' || IsSpace(head[0]);
    const std::string_view declaration = head.substr(0, head.find("?>"));
    const std::size_t at = declaration.find("encoding");
    if (at == std::string_view::npos) return true;
    const std::size_t open = declaration.find_first_of("\"'", at);
    if (open == std::string_view::npos) return false;
    const std::size_t close = declaration.find(declaration[open], open + 1);
    const std::string_view name = declaration.substr(open + 1, close - open - 1);
    return sessiontext::EqualsNoCase(name, "UTF-8") || sessiontext::EqualsNoCase(name, "US-ASCII");
}

// A stretch of whole track points and what was read from it.
struct TPiece {
    std::size_t Begin = 0, End = 0;
    TPart Part;
    bool Streamed = false;  // read by expat
};

// A long file read in pieces of about `pieceBytes` on up to `threads` threads; false where the
// file is not plain enough for that (the caller then reads it whole).
bool ReadInParts(std::string_view bytes, std::size_t pieceBytes, unsigned threads, TPart& whole,
                 TGpxParts* report) {
    static constexpr std::string_view Open = "<trkpt", Close = "</trkpt>";
    const std::size_t first = bytes.find(Open);
    const std::size_t lastClose = bytes.rfind(Close);
    if (first == std::string_view::npos || lastClose == std::string_view::npos || lastClose < first)
        return false;
    const std::size_t end = lastClose + Close.size();
    const std::string_view headText = bytes.substr(0, first);
    if (!PlainHeader(headText)) return false;

    // The header ends on a tag (not inside a comment, a section or a point) and opens the
    // elements around the points; the tail closes them and holds nothing broken.
    TPart head;
    ReadPart({headText}, head, false);
    const std::size_t lastMark = headText.find_last_not_of(" \t\r\n");
    if (head.Error || head.Open.empty() || head.InPoint || lastMark == std::string_view::npos ||
        headText[lastMark] != '>' || head.LastTagEnd != lastMark + 1)
        return false;
    std::string opened;
    for (const std::string& name : head.Open) opened.append("<").append(name).append(">");
    TPart closing;
    ReadPart({opened, bytes.substr(end)}, closing);
    if (closing.Error || closing.Points > 0) return false;

    // Cuts before a track point, about `pieceBytes` apart.
    std::vector<TPiece> pieces;
    for (std::size_t at = first; at < end;) {
        std::size_t next = bytes.find(Open, std::min(at + pieceBytes, end));
        if (next == std::string_view::npos || next > end) next = end;
        pieces.push_back(TPiece{at, next, {}, false});
        at = next;
    }

    // Between two cuts lie only whole track points: a piece's points are read apart from the
    // rest, by the tree parser or else under a root of their own by expat; any piece that fails
    // (or runs out of memory) has the whole file's reader read it again, which reports it.
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    auto read = [&]() noexcept {
        try {
            TTreeReader tree;
            for (std::size_t k = next++; k < pieces.size() && !failed; k = next++) {
                TPiece& p = pieces[k];
                const std::string_view text = bytes.substr(p.Begin, p.End - p.Begin);
                if (tree.Read(text, p.Part)) continue;
                p.Part = TPart{};
                p.Streamed = true;
                ReadPart({"<r>", text, "</r>"}, p.Part);
                if (p.Part.Error) failed = true;
            }
        } catch (...) {
            failed = true;
        }
    };
    {
        std::vector<std::thread> helpers;
        const std::size_t helping = std::min<std::size_t>(threads, pieces.size()) - 1;
        for (std::size_t k = 0; k < helping; ++k) {
            try {
                helpers.emplace_back(read);
            } catch (...) {
                break;
            }
        }
        read();
        for (std::thread& t : helpers) t.join();
    }
    if (failed) return false;

    std::size_t samples = 0;
    for (const TPiece& p : pieces) samples += p.Part.Samples.size();
    whole.Samples.reserve(samples);
    for (TPiece& p : pieces) {
        TPart& part = p.Part;
        whole.Points += part.Points;
        whole.BadPoints += part.BadPoints;
        whole.UntimedPoints += part.UntimedPoints;
        // A piece's lines were counted from its own start.
        if (whole.FirstBadLine == 0 && part.FirstBadLine != 0)
            whole.FirstBadLine = Lines(bytes.substr(0, p.Begin)) + part.FirstBadLine;
        whole.Samples.insert(whole.Samples.end(), part.Samples.begin(), part.Samples.end());
        std::vector<TSessionSample>().swap(part.Samples);
        if (report) ++(p.Streamed ? report->Streamed : report->Tree);
    }
    return true;
}

}  // namespace

TSessionRead ReadGpx(std::string_view bytes, std::size_t minPartBytes, TGpxParts* report) {
    TSessionRead r;
    TSession& session = r.Session;
    session.Format = TSessionFormat::Gpx;
    TSessionRepairs& repairs = session.Repairs;

    TPart all;
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, MaxParts);
    if (report) *report = TGpxParts{};
    const bool inParts = minPartBytes > 0 && bytes.size() >= minPartBytes &&
                         ReadInParts(bytes, minPartBytes, threads, all, report);
    if (!inParts) {
        if (report) *report = TGpxParts{};
        all = TPart{};
        ReadPart({bytes}, all);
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
