#include "base/settings_keys.h"

#include <QJsonDocument>
#include <QMutex>
#include <QSettings>

namespace qv {

QVariant JsonObjectListCodec::encode(const QList<QJsonObject>& values) {
    QStringList texts;
    for (const QJsonObject& value : values)
        texts.append(QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact)));
    return texts;
}

std::optional<QList<QJsonObject>> JsonObjectListCodec::decode(const QVariant& stored) {
    QList<QJsonObject> values;
    for (const QString& text : stored.toStringList()) {
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
        if (!document.isObject()) return std::nullopt;
        values.append(document.object());
    }
    return values;
}

namespace {

QMutex registeredMutex;
QVariantMap& registered() {
    static QVariantMap defaults;
    return defaults;
}

} // namespace

void UserDefaults::registerDefaults(const QVariantMap& defaults) {
    QMutexLocker lock(&registeredMutex);
    registered().insert(defaults);
}

QVariant UserDefaults::value(const QString& name) {
    const QVariant stored = QSettings().value(name);
    if (stored.isValid()) return stored;
    QMutexLocker lock(&registeredMutex);
    return registered().value(name);
}

void UserDefaults::setValue(const QString& name, const QVariant& value) {
    QSettings().setValue(name, value);
}

void UserDefaults::removeValue(const QString& name) {
    QSettings().remove(name);
}

void UserDefaults::registerLaunchDefaults() {
    registerDefaults({{QStringLiteral("frameRate"), 60},
                      {QStringLiteral("videoQuality"), 1.0},
                      {QStringLiteral("encoder"), QStringLiteral("h264")}});
}

} // namespace qv
