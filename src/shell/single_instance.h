#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;

namespace qv {

// One running application per user and display: the first launch listens on a local socket;
// a later launch hands its file arguments (or a plain "reopen") to it and ends.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // `key` names the socket; the default is per user and X display.
    explicit SingleInstance(const QString& key = defaultKey(), QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString defaultKey();

    // Hands the files to a running instance; true when one took them (this process should end).
    bool sendToRunningInstance(const QStringList& files);
    // Starts listening (removing a socket left by a crashed instance); false when that fails.
    bool listen();

signals:
    // Files handed over by a second launch; empty for a plain relaunch.
    void openRequested(const QStringList& files);

private:
    QString m_key;
    QLocalServer* m_server = nullptr;
};

} // namespace qv
