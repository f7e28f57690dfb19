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
#include <utility>

#include <gtest/gtest.h>

#include <linux/fs.h>
#include <sys/ioctl.h>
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

namespace {

bool setImmutable(const QString& path, bool immutable) {
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
    if (descriptor < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(descriptor);
    return done;
}

} // namespace

LockedFolder::LockedFolder(const QString& path) : m_path(path) {
    if (::geteuid() == 0)
        m_locked = setImmutable(path, true);
    else
        m_locked = QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
}

LockedFolder::~LockedFolder() {
    unlock();
}

int LockedFolder::error() const {
    return ::geteuid() == 0 ? EPERM : EACCES;
}

void LockedFolder::unlock() {
    if (!std::exchange(m_locked, false))
        return;
    if (::geteuid() == 0)
        setImmutable(m_path, false);
    else
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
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

FakePrograms::FakePrograms() : m_savedPath(qgetenv("PATH")) {
    qputenv("PATH", QFile::encodeName(m_folder.path()));
}

FakePrograms::~FakePrograms() {
    qputenv("PATH", m_savedPath);
}

void FakePrograms::add(const QString& name, int exitCode, int seconds) {
    QFile script(m_folder.filePath(name));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\n"
                                "line='%1'; for a in \"$@\"; do line=\"$line $a\"; done\n"
                                "printf '%s\\n' \"$line\" >> '%2'\n"
                                "/bin/sleep %3\n"
                                "printf '%s\\n' '%1 ended' >> '%2'\n"
                                "exit %4\n")
                     .arg(name, calledFile())
                     .arg(seconds)
                     .arg(exitCode)
                     .toUtf8());
    script.close();
    ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

QStringList FakePrograms::calls() const {
    QFile file(calledFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.removeIf([](const QString& line) { return line.endsWith(QLatin1String(" ended")); });
    return lines;
}

bool FakePrograms::ended(const QString& name) const {
    QFile file(calledFile());
    return file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.readAll()).contains(name + QStringLiteral(" ended"));
}

QString FakePrograms::calledFile() const {
    return m_folder.filePath(QStringLiteral("called.txt"));
}

} // namespace qv::test
