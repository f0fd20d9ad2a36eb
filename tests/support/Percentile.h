// The value below which the share p (0..1) of the samples lie; -1 without samples. Shared by the
// load tests and the benchmarks that report round trips and lateness.
#pragma once

#include <algorithm>
#include <vector>

inline double percentile(std::vector<double> v, double p) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}
