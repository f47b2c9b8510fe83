#pragma once

#include <QIcon>
#include <QPixmap>

// Pictures of the tool buttons: drawn here or taken from the Qt style.
namespace icons {
QIcon LoadRun();
QIcon DeleteRun();
QIcon ZoomIn();
QIcon ZoomOut();
QIcon LoadCourseMap();
QIcon Shift(Qt::ArrowType direction);
QPixmap Deceleration();  // 16 x 16
QPixmap Course();        // 16 x 16
}  // namespace icons
