#include "support/spread.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace qv::bench {

double Spread::width() const {
    if (rounds < 2 || max <= 0)
        return 1;
    return min > 0 ? max / min : std::numeric_limits<double>::infinity();
}

Spread spreadOf(std::vector<double> values) {
    Spread spread;
    if (values.empty())
        return spread;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    spread.min = values.front();
    spread.max = values.back();
    spread.median = values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    spread.rounds = int(values.size());
    return spread;
}

void printSpread(const char* name, const std::vector<double>& values, int decimals, const char* of) {
    const Spread spread = spreadOf(values);
    std::printf("%s: min %.*f, median %.*f, max %.*f (%d %s)\n", name, decimals, spread.min, decimals, spread.median,
                decimals, spread.max, spread.rounds, of);
}

} // namespace qv::bench
