#pragma once

#include "app/OutputChoice.h"

class QWidget;

// The small dialog of an MP4 or overlay export: codec (those the file's container takes), quality
// and frame rate (a listed one or any typed rate of 1..240 frames a second). Starts from `choice`
// and leaves the user's choice in it; false when cancelled.
bool ShowMediaOptionsDialog(QWidget* parent, TMediaChoice& choice, TMediaContainer container);
