#pragma once

#include <optional>
#include <string>

// Where the overlay goes on the camera picture: scaled into a box in a corner, its width a share
// of the picture's, its white background at an opacity (traces, markers, bars and texts stay
// opaque); or over the whole picture with a transparent background.
enum class TCorner { TopLeft, TopRight, BottomLeft, BottomRight };

struct TPipLayout {
    bool Full = false;
    TCorner Corner = TCorner::BottomRight;
    double Share = 0.40;    // of the picture's width, 0.1..1
    double Opacity = 0.60;  // of the white background, 0..1
    friend bool operator==(const TPipLayout&, const TPipLayout&) = default;
};

inline constexpr double MinPipShare = 0.10;

// "CORNER,SHARE,OPACITY" (corner tl|tr|bl|br or top-left..., share and opacity in percent, a
// trailing % allowed, e.g. "br,40,60") or "full". Nothing, with a message, for anything else.
std::optional<TPipLayout> ParsePipLayout(const std::string& text, std::string& error);
// The same text back ("br,40,60" or "full").
std::string PipLayoutText(const TPipLayout& layout);

// A box on the picture, in pixels; even position and size (4:2:0 pictures).
struct TPipBox {
    int X = 0, Y = 0, Width = 0, Height = 0;
    friend bool operator==(const TPipBox&, const TPipBox&) = default;
};

// The box the overlay (overlayWidth x overlayHeight, its shape kept) takes on a picture. In a
// corner it stands off the edges by a small margin that shrinks when the box needs the room; the
// whole picture fits the overlay in and centres it.
TPipBox PipBox(const TPipLayout& layout, int pictureWidth, int pictureHeight, int overlayWidth,
               int overlayHeight);
