#include "account/encrypted_store.h"

#include "base/logging.h"

#include <qt6keychain/keychain.h>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include <memory>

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
        const QByteArray sealed = QByteArray::fromBase64(QSettings().value(settingsName(name)).toByteArray());
        done(sealed.isEmpty() || m_key->isEmpty() ? std::nullopt : open(*m_key, sealed));
    });
}

void EncryptedStore::write(const QString& name, const std::optional<QByteArray>& value, std::function<void()> done) {
    whenKeyKnown([this, name, value, done = std::move(done)] {
        if (!value) {
            QSettings().remove(settingsName(name));
        } else if (const auto sealed = m_key->isEmpty() ? std::nullopt : seal(*m_key, *value)) {
            QSettings().setValue(settingsName(name), sealed->toBase64());
        } else {
            // Never stored in the clear: without a key the value is not kept.
            QV_LOG_ERROR("The encrypted store could not seal {}; it is not kept", name.toStdString());
            QSettings().remove(settingsName(name));
        }
        if (done) done();
    });
}

void EncryptedStore::whenKeyKnown(std::function<void()> operation) {
    if (m_key && m_pending.empty()) {
        operation();
        return;
    }
    m_pending.push_back(std::move(operation));
    if (m_fetching || m_key) return;
    m_fetching = true;
    if (m_source == KeySource::FileOnly) {
        useKeyFile();
        return;
    }
    auto* job = new QKeychain::ReadPasswordJob(keychainService, this);
    job->setKey(keychainEntry);
    job->setAutoDelete(true);
    connect(job, &QKeychain::Job::finished, this, [this, job] {
        if (job->error() == QKeychain::NoError && job->binaryData().size() == keyBytes) {
            keyArrived(job->binaryData());
        } else if (job->error() == QKeychain::EntryNotFound && !QFile::exists(keyFilePath())) {
            storeNewKeyInSecretService();
        } else {
            if (job->error() != QKeychain::EntryNotFound)
                QV_LOG_WARNING("No Secret Service for the encrypted store ({}); using the key file {}",
                            job->errorString().toStdString(), keyFilePath().toStdString());
            useKeyFile();
        }
    });
    job->start();
}

void EncryptedStore::storeNewKeyInSecretService() {
    const std::optional<QByteArray> key = randomBytes(keyBytes);
    if (!key) {
        keyArrived({});
        return;
    }
    auto* job = new QKeychain::WritePasswordJob(keychainService, this);
    job->setKey(keychainEntry);
    job->setBinaryData(*key);
    job->setAutoDelete(true);
    connect(job, &QKeychain::Job::finished, this, [this, job, key = *key] {
        if (job->error() == QKeychain::NoError) {
            keyArrived(key);
            return;
        }
        QV_LOG_WARNING("The Secret Service did not keep the store key ({}); using the key file {}",
                    job->errorString().toStdString(), keyFilePath().toStdString());
        useKeyFile();
    });
    job->start();
}

void EncryptedStore::useKeyFile() {
    QFile file(keyFilePath());
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray key = file.readAll();
        if (key.size() == keyBytes) {
            keyArrived(key);
            return;
        }
        QV_LOG_ERROR("The key file {} is damaged; a new key replaces it", keyFilePath().toStdString());
    }
    const std::optional<QByteArray> key = randomBytes(keyBytes);
    QDir().mkpath(QFileInfo(keyFilePath()).absolutePath());
    // Created with owner-only permissions before any byte of the key is written.
    QFile created(keyFilePath());
    if (!key || !created.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        !created.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || created.write(*key) != keyBytes) {
        QV_LOG_ERROR("The key file {} could not be written; nothing is stored", keyFilePath().toStdString());
        created.remove();
        keyArrived({});
        return;
    }
    created.close();
    QV_LOG_INFO("The encrypted store keeps its key in {}", keyFilePath().toStdString());
    keyArrived(*key);
}

void EncryptedStore::keyArrived(const QByteArray& key) {
    m_key = key;
    m_fetching = false;
    while (!m_pending.empty()) {
        auto operation = std::move(m_pending.front());
        m_pending.pop_front();
        operation();
    }
}

} // namespace qv
