#include "shell/recent_files_manager.h"

#include "base/notification_center.h"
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
    // A project we deleted or moved is gone for good and gives its place to one that exists; one
    // that is only out of reach (an unmounted disk) stays listed.
    NotificationCenter::defaultCenter().addObserver(NotificationName::projectFolderRemoved, this,
                                                    [this](const Notification& removed) {
                                                        removeRecentFile(removed.object.toString());
                                                    });
}

void RecentFilesManager::removeRecentFile(const QString& projectDirectory) {
    const RecentFile removed{{}, QUrl::fromLocalFile(QFileInfo(projectDirectory).absoluteFilePath()), {}, {}};
    if (m_recentFiles.removeAll(removed) > 0) {
        save();
        emit recentFilesChanged();
    }
}

void RecentFilesManager::addRecentFile(const QString& projectDirectory) {
    const QUrl url = QUrl::fromLocalFile(QFileInfo(projectDirectory).absoluteFilePath());
    // Named by its folder, which is what the user finds on disk; the name kept inside the
    // project may be the same for many folders.
    RecentFile entry{newUuidText(), url, QFileInfo(url.toLocalFile()).completeBaseName(),
                     QDateTime::currentDateTimeUtc()};
    m_recentFiles.removeAll(entry);
    m_recentFiles.prepend(entry);
    while (m_recentFiles.size() > maxCount)
        m_recentFiles.removeLast();
    save();
    emit recentFilesChanged();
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
