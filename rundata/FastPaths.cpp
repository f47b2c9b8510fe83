/*
 * Holds the forced path choice in one atomic that each TForcePaths swaps in and restores when
 * destroyed.
 */
#include "rundata/FastPaths.h"

#include <atomic>

namespace {
std::atomic<TPathChoice> forced{TPathChoice::Machine};
}  // namespace

TPathChoice PathChoice() { return forced.load(std::memory_order_relaxed); }

TForcePaths::TForcePaths(TPathChoice choice) : previous_(forced.exchange(choice)) {}

TForcePaths::~TForcePaths() { forced.store(previous_); }
