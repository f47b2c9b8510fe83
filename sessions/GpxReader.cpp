// GPX 1.0 and 1.1 track points, read with Qt's XML stream reader. Elements are matched by their
// local name: writers use many prefixes (and one misspells its namespace).

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <cmath>
#include <string>

#include "sessions/SessionReaders.h"
#include "sessions/SessionText.h"

namespace {

constexpr double MetresPerSecondToKmh = 3.6;
constexpr int AssumedSatellites = 8;   // a fix whose file gives no count
constexpr int DegradedSatellites = 3;  // a 2-D fix: drawn as a weak one
constexpr std::size_t MinPointsForPartial = 2;

double Number(QStringView text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : NoValue;
}

bool Time(QStringView text, long double& seconds) {
    const QByteArray latin = text.trimmed().toLatin1();
    return sessiontext::ParseIsoTime(std::string_view(latin.constData(), latin.size()), seconds);
}

}  // namespace

TSessionRead ReadGpx(std::string_view bytes) {
    TSessionRead r;
    TSession& session = r.Session;
    session.Format = TSessionFormat::Gpx;
    TSessionRepairs& repairs = session.Repairs;

    const QByteArray data =
        QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QXmlStreamReader xml(data);
    bool inPoint = false, pointOk = false, hasTime = false;
    int fixSats = -1;
    std::size_t points = 0, firstBadLine = 0;
    TSessionSample s;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            if (name == u"trkpt") {
                inPoint = true;
                s = TSessionSample{};
                fixSats = -1;
                hasTime = false;
                bool latOk = false, lonOk = false;
                for (const QXmlStreamAttribute& a : xml.attributes()) {
                    if (a.name() == u"lat") {
                        s.Lat = Number(a.value());
                        latOk = !std::isnan(s.Lat);
                    } else if (a.name() == u"lon") {
                        s.Lon = Number(a.value());
                        lonOk = !std::isnan(s.Lon);
                    }
                }
                pointOk = latOk && lonOk;
                ++points;
                continue;
            }
            if (!inPoint) continue;
            // Inside a point: its own children and those of its extensions alike.
            if (name == u"ele") {
                s.Alt = Number(xml.readElementText(QXmlStreamReader::SkipChildElements));
            } else if (name == u"time") {
                hasTime = Time(xml.readElementText(QXmlStreamReader::SkipChildElements), s.Time);
            } else if (name == u"speed") {
                s.Speed = Number(xml.readElementText(QXmlStreamReader::SkipChildElements)) *
                          MetresPerSecondToKmh;
            } else if (name == u"course") {
                s.Course = Number(xml.readElementText(QXmlStreamReader::SkipChildElements));
            } else if (name == u"sat") {
                const double v = Number(xml.readElementText(QXmlStreamReader::SkipChildElements));
                if (v >= 0 && v < 1000) s.Sats = static_cast<int>(v);
            } else if (name == u"fix") {
                const QString fix =
                    xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
                fixSats = fix == u"none" ? 0 : fix == u"2d" ? DegradedSatellites : -1;
            }
        } else if (token == QXmlStreamReader::EndElement && inPoint && xml.name() == u"trkpt") {
            inPoint = false;
            if (!pointOk || !hasTime) {
                ++repairs.BadRowsDropped;
                if (firstBadLine == 0) firstBadLine = static_cast<std::size_t>(xml.lineNumber());
                continue;
            }
            if (fixSats >= 0) s.Sats = s.Sats < 0 ? fixSats : std::min(s.Sats, fixSats);
            if (s.Sats < 0) s.Sats = AssumedSatellites;
            if (session.Samples.size() >= MaxSessionSamples) {
                ++repairs.BeyondLimitDropped;
                continue;
            }
            session.Samples.push_back(s);
        }
    }
    if (xml.hasError()) {
        const std::string where =
            "line " + std::to_string(xml.lineNumber()) + ": " + xml.errorString().toStdString();
        if (session.Samples.size() < MinPointsForPartial) {
            r.Message = where;
            return r;
        }
        // A damaged or cut-off file: what came before is kept, and the report says where it
        // stopped.
        session.Repairs.Truncation = where;
    }
    if (points == 0) {
        r.Message = "no track points";
        return r;
    }
    if (session.Samples.empty()) {
        r.Message = "no track point with a position and a time (" + std::to_string(points) +
                    " points, the first bad one ends at line " + std::to_string(firstBadLine) + ")";
        return r;
    }
    r.Ok = CloseSession(session, r.Message);
    return r;
}
