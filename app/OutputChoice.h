#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "export/FrameClock.h"
#include "export/MediaWriter.h"

// What the user chose for an MP4 or a transparent overlay in the window: codec, quality and frame
// rate. Kept in the user's preferences (QSettings in Qt's standard place), one choice for MP4 and
// one for overlays; never in the edition's settings file.
struct TMediaChoice {
    bool Overlay = false;  // a transparent overlay (.mov or .webm), else an MP4
    TMediaCodec Codec = TMediaCodec::H264;
    int QualityIndex = 0;  // in the quality list: 0 "最高画質" ... 4 "最低画質"
    TFrameRate Rate = MediaDefaultRate;
};

// The remembered choice (the defaults the first time): H.264 for an MP4, QuickTime Animation for
// an overlay; the top quality; 30000/1001 frames a second.
TMediaChoice LoadMediaChoice(bool overlay);
void SaveMediaChoice(const TMediaChoice& choice);

// The file an export writes for the name chosen in the save dialog: an MP4 ends in .mp4 (another
// extension is replaced, none appended); an overlay keeps .webm or .mov and ends in .mov otherwise.
QString MediaFileName(const QString& chosen, bool overlay);

// The save dialog's filters: "MP4 (*.mp4)", or the overlay's .mov and .webm.
QString MediaSaveFilter(bool overlay);

// The items the options dialog offers.
QStringList QualityNames();  // the quality list's five names
// The frame rates offered (66 ms first); any other rate of 1..240 may be typed.
QStringList FrameRateChoices();
QString FrameRateName(TFrameRate rate);  // "66 ms", "29.97", "25", "30000/1001"...
std::optional<TFrameRate> FrameRateFromName(const QString& name);
QString CodecCaption(TMediaCodec codec);  // "H.264", "QuickTime Animation (.mov)"...
