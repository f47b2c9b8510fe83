// GPX 1.0 and 1.1 track points, read with Qt's XML stream reader. Elements are matched by their
// local name: writers use many prefixes (and one misspells its namespace).
//
// A long file is read in parts on several threads, each part by its own stream reader: the
// header up to a track point, runs of whole track points, and the closing tags. Any part that is
// not exactly that (a segment break, an entity from the header, a damaged tail) sends the whole
// file through one reader instead, so both ways give the same session.

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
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
constexpr qsizetype MaxValueChars = 64;  // longer texts are no value of ours
constexpr unsigned MaxParts = 8;

// The text as ASCII in `out`; false when it is longer or holds anything else.
bool Ascii(QStringView text, char (&out)[MaxValueChars], std::string_view& ascii) {
    text = text.trimmed();
    if (text.size() > MaxValueChars) return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c > 127) return false;
        out[i] = static_cast<char>(c);
    }
    ascii = std::string_view(out, static_cast<std::size_t>(text.size()));
    return true;
}

double Number(QStringView text) {
    char buf[MaxValueChars];
    std::string_view ascii;
    double v = 0;
    return Ascii(text, buf, ascii) && sessiontext::ParseDouble(ascii, v) ? v : NoValue;
}

bool Time(QStringView text, long double& seconds) {
    char buf[MaxValueChars];
    std::string_view ascii;
    return Ascii(text, buf, ascii) && sessiontext::ParseIsoTime(ascii, seconds);
}

// The name without its namespace prefix: the stream reader leaves namespaces alone here (their
// declarations vary and one writer's is misspelt), which also spares it resolving each one.
QStringView LocalName(QStringView qualified) {
    const qsizetype colon = qualified.lastIndexOf(u':');
    return colon < 0 ? qualified : qualified.sliced(colon + 1);
}

// The children of a track point that carry a value, in the point or in its extensions.
enum class TField { None, Ele, Time, Speed, Course, Sat, Fix };

TField FieldOf(QStringView name) {
    if (name == u"ele") return TField::Ele;
    if (name == u"time") return TField::Time;
    if (name == u"speed") return TField::Speed;
    if (name == u"course") return TField::Course;
    if (name == u"sat") return TField::Sat;
    if (name == u"fix") return TField::Fix;
    return TField::None;
}

// What one reader made of its text.
struct TPart {
    std::vector<TSessionSample> Samples;
    std::size_t Points = 0, BadPoints = 0, FirstBadLine = 0;
    bool Error = false;
    QXmlStreamReader::Error ErrorCode = QXmlStreamReader::NoError;
    qint64 ErrorLine = 0, ErrorOffset = 0;
    std::string ErrorText;
    std::vector<QString> Open;  // elements around the track points open where the text ended
    bool InPoint = false;       // the text ended inside a track point
    qint64 LastTokenEnd = 0;    // offset after the last whole token read
};

// Reads the track points of `text`; line numbers count from `firstLine`. Everything inside a
// track point, a nested one included, belongs to that point.
void ReadPart(const QByteArray& text, qint64 firstLine, TPart& part) {
    QXmlStreamReader xml(text);
    xml.setNamespaceProcessing(false);
    int depth = 0;  // within the current track point; 0 outside one
    bool pointOk = false, hasTime = false;
    int fixSats = -1;
    TSessionSample s;
    TField field = TField::None;
    QString value;  // of the field being read
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::Invalid) break;
        part.LastTokenEnd = xml.characterOffset();
        if (token == QXmlStreamReader::Characters) {
            if (field != TField::None && value.size() + xml.text().size() <= MaxValueChars)
                value.append(xml.text());
        } else if (token == QXmlStreamReader::StartElement) {
            const QStringView name = LocalName(xml.qualifiedName());
            if (depth > 0) {
                ++depth;
                field = FieldOf(name);
                value.resize(0);
            } else if (name == u"trkpt") {
                depth = 1;
                s = TSessionSample{};
                fixSats = -1;
                hasTime = false;
                bool latOk = false, lonOk = false;
                for (const QXmlStreamAttribute& a : xml.attributes()) {
                    const QStringView attribute = LocalName(a.qualifiedName());
                    if (attribute == u"lat") {
                        s.Lat = Number(a.value());
                        latOk = !std::isnan(s.Lat);
                    } else if (attribute == u"lon") {
                        s.Lon = Number(a.value());
                        lonOk = !std::isnan(s.Lon);
                    }
                }
                pointOk = latOk && lonOk;
                ++part.Points;
                field = TField::None;
            } else {
                part.Open.emplace_back(xml.qualifiedName().toString());
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == 0) {
                if (!part.Open.empty()) part.Open.pop_back();
                continue;
            }
            if (--depth > 0) {
                switch (field) {
                    case TField::Ele:
                        s.Alt = Number(value);
                        break;
                    case TField::Time:
                        hasTime = Time(value, s.Time);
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
                    case TField::Fix: {
                        const QStringView fix = QStringView(value).trimmed();
                        fixSats = fix == u"none" ? 0 : fix == u"2d" ? DegradedSatellites : -1;
                        break;
                    }
                    case TField::None:
                        break;
                }
                field = TField::None;
                continue;
            }
            if (!pointOk || !hasTime) {
                ++part.BadPoints;
                if (part.FirstBadLine == 0)
                    part.FirstBadLine = static_cast<std::size_t>(firstLine + xml.lineNumber() - 1);
                continue;
            }
            if (fixSats >= 0) s.Sats = s.Sats < 0 ? fixSats : std::min(s.Sats, fixSats);
            if (s.Sats < 0) s.Sats = AssumedSatellites;
            part.Samples.push_back(s);
        }
    }
    part.InPoint = depth > 0;
    if (xml.hasError()) {
        part.Error = true;
        part.ErrorCode = xml.error();
        part.ErrorLine = firstLine + xml.lineNumber() - 1;
        part.ErrorOffset = xml.characterOffset();
        part.ErrorText = xml.errorString().toStdString();
    }
}

// The length of UTF-8 text in UTF-16 units, as the stream reader counts its offsets.
qint64 Utf16Length(std::string_view s) {
    qint64 n = 0;
    for (const char c : s) {
        const auto b = static_cast<unsigned char>(c);
        if ((b & 0xC0) != 0x80) ++n;
        if (b >= 0xF0) ++n;  // a surrogate pair
    }
    return n;
}

QByteArray Raw(std::string_view s) {
    return QByteArray::fromRawData(s.data(), static_cast<qsizetype>(s.size()));
}

qint64 Lines(std::string_view s) { return std::count(s.begin(), s.end(), '\n'); }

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
    std::vector<qint64> firstLines(count, 1);
    auto read = [&](std::size_t k) {
        const std::string_view text = bytes.substr(cuts[k], cuts[k + 1] - cuts[k]);
        if (k == 0) {
            ReadPart(Raw(text), 1, parts[0]);
        } else {
            // Between two cuts lie only whole track points: under a root of their own.
            QByteArray wrapped;
            wrapped.reserve(static_cast<qsizetype>(text.size()) + 8);
            wrapped.append("<r>")
                .append(text.data(), static_cast<qsizetype>(text.size()))
                .append("</r>");
            ReadPart(wrapped, firstLines[k], parts[k]);
        }
    };
    for (std::size_t k = 1; k < count; ++k)
        firstLines[k] = firstLines[k - 1] + Lines(bytes.substr(cuts[k - 1], cuts[k] - cuts[k - 1]));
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
    // The header part ends where the document is unfinished, and nothing else may go wrong.
    // The header part ends unfinished, between two tokens (not inside a comment, a section or a
    // point), and nothing else may go wrong.
    const TPart& head = parts[0];
    const std::string_view headText = bytes.substr(0, cuts[1]);
    const std::size_t lastMark = headText.find_last_not_of(" \t\r\n");
    if (!head.Error || head.ErrorCode != QXmlStreamReader::PrematureEndOfDocumentError ||
        head.ErrorOffset != Utf16Length(headText) || head.Open.empty() || head.InPoint ||
        lastMark == std::string_view::npos || headText[lastMark] != '>' ||
        head.LastTokenEnd != Utf16Length(headText.substr(0, lastMark + 1)))
        return false;
    for (std::size_t k = 1; k < count; ++k)
        if (parts[k].Error) return false;
    // The tail closes what the header opened, and holds nothing broken.
    QByteArray tail;
    for (const QString& name : head.Open) tail.append('<').append(name.toUtf8()).append('>');
    tail.append(bytes.data() + end, static_cast<qsizetype>(bytes.size() - end));
    TPart closing;
    ReadPart(tail, 1, closing);
    if (closing.Error || closing.Points > 0) return false;

    for (TPart& p : parts) {
        whole.Points += p.Points;
        whole.BadPoints += p.BadPoints;
        if (whole.FirstBadLine == 0) whole.FirstBadLine = p.FirstBadLine;
        whole.Samples.insert(whole.Samples.end(), p.Samples.begin(), p.Samples.end());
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
        ReadPart(Raw(bytes), 1, all);
    }
    repairs.BadRowsDropped = all.BadPoints;
    if (all.Samples.size() > MaxSessionSamples) {
        repairs.BeyondLimitDropped = all.Samples.size() - MaxSessionSamples;
        all.Samples.resize(MaxSessionSamples);
    }
    session.Samples = std::move(all.Samples);
    if (all.Error) {
        const std::string where = "line " + std::to_string(all.ErrorLine) + ": " + all.ErrorText;
        if (session.Samples.size() < MinPointsForPartial) {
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
        r.Message = "no track point with a position and a time (" + std::to_string(all.Points) +
                    " points, the first bad one ends at line " + std::to_string(all.FirstBadLine) +
                    ")";
        return r;
    }
    r.Ok = CloseSession(session, r.Message);
    return r;
}
