#pragma once

#include "base/error.h"

#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>

namespace qv {

// A value or the Error that prevented it. Kept small on purpose: g++ 12 has no std::expected.
template <class T>
class Expected {
public:
    Expected(T value) : m_state(std::move(value)) {}
    Expected(Error error) : m_state(std::move(error)) {}

    bool hasValue() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return hasValue(); }

    T& value() & { return checkedValue(); }
    const T& value() const& { return const_cast<Expected*>(this)->checkedValue(); }
    T&& value() && { return std::move(checkedValue()); }

    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const Error& error() const { return std::get<Error>(m_state); }

    template <class U>
    T valueOr(U&& fallback) const& {
        return hasValue() ? std::get<T>(m_state) : T(std::forward<U>(fallback));
    }

private:
    T& checkedValue() {
        if (!hasValue())
            throw std::logic_error("Expected holds an error: " + error().message.toStdString());
        return std::get<T>(m_state);
    }

    std::variant<T, Error> m_state;
};

// The result of an operation that produces nothing but may fail.
class Status {
public:
    Status() = default;
    Status(Error error) : m_error(std::move(error)) {}

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return *m_error; }

private:
    std::optional<Error> m_error;
};

} // namespace qv
