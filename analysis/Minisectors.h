#pragma once

#include <vector>

#include "rundata/Model.h"

// Minisectors: slot 0's lap cut into `pieces` stretches of equal distance (timed as sectors), each
// stretch of its trace given to the run fastest through it over the whole laps; a stretch no run
// passed whole is left out.
inline constexpr int DefaultMinisectors = 25;

std::vector<TMinisectorPiece> MakeMinisectors(const TModel& model, int pieces);
