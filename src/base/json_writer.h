#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <stdexcept>

namespace qv {

// Thrown when a value cannot be written as JSON (a floating-point value that is not finite, or
// a value the reader would refuse).
class JsonEncodeError : public std::runtime_error {
public:
    explicit JsonEncodeError(const QString& path, const QString& reason = QStringLiteral("non-finite number"));
    const QString& path() const { return m_path; }

private:
    QString m_path;
};

// A 32-bit float as the JSON number with the shortest text that reads back to the same float,
// so 0.3f is written as 0.3 rather than 0.30000001192092896.
double shortestDoubleOf(float value);

// Builds one JSON object; every floating-point value is checked for finiteness.
class JsonObjectWriter {
public:
    explicit JsonObjectWriter(QString path = {});

    JsonObjectWriter& number(const QString& key, double value);
    JsonObjectWriter& number(const QString& key, const std::optional<double>& value);
    JsonObjectWriter& floatNumber(const QString& key, float value);
    JsonObjectWriter& integer(const QString& key, qint64 value);
    JsonObjectWriter& boolean(const QString& key, bool value);
    JsonObjectWriter& string(const QString& key, const QString& value);
    JsonObjectWriter& string(const QString& key, const std::optional<QString>& value);
    JsonObjectWriter& value(const QString& key, const QJsonValue& value);
    JsonObjectWriter& null(const QString& key);

    QString childPath(const QString& key) const;
    QJsonObject object() const { return m_object; }

private:
    QJsonObject m_object;
    QString m_path;
};

QJsonArray jsonPoint(double x, double y, const QString& path);

} // namespace qv
