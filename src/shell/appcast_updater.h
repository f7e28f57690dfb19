#pragma once

#include "base/expected.h"
#include "base/settings_key.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVersionNumber>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace qv {

namespace SettingsKeys {
// Where the update feed is read from, and the Ed25519 public key (base64) that signs packages.
// No feed is published with the application: whoever distributes it sets both.
inline const SettingsKey<QString> updateFeedUrl{QStringLiteral("updateFeedURL"), QString()};
inline const SettingsKey<QString> updatePublicKey{QStringLiteral("updatePublicKey"), QString()};
} // namespace SettingsKeys

// The newest entry of the feed:
//   <rss><channel><item><version>1.2.0</version>
//     <enclosure url="https://…/quorvex-1.2.0.tar.gz" length="…" signature="base64 Ed25519"/>
//   </item></channel></rss>
struct AppcastItem {
    QVersionNumber version;
    QUrl packageUrl;
    quint64 length = 0;
    QByteArray signature;
};

Expected<AppcastItem> parseAppcast(const QByteArray& feed);
// True when the signature is the key's Ed25519 signature of the data.
bool verifyPackageSignature(const QByteArray& data, const QByteArray& signature, const QByteArray& publicKey);

enum class UpdateChoice { install, dismiss };

// What a failure tells the user: a localisation key and the values (paths, a status) it names.
struct UpdateReason {
    const char* key;
    QStringList values = {};
};
enum class UpdateStage { notDownloaded, downloaded, installing };

// The callbacks through which the updater shows its progress and asks the user.
class UpdateUserDriver {
public:
    virtual ~UpdateUserDriver() = default;
    virtual void showUserInitiatedUpdateCheck(std::function<void()> cancel) = 0;
    virtual void showUpdateFound(const AppcastItem& item, UpdateStage stage, std::function<void(UpdateChoice)> reply) = 0;
    virtual void showUpdateNotFound(const Error& error, std::function<void()> acknowledgement) = 0;
    virtual void showUpdaterError(const Error& error, std::function<void()> acknowledgement) = 0;
    virtual void showDownloadInitiated() = 0;
    virtual void showDownloadDidReceiveExpectedContentLength(quint64 length) = 0;
    virtual void showDownloadDidReceiveData(quint64 length) = 0;
    virtual void showDownloadDidStartExtractingUpdate() = 0;
    virtual void showExtractionReceivedProgress(double fraction) = 0;
    virtual void showReadyToInstallAndRelaunch(std::function<void(UpdateChoice)> reply) = 0;
    // A check was asked for while the found update downloads or unpacks: that goes on, and is
    // the check's answer.
    virtual void showUpdateInFocus() = 0;
};

// Reads the feed, downloads the newest package, checks its Ed25519 signature before anything is
// unpacked, unpacks it beside the installed tree and swaps it in when that tree is writable.
// Feed and package come over HTTPS only (plain HTTP is accepted from the loopback interface,
// for local servers). Main thread only.
class AppcastUpdater : public QObject {
    Q_OBJECT

public:
    AppcastUpdater(UpdateUserDriver& driver, QObject* parent = nullptr);

    // The running version (the application's by default).
    void setCurrentVersion(const QVersionNumber& version) { m_currentVersion = version; }
    // The file that marks a self-contained installed tree, the only kind an update replaces.
    static inline const QString installMarker = QStringLiteral(".quorvex-install");
    // The installed tree that an update replaces (the executable's parent folder by default);
    // without the marker the update is only downloaded and verified.
    void setInstallRoot(const QString& path) { m_installRoot = path; }
    // Where verified packages are kept (the cache folder by default).
    void setDownloadDirectory(const QString& path) { m_downloadDirectory = path; }
    // Runs after a successful install (the application's relaunch).
    void setRelaunchHandler(std::function<void()> handler) { m_relaunch = std::move(handler); }

    // Reads the feed; while an update downloads or unpacks, leaves it alone and tells the driver.
    void checkForUpdates();
    // Both the feed address and the public key are set; until then no host is asked.
    static bool isConfigured();
    // The code of the failure a check reports while the feed is not set up.
    static constexpr int notSetUpErrorCode = 11;
    // The verified package of the last download; empty before one.
    QString verifiedPackagePath() const { return m_packagePath; }

private:
    // Logged in English; the error the driver gets says it in the chosen language.
    void fail(int code, const UpdateReason& reason);
    void download(const AppcastItem& item);
    void finishDownload(const AppcastItem& item, const QByteArray& data);
    void install(const QString& stagedTree);

    UpdateUserDriver& m_driver;
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QVersionNumber m_currentVersion;
    QString m_installRoot;
    QString m_downloadDirectory;
    QString m_packagePath;
    std::function<void()> m_relaunch;
    bool m_downloading = false; // from the install choice until ready to install or failed
};

} // namespace qv
