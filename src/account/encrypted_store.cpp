#include "account/encrypted_store.h"

#include "base/logging.h"

#include <qt6keychain/keychain.h>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <memory>
#include <utility>

namespace qv {

namespace {

constexpr int keyBytes = 32;
constexpr int nonceBytes = 12;
constexpr int tagBytes = 16;
const QString keychainService = QStringLiteral("Quorvex");
const QString keychainEntry = QStringLiteral("encrypted-store-key");

std::optional<QByteArray> randomBytes(int count) {
    QByteArray bytes(count, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), count) != 1) return std::nullopt;
    return bytes;
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

} // namespace

EncryptedStore& EncryptedStore::shared() {
    static EncryptedStore* store = new EncryptedStore;
    return *store;
}

EncryptedStore::EncryptedStore(KeySource source, QObject* parent) : QObject(parent), m_source(source) {}

QString EncryptedStore::keyFilePath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("store.key"));
}

std::optional<QByteArray> EncryptedStore::seal(const QByteArray& key, const QByteArray& plain) {
    if (key.size() != keyBytes) return std::nullopt;
    const std::optional<QByteArray> nonce = randomBytes(nonceBytes);
    if (!nonce) return std::nullopt;
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    QByteArray cipher(plain.size() + tagBytes, Qt::Uninitialized);
    int length = 0;
    int finalLength = 0;
    auto* out = reinterpret_cast<unsigned char*>(cipher.data());
    if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, nonceBytes, nullptr) != 1 ||
        EVP_EncryptInit_ex(context.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                           reinterpret_cast<const unsigned char*>(nonce->constData())) != 1 ||
        EVP_EncryptUpdate(context.get(), out, &length, reinterpret_cast<const unsigned char*>(plain.constData()),
                          int(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), out + length, &finalLength) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, tagBytes, out + length + finalLength) != 1)
        return std::nullopt;
    cipher.resize(length + finalLength + tagBytes);
    return *nonce + cipher;
}

std::optional<QByteArray> EncryptedStore::open(const QByteArray& key, const QByteArray& sealed) {
    if (key.size() != keyBytes || sealed.size() < nonceBytes + tagBytes) return std::nullopt;
    const QByteArray nonce = sealed.left(nonceBytes);
    const QByteArray cipher = sealed.mid(nonceBytes, sealed.size() - nonceBytes - tagBytes);
    QByteArray tag = sealed.right(tagBytes);
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    QByteArray plain(cipher.size(), Qt::Uninitialized);
    int length = 0;
    int finalLength = 0;
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    if (!context || EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, nonceBytes, nullptr) != 1 ||
        EVP_DecryptInit_ex(context.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                           reinterpret_cast<const unsigned char*>(nonce.constData())) != 1 ||
        EVP_DecryptUpdate(context.get(), out, &length, reinterpret_cast<const unsigned char*>(cipher.constData()),
                          int(cipher.size())) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, tagBytes, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(context.get(), out + length, &finalLength) != 1)
        return std::nullopt;
    plain.resize(length + finalLength);
    return plain;
}

void EncryptedStore::read(const QString& name, std::function<void(std::optional<QByteArray>)> done) {
    whenKeyKnown([this, name, done = std::move(done)] {
        if (const auto kept = m_unsealed.find(name); kept != m_unsealed.end()) {
            done(kept->second);
            return;
        }
        const QByteArray sealed = QByteArray::fromBase64(QSettings().value(settingsName(name)).toByteArray());
        if (sealed.isEmpty()) {
            done(std::nullopt);
            return;
        }
        if (m_serviceKey) {
            if (std::optional<QByteArray> plain = open(*m_serviceKey, sealed)) {
                done(plain);
                return;
            }
        }
        if (m_fileKey) {
            if (std::optional<QByteArray> plain = open(*m_fileKey, sealed)) {
                // Sealed while the Secret Service did not answer: from now on under its key.
                if (m_serviceKey)
                    sealAndStore(name, *plain);
                done(plain);
                return;
            }
        }
        done(std::nullopt);
    });
}

void EncryptedStore::write(const QString& name, const std::optional<QByteArray>& value, std::function<void()> done) {
    whenKeyKnown([this, name, value, done = std::move(done)] {
        m_unsealed.erase(name);
        if (value && writingKey()) {
            sealAndStore(name, *value);
        } else {
            // The stored value is replaced either way; a new one waits in memory for a key.
            QSettings().remove(settingsName(name));
            if (value) {
                QV_LOG_WARNING("The encrypted store has no key yet; {} is kept in memory until the Secret Service "
                               "answers",
                               name.toStdString());
                m_unsealed[name] = *value;
            }
        }
        if (done) done();
    });
}

std::optional<QByteArray> EncryptedStore::writingKey() const {
    return m_serviceKey ? m_serviceKey : m_fileKey;
}

void EncryptedStore::sealAndStore(const QString& name, const QByteArray& value) {
    if (const auto sealed = seal(*writingKey(), value)) {
        QSettings().setValue(settingsName(name), sealed->toBase64());
    } else {
        // Never stored in the clear.
        QV_LOG_ERROR("The encrypted store could not seal {}; it is not kept", name.toStdString());
        QSettings().remove(settingsName(name));
    }
}

void EncryptedStore::whenKeyKnown(std::function<void()> operation) {
    const bool settled = m_known && (m_serviceKey || m_source == KeySource::FileOnly);
    if (settled && !m_fetching && m_pending.empty()) {
        operation();
        return;
    }
    m_pending.push_back(std::move(operation));
    if (m_fetching || settled)
        return;
    m_fetching = true;
    if (m_source == KeySource::FileOnly) {
        m_fileKey = readKeyFile(true);
        keysKnown();
        return;
    }
    askSecretService();
}

namespace {
// Whether a stored record opens with none of the keys at hand: it is sealed with a key that is
// not, and a new key would not open it either.
bool recordsBeyond(const std::optional<QByteArray>& key) {
    QSettings settings;
    settings.beginGroup(QStringLiteral("secure"));
    const QStringList names = settings.childKeys();
    return std::any_of(names.begin(), names.end(), [&](const QString& name) {
        const QByteArray sealed = QByteArray::fromBase64(settings.value(name).toByteArray());
        return !sealed.isEmpty() && (!key || !EncryptedStore::open(*key, sealed));
    });
}
} // namespace

void EncryptedStore::askSecretService() {
    auto* job = new QKeychain::ReadPasswordJob(keychainService, this);
    job->setKey(keychainEntry);
    job->setAutoDelete(true);
    connect(job, &QKeychain::Job::finished, this, [this, job] {
        if (job->error() == QKeychain::NoError && job->binaryData().size() == keyBytes) {
            serviceKeyArrived(job->binaryData());
        } else if (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound) {
            // A locked keyring whose unlocking was declined answers the same as an empty one; a
            // record no key at hand opens tells them apart.
            if (recordsBeyond(readKeyFile(false)))
                serviceKeyMissing(ServiceAnswer::Locked, QStringLiteral("it holds no key, yet records are sealed"));
            else
                storeNewKeyInSecretService();
        } else {
            serviceKeyMissing(job->error() == QKeychain::AccessDenied ? ServiceAnswer::Locked : ServiceAnswer::Unreachable,
                              job->errorString());
        }
    });
    job->start();
}

void EncryptedStore::storeNewKeyInSecretService() {
    const std::optional<QByteArray> key = randomBytes(keyBytes);
    if (!key) {
        serviceKeyMissing(ServiceAnswer::Unreachable, QStringLiteral("no random key could be made"));
        return;
    }
    auto* job = new QKeychain::WritePasswordJob(keychainService, this);
    job->setKey(keychainEntry);
    job->setBinaryData(*key);
    job->setAutoDelete(true);
    connect(job, &QKeychain::Job::finished, this, [this, job, key = *key] {
        if (job->error() == QKeychain::NoError)
            serviceKeyArrived(key);
        else
            serviceKeyMissing(job->error() == QKeychain::AccessDenied ? ServiceAnswer::Locked : ServiceAnswer::Unreachable,
                              job->errorString());
    });
    job->start();
}

void EncryptedStore::serviceKeyArrived(const QByteArray& key) {
    m_serviceKey = key;
    m_fileKey = readKeyFile(false);
    keysKnown();
}

void EncryptedStore::serviceKeyMissing(ServiceAnswer answer, const QString& reason) {
    // A locked keyring is there and holds the key: never a new one beside it. Where none answers
    // at all, a key file, made only where no record could be lost to it.
    m_fileKey = readKeyFile(answer == ServiceAnswer::Unreachable && !recordsBeyond(std::nullopt));
    const std::string file = m_fileKey ? keyFilePath().toStdString() : std::string("no key file");
    if (answer == ServiceAnswer::Locked)
        QV_LOG_WARNING("The Secret Service is locked ({}); the encrypted store uses {} and asks again at its next use",
                       reason.toStdString(), file);
    else
        QV_LOG_WARNING("No Secret Service for the encrypted store ({}); it uses {} and asks again at its next use",
                       reason.toStdString(), file);
    keysKnown();
}

std::optional<QByteArray> EncryptedStore::readKeyFile(bool mayCreate) {
    QFile file(keyFilePath());
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray key = file.readAll();
        if (key.size() == keyBytes)
            return key;
        QV_LOG_ERROR("The key file {} is damaged", keyFilePath().toStdString());
    }
    if (!mayCreate)
        return std::nullopt;
    const std::optional<QByteArray> key = randomBytes(keyBytes);
    QDir().mkpath(QFileInfo(keyFilePath()).absolutePath());
    // Created with owner-only permissions before any byte of the key is written.
    QFile created(keyFilePath());
    if (!key || !created.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        !created.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || created.write(*key) != keyBytes) {
        QV_LOG_ERROR("The key file {} could not be written; nothing is stored", keyFilePath().toStdString());
        created.remove();
        return std::nullopt;
    }
    created.close();
    QV_LOG_INFO("The encrypted store keeps its key in {}", keyFilePath().toStdString());
    return key;
}

void EncryptedStore::keysKnown() {
    m_known = true;
    m_fetching = false;
    if (writingKey()) {
        for (const auto& [name, value] : std::exchange(m_unsealed, {}))
            sealAndStore(name, value);
    }
    while (!m_pending.empty()) {
        auto operation = std::move(m_pending.front());
        m_pending.pop_front();
        operation();
    }
}

} // namespace qv
