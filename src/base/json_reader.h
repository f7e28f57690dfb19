#pragma once

#include "base/error.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

namespace qv {

// Thrown by the readers below; carries the key path that failed, e.g.
// "scene_config.timeline[2].speed". Decoders catch it at their public boundary.
class JsonDecodeError : public std::runtime_error {
public:
    JsonDecodeError(QString path, QString reason);
    const QString& path() const { return m_path; }
    const QString& reason() const { return m_reason; }
    Error toError(const QString& domain) const;

private:
    QString m_path;
    QString m_reason;
};

class JsonObjectReader;

// One JSON value with its path. Conversions are strict: a number is never read as text or
// the reverse; integers are accepted where a floating-point number is expected.
class JsonValueReader {
public:
    JsonValueReader(QJsonValue value, QString path);

    const QString& path() const { return m_path; }
    const QJsonValue& raw() const { return m_value; }
    bool isNull() const { return m_value.isNull() || m_value.isUndefined(); }

    double toDouble() const;
    float toFloat() const;
    qint64 toInt64() const;
    bool toBool() const;
    QString toString() const;
    JsonObjectReader toObject() const;

    template <class T, class Decode>
    QList<T> toList(Decode&& decodeElement) const {
        if (!m_value.isArray())
            fail("expected an array");
        const QJsonArray array = m_value.toArray();
        QList<T> result;
        result.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i)
            result.append(decodeElement(JsonValueReader(array.at(i), m_path + QStringLiteral("[%1]").arg(i))));
        return result;
    }

    [[noreturn]] void fail(const QString& reason) const;

private:
    QJsonValue m_value;
    QString m_path;
};

// A JSON object with its path. `required` reads throw on a missing key or null; `optional`
// reads give nothing for a missing key or null but still throw on a value of the wrong type.
class JsonObjectReader {
public:
    JsonObjectReader(QJsonObject object, QString path);

    const QString& path() const { return m_path; }
    const QJsonObject& raw() const { return m_object; }
    bool hasValue(const QString& key) const;

    JsonValueReader required(const QString& key) const;
    std::optional<JsonValueReader> optional(const QString& key) const;

    double requiredDouble(const QString& key) const { return required(key).toDouble(); }
    float requiredFloat(const QString& key) const { return required(key).toFloat(); }
    qint64 requiredInt64(const QString& key) const { return required(key).toInt64(); }
    bool requiredBool(const QString& key) const { return required(key).toBool(); }
    QString requiredString(const QString& key) const { return required(key).toString(); }
    JsonObjectReader requiredObject(const QString& key) const { return required(key).toObject(); }

    std::optional<double> optionalDouble(const QString& key) const;
    std::optional<float> optionalFloat(const QString& key) const;
    std::optional<bool> optionalBool(const QString& key) const;
    std::optional<QString> optionalString(const QString& key) const;

    [[noreturn]] void fail(const QString& reason) const;

private:
    QString childPath(const QString& key) const;

    QJsonObject m_object;
    QString m_path;
};

// Parses a whole document that must be a JSON object; syntax errors become JsonDecodeError.
JsonObjectReader parseJsonObject(const QByteArray& data, const QString& rootPath = {});
// The same for a document that must be a JSON array.
QJsonArray parseJsonArray(const QByteArray& data, const QString& rootPath = {});

} // namespace qv
