#include "base/json_reader.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>
#include <limits>

namespace qv {

JsonDecodeError::JsonDecodeError(QString path, QString reason)
    : std::runtime_error((path.isEmpty() ? reason : path + QStringLiteral(": ") + reason).toStdString()),
      m_path(std::move(path)), m_reason(std::move(reason)) {}

Error JsonDecodeError::toError(const QString& domain) const {
    return Error{domain, 1, QString::fromStdString(what())};
}

JsonValueReader::JsonValueReader(QJsonValue value, QString path)
    : m_value(std::move(value)), m_path(std::move(path)) {}

void JsonValueReader::fail(const QString& reason) const {
    throw JsonDecodeError(m_path, reason);
}

double JsonValueReader::toDouble() const {
    if (!m_value.isDouble())
        fail(QStringLiteral("expected a number"));
    return m_value.toDouble();
}

float JsonValueReader::toFloat() const {
    const double value = toDouble();
    if (std::isfinite(value) && std::fabs(value) > double(std::numeric_limits<float>::max()))
        fail(QStringLiteral("number does not fit a 32-bit float"));
    return static_cast<float>(value);
}

qint64 JsonValueReader::toInt64() const {
    const double value = toDouble();
    // 2^63 is exactly representable; anything at or above it does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (value != std::trunc(value) || value >= limit || value < -limit)
        fail(QStringLiteral("expected an integer"));
    return static_cast<qint64>(value);
}

bool JsonValueReader::toBool() const {
    if (!m_value.isBool())
        fail(QStringLiteral("expected a boolean"));
    return m_value.toBool();
}

QString JsonValueReader::toString() const {
    if (!m_value.isString())
        fail(QStringLiteral("expected a string"));
    return m_value.toString();
}

JsonObjectReader JsonValueReader::toObject() const {
    if (!m_value.isObject())
        fail(QStringLiteral("expected an object"));
    return JsonObjectReader(m_value.toObject(), m_path);
}

JsonObjectReader::JsonObjectReader(QJsonObject object, QString path)
    : m_object(std::move(object)), m_path(std::move(path)) {}

QString JsonObjectReader::childPath(const QString& key) const {
    return m_path.isEmpty() ? key : m_path + QLatin1Char('.') + key;
}

void JsonObjectReader::fail(const QString& reason) const {
    throw JsonDecodeError(m_path, reason);
}

bool JsonObjectReader::hasValue(const QString& key) const {
    const auto it = m_object.constFind(key);
    return it != m_object.constEnd() && !it->isNull();
}

JsonValueReader JsonObjectReader::required(const QString& key) const {
    const auto it = m_object.constFind(key);
    if (it == m_object.constEnd())
        throw JsonDecodeError(childPath(key), QStringLiteral("required key is missing"));
    if (it->isNull())
        throw JsonDecodeError(childPath(key), QStringLiteral("required key is null"));
    return JsonValueReader(*it, childPath(key));
}

std::optional<JsonValueReader> JsonObjectReader::optional(const QString& key) const {
    if (!hasValue(key))
        return std::nullopt;
    return JsonValueReader(m_object.value(key), childPath(key));
}

std::optional<double> JsonObjectReader::optionalDouble(const QString& key) const {
    if (auto v = optional(key))
        return v->toDouble();
    return std::nullopt;
}

std::optional<float> JsonObjectReader::optionalFloat(const QString& key) const {
    if (auto v = optional(key))
        return v->toFloat();
    return std::nullopt;
}

std::optional<bool> JsonObjectReader::optionalBool(const QString& key) const {
    if (auto v = optional(key))
        return v->toBool();
    return std::nullopt;
}

std::optional<QString> JsonObjectReader::optionalString(const QString& key) const {
    if (auto v = optional(key))
        return v->toString();
    return std::nullopt;
}

namespace {

QJsonDocument parseJsonDocument(const QByteArray& data, const QString& rootPath) {
    QJsonParseError parseError;
    QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw JsonDecodeError(rootPath, QStringLiteral("invalid JSON at offset %1: %2")
                                            .arg(parseError.offset)
                                            .arg(parseError.errorString()));
    return document;
}

} // namespace

JsonObjectReader parseJsonObject(const QByteArray& data, const QString& rootPath) {
    const QJsonDocument document = parseJsonDocument(data, rootPath);
    if (!document.isObject())
        throw JsonDecodeError(rootPath, QStringLiteral("expected a JSON object"));
    return JsonObjectReader(document.object(), rootPath);
}

QJsonArray parseJsonArray(const QByteArray& data, const QString& rootPath) {
    const QJsonDocument document = parseJsonDocument(data, rootPath);
    if (!document.isArray())
        throw JsonDecodeError(rootPath, QStringLiteral("expected a JSON array"));
    return document.array();
}

} // namespace qv
