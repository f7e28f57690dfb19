#include "shell/single_instance.h"

#include "base/logging.h"

#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include <unistd.h>

namespace qv {

namespace {

constexpr int connectTimeoutMs = 1000;
// The message: a QStringList of absolute paths. Anything larger is not from us.
constexpr qint64 maximumMessageBytes = 1 << 20;

} // namespace

SingleInstance::SingleInstance(const QString& key, QObject* parent) : QObject(parent), m_key(key) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultKey() {
    QString display = qEnvironmentVariable("DISPLAY");
    display.replace(QLatin1Char(':'), QLatin1Char('_')).replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("quorvex-%1-%2").arg(getuid()).arg(display);
}

bool SingleInstance::sendToRunningInstance(const QStringList& files) {
    QLocalSocket socket;
    socket.connectToServer(m_key);
    if (!socket.waitForConnected(connectTimeoutMs))
        return false;
    QByteArray message;
    {
        QDataStream writer(&message, QIODevice::WriteOnly);
        writer << files;
    }
    QDataStream out(&socket);
    out << message;
    socket.flush();
    const bool sent = socket.bytesToWrite() == 0 || socket.waitForBytesWritten(connectTimeoutMs);
    socket.disconnectFromServer();
    return sent;
}

bool SingleInstance::listen() {
    m_server = new QLocalServer(this);
    // Only this user may hand us files.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_key)) {
        // A socket left by an instance that crashed: nobody answers on it.
        QLocalServer::removeServer(m_key);
        if (!m_server->listen(m_key)) {
            QV_LOG_ERROR("Single-instance socket unavailable: {}", m_server->errorString().toStdString());
            return false;
        }
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->bytesAvailable() > maximumMessageBytes) {
                    socket->abort();
                    return;
                }
                QDataStream stream(socket);
                stream.startTransaction();
                QByteArray message;
                stream >> message;
                if (!stream.commitTransaction())
                    return; // wait for the rest
                QStringList files;
                QDataStream reader(message);
                reader >> files;
                socket->disconnectFromServer();
                emit openRequested(files);
            });
        }
    });
    return true;
}

} // namespace qv
