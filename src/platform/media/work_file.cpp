#include "platform/media/work_file.h"

#include "base/atomic_file.h"
#include "base/logging.h"
#include "platform/media/ffmpeg_support.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {
namespace {

const QString workSuffix = QStringLiteral(".writing");

QMutex notesMutex;
QString notesFolder;

QString currentNotesFolder() {
    QMutexLocker lock(&notesMutex);
    return notesFolder;
}

// ".<name>.<8 hex digits>.writing", for a target named `name`; any target's with an empty one.
bool isWorkFileName(const QString& fileName, const QString& targetName = {}) {
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.[0-9a-f]{8}\\.writing$"));
    if (!pattern.match(fileName).hasMatch())
        return false;
    if (targetName.isEmpty())
        return true;
    // The target's name stands between the leading dot and ".<8 hex digits>.writing".
    return fileName.size() == 1 + targetName.size() + 1 + 8 + workSuffix.size() &&
           fileName.mid(1, targetName.size()) == targetName;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

enum class Outcome { gone, removed, kept };

// Removes the work file when no writer holds its lock. A file that cannot be opened or locked
// (another user's, or on a file system without locks) cannot be told apart from a live one: kept.
Outcome removeUnlessHeld(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // Not following a link nor waiting on a pipe that took the name.
    const int descriptor = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (descriptor < 0)
        return errno == ENOENT ? Outcome::gone : Outcome::kept;
    Outcome outcome = Outcome::kept;
    struct stat opened {};
    struct stat named {};
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && ::fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode) &&
        ::lstat(name.constData(), &named) == 0 && sameFile(opened, named)) {
        if (::unlink(name.constData()) == 0)
            outcome = Outcome::removed;
        else if (errno == ENOENT)
            outcome = Outcome::gone;
    }
    ::close(descriptor);
    return outcome;
}

QString noteFor(const QString& folder, const QString& workPath) {
    const QByteArray digest = QCryptographicHash::hash(QFile::encodeName(workPath), QCryptographicHash::Sha1).toHex();
    return QDir(folder).filePath(QString::fromLatin1(digest));
}

// A note that cannot be written leaves the file to the next export of its name.
QString writeNote(const QString& workPath) {
    const QString folder = currentNotesFolder();
    if (folder.isEmpty())
        return {};
    if (!QDir().mkpath(folder)) {
        QV_LOG_WARNING("Cannot note the work file {}: cannot create {}", workPath, folder);
        return {};
    }
    const QString note = noteFor(folder, workPath);
    if (const Status written = writeFileAtomically(note, QFile::encodeName(workPath)); !written) {
        QV_LOG_WARNING("Cannot note the work file {}: {}", workPath, written.error().description());
        return {};
    }
    return note;
}

} // namespace

WorkFile::WorkFile(QString path, int descriptor, QString note)
    : m_path(std::move(path)), m_descriptor(descriptor), m_note(std::move(note)) {}

WorkFile::WorkFile(WorkFile&& other) noexcept
    : m_path(std::move(other.m_path)), m_descriptor(std::exchange(other.m_descriptor, -1)),
      m_note(std::move(other.m_note)) {
    other.m_note.clear();
}

WorkFile& WorkFile::operator=(WorkFile&& other) noexcept {
    if (this != &other) {
        release();
        m_path = std::move(other.m_path);
        m_descriptor = std::exchange(other.m_descriptor, -1);
        m_note = std::exchange(other.m_note, {});
    }
    return *this;
}

WorkFile::~WorkFile() {
    release();
}

void WorkFile::release() {
    if (m_descriptor >= 0)
        ::close(std::exchange(m_descriptor, -1));
    if (!m_note.isEmpty())
        QFile::remove(std::exchange(m_note, {}));
}

Expected<WorkFile> WorkFile::create(const QString& target) {
    removeStale(target);
    const QFileInfo info(target);
    int lastError = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path = info.dir().filePath(QStringLiteral(".%1.%2%3")
                                                     .arg(info.fileName())
                                                     .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
                                                     .arg(workSuffix));
        const QByteArray name = QFile::encodeName(path);
        // Noted before it exists: a kill at any moment leaves nothing a start cannot find.
        QString note = writeNote(path);
        const int descriptor = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            lastError = errno;
            if (!note.isEmpty())
                QFile::remove(note);
            if (lastError != EEXIST)
                break;
            continue;
        }
        // Without locks on this file system nobody can lock it either, and then nobody removes it.
        while (::flock(descriptor, LOCK_EX) != 0 && errno == EINTR) {
        }
        // Another process may have found it before the lock and taken it away: another name then.
        struct stat opened {};
        struct stat named {};
        if (::fstat(descriptor, &opened) == 0 && ::lstat(name.constData(), &named) == 0 && sameFile(opened, named))
            return WorkFile(path, descriptor, std::move(note));
        ::close(descriptor);
        if (!note.isEmpty())
            QFile::remove(note);
    }
    return ffmpeg::error(MediaErrorCode::writeFailed, QStringLiteral("Cannot create a work file for %1").arg(target),
                         AVERROR(lastError ? lastError : EEXIST));
}

void WorkFile::setNotesFolder(const QString& folder) {
    QMutexLocker lock(&notesMutex);
    notesFolder = folder;
}

int WorkFile::removeStale(const QString& target) {
    const QFileInfo info(target);
    const QDir folder = info.dir();
    int removed = 0;
    for (const QString& fileName : folder.entryList({QLatin1Char('*') + workSuffix}, QDir::Files | QDir::Hidden | QDir::System)) {
        if (!isWorkFileName(fileName, info.fileName()))
            continue;
        const QString path = folder.filePath(fileName);
        if (removeUnlessHeld(path) == Outcome::removed) {
            QV_LOG_INFO("Removed {}, left by an export that did not end", path);
            ++removed;
        }
    }
    return removed;
}

int WorkFile::removeAbandoned() {
    const QString folder = currentNotesFolder();
    if (folder.isEmpty())
        return 0;
    const QDir notes(folder);
    int removed = 0;
    for (const QString& name : notes.entryList(QDir::Files | QDir::Hidden)) {
        const QString note = notes.filePath(name);
        const Expected<QByteArray> noted = readWholeFile(note);
        const QString path = noted ? QFile::decodeName(*noted) : QString();
        // A note that names no work file of ours is dropped without touching what it names.
        Outcome outcome = Outcome::gone;
        if (QFileInfo(path).isAbsolute() && isWorkFileName(QFileInfo(path).fileName()) && noteFor(folder, path) == note)
            outcome = removeUnlessHeld(path);
        if (outcome == Outcome::removed) {
            QV_LOG_INFO("Removed {}, left by an export that did not end", path);
            ++removed;
        }
        if (outcome != Outcome::kept)
            QFile::remove(note);
    }
    return removed;
}

} // namespace qv
