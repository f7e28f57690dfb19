#include "shell/appcast_updater.h"

#include "base/atomic_file.h"
#include "base/logging.h"
#include "base/secure_url.h"
#include "project/localization_tables.h"
#include "project/localized_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <sodium.h>

namespace qv {

namespace {

const QString updateErrorDomain = QStringLiteral("Update");
// No feed or package of ours is this large; a server that sends more is not ours.
constexpr qint64 maximumFeedBytes = 1 << 20;
constexpr qint64 maximumPackageBytes = qint64(2) << 30;

Error updateError(int code, const QString& message) {
    return Error{updateErrorDomain, code, message};
}

QString withValues(const QString& text, const QStringList& values) {
    switch (values.size()) {
    case 0:
        return text;
    case 1:
        return text.arg(values[0]);
    default:
        return text.arg(values[0], values[1]); // one pass: a path holding "%2" stays as it is
    }
}

// Why a transfer failed, as the user can act on it: the server's error status, else no answer.
UpdateReason transferReason(const QNetworkReply& reply, const char* otherwise) {
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 400)
        return {"update_reason_server_error", {QString::number(status)}};
    switch (reply.error()) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::SslHandshakeFailedError:
        return {"update_reason_unreachable"};
    default:
        return {otherwise};
    }
}

} // namespace

Expected<AppcastItem> parseAppcast(const QByteArray& feed) {
    QXmlStreamReader xml(feed);
    std::optional<AppcastItem> newest;
    AppcastItem current;
    bool inItem = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("item")) {
                inItem = true;
                current = AppcastItem{};
            } else if (inItem && xml.name() == QLatin1String("version")) {
                current.version = QVersionNumber::fromString(xml.readElementText().trimmed());
            } else if (inItem && xml.name() == QLatin1String("enclosure")) {
                const QXmlStreamAttributes attributes = xml.attributes();
                current.packageUrl = QUrl(attributes.value(QLatin1String("url")).toString(), QUrl::StrictMode);
                current.length = attributes.value(QLatin1String("length")).toULongLong();
                current.signature = QByteArray::fromBase64(attributes.value(QLatin1String("signature")).toLatin1());
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("item")) {
            inItem = false;
            if (!current.version.isNull() && current.packageUrl.isValid() &&
                (!newest || current.version > newest->version))
                newest = current;
        }
    }
    if (xml.hasError())
        return updateError(2, QStringLiteral("The update feed is not readable: %1").arg(xml.errorString()));
    if (!newest)
        return updateError(3, QStringLiteral("The update feed lists no version"));
    return *newest;
}

bool verifyPackageSignature(const QByteArray& data, const QByteArray& signature, const QByteArray& publicKey) {
    if (sodium_init() < 0 || signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                       reinterpret_cast<const unsigned char*>(data.constData()), quint64(data.size()),
                                       reinterpret_cast<const unsigned char*>(publicKey.constData())) == 0;
}

AppcastUpdater::AppcastUpdater(UpdateUserDriver& driver, QObject* parent)
    : QObject(parent), m_driver(driver), m_network(new QNetworkAccessManager(this)),
      m_currentVersion(QVersionNumber::fromString(QCoreApplication::applicationVersion())),
      m_installRoot(QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/.."))),
      m_downloadDirectory(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/updates")) {
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

void AppcastUpdater::fail(int code, const UpdateReason& reason) {
    const QString english =
        LocalizationTables::table(LocalizationTables::english).value(QString::fromLatin1(reason.key));
    QV_LOG_ERROR("Update failed: {}", withValues(english, reason.values).toStdString());
    m_downloading = false;
    m_driver.showUpdaterError(updateError(code, withValues(localizedText(reason.key), reason.values)), [] {});
}

bool AppcastUpdater::isConfigured() {
    return !SettingsKeys::updateFeedUrl.read().trimmed().isEmpty() &&
           !SettingsKeys::updatePublicKey.read().trimmed().isEmpty();
}

void AppcastUpdater::checkForUpdates() {
    if (m_downloading) {
        m_driver.showUpdateInFocus();
        return;
    }
    if (m_reply)
        m_reply->abort();
    const QUrl feed(SettingsKeys::updateFeedUrl.read(), QUrl::StrictMode);
    m_driver.showUserInitiatedUpdateCheck([this] {
        if (m_reply)
            m_reply->abort();
    });
    if (!isConfigured()) {
        fail(notSetUpErrorCode, {"update_reason_not_set_up"});
        return;
    }
    if (!feed.isValid() || !isSecureOrLoopbackUrl(feed)) {
        fail(1, {"update_reason_insecure_feed", {feed.toString()}});
        return;
    }
    QNetworkReply* reply = m_network->get(QNetworkRequest(feed));
    m_reply = reply;
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maximumFeedBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply->error() == QNetworkReply::OperationCanceledError)
            return;
        if (reply->error() != QNetworkReply::NoError) {
            QV_LOG_WARNING("The update feed was not read: {}", reply->errorString().toStdString());
            fail(4, transferReason(*reply, "update_reason_feed_unreadable"));
            return;
        }
        const Expected<AppcastItem> item = parseAppcast(reply->readAll());
        if (!item) {
            QV_LOG_WARNING("{}", item.error().message.toStdString());
            fail(item.error().code, {item.error().code == 3 ? "update_reason_feed_empty" : "update_reason_feed_unreadable"});
            return;
        }
        if (item->version <= m_currentVersion) {
            m_driver.showUpdateNotFound(updateError(0, QStringLiteral("You are running the newest version")), [] {});
            return;
        }
        m_driver.showUpdateFound(*item, UpdateStage::notDownloaded, [this, found = *item](UpdateChoice choice) {
            if (choice == UpdateChoice::install)
                download(found);
        });
    });
}

void AppcastUpdater::download(const AppcastItem& item) {
    if (!isSecureOrLoopbackUrl(item.packageUrl)) {
        fail(5, {"update_reason_insecure_package"});
        return;
    }
    m_downloading = true;
    m_driver.showDownloadInitiated();
    QNetworkReply* reply = m_network->get(QNetworkRequest(item.packageUrl));
    m_reply = reply;
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            m_driver.showDownloadDidReceiveExpectedContentLength(length.toULongLong());
    });
    auto received = std::make_shared<qint64>(0);
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply, received](qint64 bytes, qint64) {
        if (bytes > maximumPackageBytes) {
            reply->abort();
            return;
        }
        if (bytes > *received) {
            m_driver.showDownloadDidReceiveData(quint64(bytes - *received));
            *received = bytes;
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, item] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            QV_LOG_WARNING("The update package was not downloaded: {}", reply->errorString().toStdString());
            fail(6, transferReason(*reply, "update_reason_download_failed"));
            return;
        }
        finishDownload(item, reply->readAll());
    });
}

void AppcastUpdater::finishDownload(const AppcastItem& item, const QByteArray& data) {
    // Nothing of the package is written or unpacked before its signature holds.
    const QByteArray publicKey = QByteArray::fromBase64(SettingsKeys::updatePublicKey.read().toLatin1());
    if (!verifyPackageSignature(data, item.signature, publicKey)) {
        fail(7, {"update_reason_unsigned"});
        return;
    }
    QDir().mkpath(m_downloadDirectory);
    const QString package =
        m_downloadDirectory + QStringLiteral("/quorvex-%1.tar.gz").arg(item.version.toString());
    if (const Status written = writeFileAtomically(package, data); !written) {
        QV_LOG_WARNING("{}", written.error().message.toStdString());
        fail(12, {"update_reason_not_saved", {QDir::toNativeSeparators(m_downloadDirectory)}});
        return;
    }
    m_packagePath = package;

    // Only a tree of our own is replaced, never a shared prefix such as /usr/local.
    if (!QFileInfo::exists(m_installRoot + QLatin1Char('/') + installMarker)) {
        fail(8, {"update_reason_system_install", {package}});
        return;
    }
    m_driver.showDownloadDidStartExtractingUpdate();
    const QString staged = m_installRoot + QStringLiteral(".new");
    QDir(staged).removeRecursively();
    if (!QDir().mkpath(staged)) {
        fail(8, {"update_reason_not_writable", {m_installRoot, package}});
        return;
    }
    m_driver.showExtractionReceivedProgress(0);
    // tar refuses absolute member names and ".." components, so nothing lands outside `staged`.
    auto* tar = new QProcess(this);
    connect(tar, &QProcess::finished, this, [this, tar, staged, package](int exitCode, QProcess::ExitStatus status) {
        tar->deleteLater();
        if (status != QProcess::NormalExit || exitCode != 0) {
            QDir(staged).removeRecursively();
            fail(9, {"update_reason_not_unpacked", {package}});
            return;
        }
        m_driver.showExtractionReceivedProgress(1);
        m_downloading = false;
        m_driver.showReadyToInstallAndRelaunch([this, staged](UpdateChoice choice) {
            if (choice == UpdateChoice::install)
                install(staged);
        });
    });
    connect(tar, &QProcess::errorOccurred, this, [this, tar, staged](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        tar->deleteLater();
        QDir(staged).removeRecursively();
        fail(9, {"update_reason_tar_missing", {m_packagePath}});
    });
    tar->start(QStringLiteral("tar"), {QStringLiteral("-xzf"), package, QStringLiteral("-C"), staged,
                                       QStringLiteral("--no-same-owner")});
}

void AppcastUpdater::install(const QString& stagedTree) {
    const QString previous = m_installRoot + QStringLiteral(".old");
    QDir(previous).removeRecursively();
    if (!QDir().rename(m_installRoot, previous)) {
        fail(10, {"update_reason_not_replaced", {m_installRoot, m_packagePath}});
        return;
    }
    if (!QDir().rename(stagedTree, m_installRoot)) {
        QDir().rename(previous, m_installRoot); // put the working tree back
        fail(10, {"update_reason_not_replaced", {m_installRoot, m_packagePath}});
        return;
    }
    QDir(previous).removeRecursively();
    QV_LOG_INFO("Installed the update into {}", m_installRoot.toStdString());
    if (m_relaunch)
        m_relaunch();
}

} // namespace qv
