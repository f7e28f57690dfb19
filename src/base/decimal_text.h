#pragma once

#include <QString>

namespace qv {

// The shortest decimal text that reads back to the same value at the value's own width,
// always with a fraction: 2.0f gives "2.0", 0.3f "0.3", 0.1 + 0.2 "0.30000000000000004".
// Used in the descriptions of edit commands and in log lines.
QString decimalText(double value);
QString decimalText(float value);

} // namespace qv
