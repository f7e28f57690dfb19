#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/mount.h>
#include <sys/statvfs.h>
#include <fcntl.h>
#include <unistd.h>

namespace qv::test {

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeout.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

int openFilesUnder(const QString& folder) {
    const QFileInfo info(folder);
    const QString prefix = (info.exists() ? info.canonicalFilePath() : info.absoluteFilePath()) + QLatin1Char('/');
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    int count = 0;
    for (const QString& name : descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        count += QFile::symLinkTarget(descriptors.filePath(name)).startsWith(prefix);
    return count;
}

QString testHome() {
    return qEnvironmentVariable("QUORVEX_TEST_HOME");
}

QStringList latinWords(QString text, const QStringList& allowed) {
    for (const QString& word : allowed)
        text.remove(word);
    QStringList words;
    static const QRegularExpression latinWord(QStringLiteral("[A-Za-z]{2,}"));
    for (const QRegularExpressionMatch& match : latinWord.globalMatch(text))
        words.append(match.captured());
    return words;
}

SmallDisk::SmallDisk(int megabytes) {
    const QString mountPoint = m_parent.filePath(QStringLiteral("disk"));
    QDir().mkpath(mountPoint);
    const QByteArray options = QByteArray("size=") + QByteArray::number(megabytes) + "m";
    if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, options.constData()) == 0)
        m_path = mountPoint;
    else
        m_why = QString::fromLocal8Bit(std::strerror(errno));
}

SmallDisk::~SmallDisk() {
    if (!m_path.isEmpty())
        ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
}

void SmallDisk::fill(const QString& name, qint64 bytes) const {
    const int file = ::open(QFile::encodeName(QDir(m_path).filePath(name)).constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (file < 0)
        return;
    const QByteArray block(64 * 1024, 'x');
    qint64 written = 0;
    while (bytes < 0 || written < bytes) {
        const ssize_t count = ::write(file, block.constData(), size_t(bytes < 0 ? block.size() : std::min<qint64>(block.size(), bytes - written)));
        if (count <= 0)
            break;
        written += count;
    }
    ::close(file);
}

qint64 SmallDisk::freeBytes() const {
    struct statvfs status {};
    if (::statvfs(QFile::encodeName(m_path).constData(), &status) != 0)
        return -1;
    return qint64(status.f_bavail) * qint64(status.f_frsize);
}

} // namespace qv::test
