#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace qv {

// One entry of the recent projects. Entries are equal when their locations are.
struct RecentFile {
    QString id; // upper-case UUID text, new for every addition
    QUrl url;   // the project folder as a file URL
    QString name; // the folder's name without its extension, when the entry was added
    QDateTime lastOpenTime;

    bool operator==(const RecentFile& other) const { return url == other.url; }

    // {"id", "lastOpenTime" (seconds since 2001-01-01 UTC), "name", "url"}; all four required.
    QJsonObject toJson() const;
    static std::optional<RecentFile> fromJson(const QJsonObject& object);
    // A file or folder exists at the location.
    bool exists() const;
};

// The projects recorded, opened or saved most recently, newest first, at most ten; stored in
// the settings under "recentFiles". Main thread only.
class RecentFilesManager : public QObject {
    Q_OBJECT

public:
    static constexpr int maxCount = 10;

    static RecentFilesManager& shared();
    // Loads the stored list; unreadable entries are skipped.
    explicit RecentFilesManager(QObject* parent = nullptr);

    const QList<RecentFile>& recentFiles() const { return m_recentFiles; }
    // Puts the location first (dropping an older entry of it) and trims the list to ten.
    void addRecentFile(const QString& projectDirectory);
    // Forgets a project whose folder is no more; saves and tells only when it was listed.
    void removeRecentFile(const QString& projectDirectory);
    void clear();
    void save() const;

signals:
    void recentFilesChanged();

private:
    QList<RecentFile> m_recentFiles;
};

} // namespace qv
