#pragma once

#include <algorithm>
#include <iterator>

// std::partition_point searched from the front in doubling steps: the first element of
// [first, last) for which `before` is false, where `before` holds for a leading part of the range
// and for nothing after it. An answer a few elements in costs a few reads, not a bisection's
// reads across the whole range (a cache line each over long runs); a far one costs about twice a
// bisection's.
template <typename It, typename Pred>
It GallopPartitionPoint(It first, It last, Pred before) {
    typename std::iterator_traits<It>::difference_type step = 1;
    while (first != last) {
        const It probe = first + (std::min(step, last - first) - 1);
        if (!before(*probe)) return std::partition_point(first, probe, before);
        first = std::next(probe);
        step *= 2;
    }
    return first;
}
