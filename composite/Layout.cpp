/*
 * Turns the --pip text into a corner layout and back, and works out the pixel box the overlay
 * takes on a camera picture. ParsePipLayout and PipLayoutText share one table of corner names, so
 * printed text parses back to the same corner, with share and opacity rounded to whole percent.
 * PipBox keeps the overlay's shape, fits it inside the picture and keeps position and size even.
 */
#include "composite/Layout.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

// The corner box stands this share of the picture's shorter side off the edges.
constexpr double CornerMarginShare = 0.02;

struct TCornerName {
    const char* Short;
    const char* Long;
    TCorner Corner;
};
// Each corner has a short and a long name, both accepted when parsing; printing gives the short
// one.
constexpr TCornerName CornerNames[] = {
    {"tl", "top-left", TCorner::TopLeft},
    {"tr", "top-right", TCorner::TopRight},
    {"bl", "bottom-left", TCorner::BottomLeft},
    {"br", "bottom-right", TCorner::BottomRight},
};

// "40" and "40%" both give 0.40; text that is not a finite number gives nothing.
std::optional<double> Percent(QString text) {
    text = text.trimmed();
    if (text.endsWith('%')) text.chop(1);
    bool ok = false;
    const double v = text.toDouble(&ok);  // QString parsing is locale-free
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v / 100.0;
}

// Rounds down to an even number: 7.9 gives 6, and -1 gives -2.
int Even(double v) { return static_cast<int>(std::floor(v / 2.0)) * 2; }

}  // namespace

std::optional<TPipLayout> ParsePipLayout(const std::string& text, std::string& error) {
    // Lowercased first, so "BR" or "Top-Left" match the table.
    const QString t = QString::fromStdString(text).trimmed().toLower();
    if (t == QStringLiteral("full")) return TPipLayout{.Full = true};
    const QStringList parts = t.split(',');
    const auto bad = [&](const std::string& why) {
        error = "--pip: " + why + " (CORNER,SHARE,OPACITY such as br,40,60, or full)";
        return std::nullopt;
    };
    if (parts.size() != 3) return bad("three values or the word full expected");
    TPipLayout layout;
    bool found = false;
    for (const TCornerName& n : CornerNames)
        if (parts[0].trimmed() == QLatin1String(n.Short) ||
            parts[0].trimmed() == QLatin1String(n.Long)) {
            layout.Corner = n.Corner;
            found = true;
        }
    if (!found) return bad("the corner is tl, tr, bl or br");
    const auto share = Percent(parts[1]);
    if (!share || *share < MinPipShare || *share > 1.0)
        return bad("the width share is a percentage from 10 to 100");
    const auto opacity = Percent(parts[2]);
    if (!opacity || *opacity < 0 || *opacity > 1.0)
        return bad("the opacity is a percentage from 0 to 100");
    layout.Share = *share;
    layout.Opacity = *opacity;
    return layout;
}

std::string PipLayoutText(const TPipLayout& layout) {
    if (layout.Full) return "full";
    const char* corner = "br";
    for (const TCornerName& n : CornerNames)
        if (n.Corner == layout.Corner) corner = n.Short;
    return std::string(corner) + "," + std::to_string(std::lround(layout.Share * 100)) + "," +
           std::to_string(std::lround(layout.Opacity * 100));
}

TPipBox PipBox(const TPipLayout& layout, int pictureWidth, int pictureHeight, int overlayWidth,
               int overlayHeight) {
    if (pictureWidth < 2 || pictureHeight < 2 || overlayWidth < 1 || overlayHeight < 1) return {};
    const double aspect = static_cast<double>(overlayHeight) / overlayWidth;
    const double share = layout.Full ? 1.0 : std::clamp(layout.Share, MinPipShare, 1.0);
    double w = pictureWidth * share;
    // A box too tall for the picture is narrowed to fit its height: a 4:3 overlay in full on
    // 1920x1080 gives w = 1080 / 0.75 = 1440.
    if (w * aspect > pictureHeight) w = pictureHeight / aspect;
    TPipBox box;
    box.Width = std::max(2, Even(w));
    // Adding 1 before Even rounds to the nearest even height: 768 wide at 0.75 gives 576, and
    // Even(577) = 576.
    box.Height = std::clamp(Even(box.Width * aspect + 1.0), 2, pictureHeight & ~1);
    if (layout.Full) {
        box.X = Even((pictureWidth - box.Width) / 2.0);
        box.Y = Even((pictureHeight - box.Height) / 2.0);
        return box;
    }
    // The margin is 2% of the shorter side, capped by half the smaller leftover: 1920x1080 with a
    // 768x576 box gives room 252 and margin Even(21.6) = 20, so bottom-right lands at 1132, 484.
    const int room = std::min(pictureWidth - box.Width, pictureHeight - box.Height) / 2;
    const int margin = std::max(
        0, Even(std::min<double>(room, CornerMarginShare * std::min(pictureWidth, pictureHeight))));
    const bool left = layout.Corner == TCorner::TopLeft || layout.Corner == TCorner::BottomLeft;
    const bool top = layout.Corner == TCorner::TopLeft || layout.Corner == TCorner::TopRight;
    box.X = left ? margin : Even(pictureWidth - box.Width - margin);
    box.Y = top ? margin : Even(pictureHeight - box.Height - margin);
    return box;
}
