#include "shell/recent_files_manager.h"

#include "base/settings_keys.h"
#include "base/uuid_text.h"

#include <QFileInfo>
#include <QJsonValue>

namespace qv {

namespace {

// The reference date of the stored times.
const QDateTime referenceDate(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);

} // namespace

QJsonObject RecentFile::toJson() const {
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("url"), url.toString(QUrl::FullyEncoded)},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("lastOpenTime"), referenceDate.msecsTo(lastOpenTime) / 1000.0}};
}

std::optional<RecentFile> RecentFile::fromJson(const QJsonObject& object) {
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue url = object.value(QStringLiteral("url"));
    const QJsonValue name = object.value(QStringLiteral("name"));
    const QJsonValue time = object.value(QStringLiteral("lastOpenTime"));
    if (!id.isString() || !url.isString() || !name.isString() || !time.isDouble())
        return std::nullopt;
    const QUrl location(url.toString(), QUrl::StrictMode);
    if (!location.isValid() || !location.isLocalFile())
        return std::nullopt;
    return RecentFile{id.toString(), location, name.toString(), referenceDate.addMSecs(qint64(time.toDouble() * 1000))};
}

bool RecentFile::exists() const {
    return url.isLocalFile() && QFileInfo::exists(url.toLocalFile());
}

RecentFilesManager& RecentFilesManager::shared() {
    static RecentFilesManager* manager = new RecentFilesManager;
    return *manager;
}

RecentFilesManager::RecentFilesManager(QObject* parent) : QObject(parent) {
    for (const QJsonObject& object : SettingsKeys::recentFiles.read()) {
        if (std::optional<RecentFile> entry = RecentFile::fromJson(object))
            m_recentFiles.append(*entry);
    }
}

void RecentFilesManager::addRecentFile(const QString& projectDirectory) {
    const QUrl url = QUrl::fromLocalFile(QFileInfo(projectDirectory).absoluteFilePath());
    RecentFile entry{newUuidText(), url, QFileInfo(url.toLocalFile()).completeBaseName(),
                     QDateTime::currentDateTimeUtc()};
    m_recentFiles.removeAll(entry);
    // A project deleted or moved away since takes no place among the ten.
    m_recentFiles.removeIf([](const RecentFile& older) { return !older.exists(); });
    m_recentFiles.prepend(entry);
    while (m_recentFiles.size() > maxCount)
        m_recentFiles.removeLast();
    save();
    emit recentFilesChanged();
}

bool RecentFilesManager::removeMissingFiles() {
    const qsizetype removed = m_recentFiles.removeIf([](const RecentFile& entry) { return !entry.exists(); });
    if (removed > 0) {
        save();
        emit recentFilesChanged();
    }
    return removed > 0;
}

void RecentFilesManager::clear() {
    m_recentFiles.clear();
    save();
    emit recentFilesChanged();
}

void RecentFilesManager::save() const {
    QList<QJsonObject> stored;
    for (const RecentFile& entry : m_recentFiles)
        stored.append(entry.toJson());
    SettingsKeys::recentFiles.write(stored);
}

} // namespace qv
