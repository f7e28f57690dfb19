#pragma once

#include <optional>

namespace qv {

// What a recording captured; stored in project files by its integer value.
enum class StreamType { Screen = 0, Window = 1, Application = 2, Area = 3 };

inline std::optional<StreamType> streamTypeFromRaw(long long raw) {
    if (raw < 0 || raw > 3)
        return std::nullopt;
    return StreamType(raw);
}

} // namespace qv
