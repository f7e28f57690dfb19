#pragma once

#include "base/json_reader.h"

#include <QString>

#include <array>
#include <optional>
#include <utility>

namespace qv {

// The text form of an enumeration whose cases are stored by name. `Names` is an array of
// (case, text) pairs in declaration order; lookups are exact and case-sensitive.
template <class Enum, size_t N>
struct NamedEnum {
    std::array<std::pair<Enum, const char*>, N> names;

    QString text(Enum value) const {
        for (const auto& [candidate, name] : names)
            if (candidate == value) return QString::fromLatin1(name);
        return {};
    }
    std::optional<Enum> fromText(const QString& text) const {
        for (const auto& [candidate, name] : names)
            if (text == QLatin1String(name)) return candidate;
        return std::nullopt;
    }
    // Reads the value as a string naming a case; anything else fails the decoding.
    Enum decode(const JsonValueReader& value) const {
        const QString raw = value.toString();
        if (auto result = fromText(raw)) return *result;
        value.fail(QStringLiteral("\"%1\" names no case").arg(raw));
    }
    std::array<Enum, N> allCases() const {
        std::array<Enum, N> result{};
        for (size_t i = 0; i < N; ++i) result[i] = names[i].first;
        return result;
    }
};

} // namespace qv
