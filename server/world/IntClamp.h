// Game values are ints; sums and products of them are worked out in 64 bits and brought back
// into range, so that no table value or stacked bonus can overflow.
#pragma once

#include <algorithm>
#include <cstdint>

inline int clampInt64(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}
