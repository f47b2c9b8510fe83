#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rundata/Model.h"

// The course map file: lines of text ending at CR LF, a lone CR or a lone LF; a NUL byte ends the
// text. A line that is exactly "<path>" opens a polyline and one that is exactly "</path>" closes
// it; each line between is a point "longitude,latitude[,ignored...]". A point line with fewer than
// two comma-separated fields is skipped; a field that is not a number reads as 0. Lines outside a
// block are ignored, and a block still open at the end of the text ends there. Every polyline's
// Count equals its number of points. Runs in time linear in the text.
std::vector<TPathRec> ParseCourseMap(std::string_view text);

enum class TCourseMapStatus {
    Loaded,    // the map now holds the file's polylines
    NotFound,  // no file at the path: the old map is kept
    Failed,    // the file could not be read: the map is left empty
};

struct TCourseMapLoad {
    TCourseMapStatus Status = TCourseMapStatus::Loaded;
    std::string Message;  // with Failed: what went wrong, naming the file
};

// Replaces the model's course map by the one in the file at `path`. A path where no file exists
// (or a folder) changes nothing. Otherwise the old map is discarded first, and a file that then
// cannot be read leaves it empty. The view values are not touched.
TCourseMapLoad LoadCourseMap(TModel& model, const std::string& path);
