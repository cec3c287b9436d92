#pragma once

#include <algorithm>
#include <vector>

// The 99th percentile of a benchmark's repetitions, interpolated between the two nearest, for
// ComputeStatistics("p99", P99) beside the median.
inline double P99(const std::vector<double>& values) {
    if (values.empty()) return 0;
    std::vector<double> v = values;
    std::sort(v.begin(), v.end());
    const double rank = 0.99 * static_cast<double>(v.size() - 1);
    const auto lo = static_cast<std::size_t>(rank);
    const std::size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (rank - static_cast<double>(lo));
}
