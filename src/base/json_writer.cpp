#include "base/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace qv {

JsonEncodeError::JsonEncodeError(const QString& path, const QString& reason)
    : std::runtime_error((reason + " at " + path).toStdString()), m_path(path) {}

double shortestDoubleOf(float value) {
    if (!std::isfinite(value))
        return double(value);
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::strtod(std::string(buffer, result.ptr).c_str(), nullptr);
}

static double checkedFinite(double value, const QString& path) {
    if (!std::isfinite(value))
        throw JsonEncodeError(path);
    return value;
}

JsonObjectWriter::JsonObjectWriter(QString path) : m_path(std::move(path)) {}

QString JsonObjectWriter::childPath(const QString& key) const {
    return m_path.isEmpty() ? key : m_path + QLatin1Char('.') + key;
}

JsonObjectWriter& JsonObjectWriter::number(const QString& key, double value) {
    m_object.insert(key, checkedFinite(value, childPath(key)));
    return *this;
}

JsonObjectWriter& JsonObjectWriter::number(const QString& key, const std::optional<double>& value) {
    return value ? number(key, *value) : null(key);
}

JsonObjectWriter& JsonObjectWriter::floatNumber(const QString& key, float value) {
    m_object.insert(key, checkedFinite(shortestDoubleOf(value), childPath(key)));
    return *this;
}

JsonObjectWriter& JsonObjectWriter::integer(const QString& key, qint64 value) {
    m_object.insert(key, value);
    return *this;
}

JsonObjectWriter& JsonObjectWriter::boolean(const QString& key, bool value) {
    m_object.insert(key, value);
    return *this;
}

JsonObjectWriter& JsonObjectWriter::string(const QString& key, const QString& value) {
    m_object.insert(key, value);
    return *this;
}

JsonObjectWriter& JsonObjectWriter::string(const QString& key, const std::optional<QString>& value) {
    return value ? string(key, *value) : null(key);
}

JsonObjectWriter& JsonObjectWriter::value(const QString& key, const QJsonValue& value) {
    m_object.insert(key, value);
    return *this;
}

JsonObjectWriter& JsonObjectWriter::null(const QString& key) {
    m_object.insert(key, QJsonValue::Null);
    return *this;
}

QJsonArray jsonPoint(double x, double y, const QString& path) {
    return QJsonArray{checkedFinite(x, path + QStringLiteral("[0]")), checkedFinite(y, path + QStringLiteral("[1]"))};
}

} // namespace qv
