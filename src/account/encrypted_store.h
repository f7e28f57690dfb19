#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <map>
#include <optional>

namespace qv {

// Values sealed with AES-256-GCM and kept in the settings under "secure/<name>". The key lives
// in the Secret Service (through qtkeychain); where none answers, in a key file with mode 0600
// in the config folder, which the log says. Reads and writes run in the order they were asked
// for, on the main thread, once the keys are known.
//
// A Secret Service that is locked or not started yet is asked again at the next read or write,
// and never leads to a new key: a record is opened with each key there is (the Secret
// Service's, the key file's) and sealed again with the Secret Service's once it answers. A value
// written while no key is at hand is kept in memory until one is. A value that no key at hand
// opens reads as none and stays stored.
class EncryptedStore : public QObject {
    Q_OBJECT
public:
    enum class KeySource { SecretServiceThenFile, FileOnly };

    static EncryptedStore& shared();
    explicit EncryptedStore(KeySource source = KeySource::SecretServiceThenFile, QObject* parent = nullptr);

    void read(const QString& name, std::function<void(std::optional<QByteArray>)> done);
    // Writing none erases the entry.
    void write(const QString& name, const std::optional<QByteArray>& value, std::function<void()> done = {});

    static QString keyFilePath();
    static QString settingsName(const QString& name) { return QStringLiteral("secure/") + name; }

    // The sealing itself, for tests: nonce | ciphertext | tag.
    static std::optional<QByteArray> seal(const QByteArray& key, const QByteArray& plain);
    static std::optional<QByteArray> open(const QByteArray& key, const QByteArray& sealed);

private:
    // Why the Secret Service gave no key.
    enum class ServiceAnswer { Locked, Unreachable };

    void whenKeyKnown(std::function<void()> operation);
    void askSecretService();
    void storeNewKeyInSecretService();
    void serviceKeyArrived(const QByteArray& key);
    void serviceKeyMissing(ServiceAnswer answer, const QString& reason);
    // The key file's key; a new file is made only where nothing sealed could be lost to it.
    std::optional<QByteArray> readKeyFile(bool mayCreate);
    void keysKnown();
    void sealAndStore(const QString& name, const QByteArray& value);
    std::optional<QByteArray> writingKey() const;

    KeySource m_source;
    std::optional<QByteArray> m_serviceKey;
    std::optional<QByteArray> m_fileKey;
    bool m_known = false;
    bool m_fetching = false;
    std::deque<std::function<void()>> m_pending;
    // Written while no key was at hand, sealed once one is.
    std::map<QString, QByteArray> m_unsealed;
};

} // namespace qv
