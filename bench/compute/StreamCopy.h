#pragma once

#include <cstddef>

namespace tempello::compute::bench {

// The machine's memory bandwidth, STREAM-style: the best of several copies of
// an array far larger than the caches, split over the compute workers (every
// core), counting bytes read plus bytes written. Bytes per second.
double measureCopyBandwidth(std::size_t arrayBytes, int repetitions);

}  // namespace tempello::compute::bench
