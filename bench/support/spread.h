#pragma once

#include <vector>

namespace qv::bench {

// The rounds of one figure: on a shared machine a single round says little, so each benchmark
// prints the lowest, the median and the highest of its rounds and judges the median.
struct Spread {
    double min = 0;
    double median = 0;  // of an even count, the mean of the two middle values
    double max = 0;
    int rounds = 0;

    // max / min of a positive figure: 1 for a single round or all zero, infinite from zero up.
    double width() const;
};

Spread spreadOf(std::vector<double> values);

// Prints `name: min M, median M, max M (N rounds)` with the given number of decimals; `of` names
// what was counted.
void printSpread(const char* name, const std::vector<double>& values, int decimals = 3, const char* of = "rounds");

} // namespace qv::bench
