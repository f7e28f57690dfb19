#pragma once

#include "base/json_reader.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <optional>

namespace qv {

// How a value type is kept in the settings store. A value that cannot be read back as the
// type gives nothing, and the key then reads as its default.
template <class T>
struct SettingsCodec;

template <>
struct SettingsCodec<bool> {
    static QVariant encode(bool value) { return value; }
    static std::optional<bool> decode(const QVariant& stored) {
        const QString text = stored.toString();
        if (text == QLatin1String("true")) return true;
        if (text == QLatin1String("false")) return false;
        return std::nullopt;
    }
};

template <>
struct SettingsCodec<int> {
    static QVariant encode(int value) { return value; }
    static std::optional<int> decode(const QVariant& stored) {
        bool ok = false;
        const int value = stored.toString().toInt(&ok);
        return ok ? std::optional<int>(value) : std::nullopt;
    }
};

template <>
struct SettingsCodec<double> {
    static QVariant encode(double value) { return value; }
    static std::optional<double> decode(const QVariant& stored) {
        bool ok = false;
        const double value = stored.toString().toDouble(&ok);
        return ok ? std::optional<double>(value) : std::nullopt;
    }
};

template <>
struct SettingsCodec<QString> {
    static QVariant encode(const QString& value) { return value; }
    static std::optional<QString> decode(const QVariant& stored) {
        if (!stored.canConvert<QString>()) return std::nullopt;
        return stored.toString();
    }
};

template <>
struct SettingsCodec<QDateTime> {
    static QVariant encode(const QDateTime& value) { return value.toUTC().toString(Qt::ISODateWithMs); }
    static std::optional<QDateTime> decode(const QVariant& stored) {
        const QDateTime value = QDateTime::fromString(stored.toString(), Qt::ISODateWithMs);
        return value.isValid() ? std::optional<QDateTime>(value) : std::nullopt;
    }
};

// Structured values are kept as compact JSON text with sorted keys; T provides
// `QJsonObject toJson() const` and `static T fromJson(const JsonObjectReader&)`.
template <class T>
struct JsonSettingsCodec {
    static QVariant encode(const T& value) {
        return QString::fromUtf8(QJsonDocument(value.toJson()).toJson(QJsonDocument::Compact));
    }
    static std::optional<T> decode(const QVariant& stored) {
        try {
            return T::fromJson(parseJsonObject(stored.toString().toUtf8()));
        } catch (const JsonDecodeError&) {
            return std::nullopt;
        }
    }
};

// A typed key of the application's settings: a name, a value type and a default. Reading a
// missing or unreadable value gives the default; writing stores at once. Usable from any thread.
template <class T, class Codec = SettingsCodec<T>>
class SettingsKey {
public:
    SettingsKey(QString name, T defaultValue) : m_name(std::move(name)), m_default(std::move(defaultValue)) {}

    const QString& name() const { return m_name; }
    const T& defaultValue() const { return m_default; }

    T read() const {
        const QVariant stored = QSettings().value(m_name);
        if (!stored.isValid()) return m_default;
        return Codec::decode(stored).value_or(m_default);
    }
    void write(const T& value) const { QSettings().setValue(m_name, Codec::encode(value)); }
    void reset() const { QSettings().remove(m_name); }

private:
    QString m_name;
    T m_default;
};

} // namespace qv
