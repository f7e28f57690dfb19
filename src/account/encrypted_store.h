#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <optional>

namespace qv {

// Values sealed with AES-256-GCM and kept in the settings under "secure/<name>". The key lives
// in the Secret Service (through qtkeychain); where none answers, in a key file with mode 0600
// in the config folder, which the log says. Reads and writes run in the order they were asked
// for, on the main thread, once the key is known; a value that cannot be opened reads as none.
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
    void whenKeyKnown(std::function<void()> operation);
    void keyArrived(const QByteArray& key);
    void useKeyFile();
    void storeNewKeyInSecretService();

    KeySource m_source;
    std::optional<QByteArray> m_key;
    bool m_fetching = false;
    std::deque<std::function<void()>> m_pending;
};

} // namespace qv
