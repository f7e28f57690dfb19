#include "project/file_operations.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {
namespace {

const QString partSuffix = QStringLiteral(".part"); // work in progress beside its target

Error fileError(const QString& action, const QString& path, const QString& reason) {
    Error failure{QStringLiteral("File"), 1, QStringLiteral("%1 %2: %3").arg(action, path, reason)};
    failure.systemReason = reason;
    failure.path = path;
    return failure;
}

// The code is the system's errno, so callers can tell "already exists" from other failures.
Error systemError(const QString& action, const QString& path, int error) {
    Error failure = fileError(action, path, QString::fromLocal8Bit(std::strerror(error)));
    failure.code = error;
    return failure;
}

// Copies a folder's content into the existing folder `to`, keeping symbolic links as links.
Status copyTreeInto(const QString& from, const QString& to) {
    const QDir source(from);
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString target = QDir(to).filePath(source.relativeFilePath(path));
        if (info.isSymLink()) {
            // The link's own text, so relative links stay relative to their new place.
            char linkText[PATH_MAX];
            const ssize_t length = ::readlink(QFile::encodeName(path).constData(), linkText, sizeof linkText);
            if (length < 0 || size_t(length) == sizeof linkText)
                return systemError(QStringLiteral("Cannot read link"), path, length < 0 ? errno : ENAMETOOLONG);
            if (::symlink(std::string(linkText, size_t(length)).c_str(), QFile::encodeName(target).constData()) != 0)
                return systemError(QStringLiteral("Cannot copy link to"), target, errno);
        } else if (info.isDir()) {
            if (!QDir().mkdir(target))
                return systemError(QStringLiteral("Cannot create"), target, errno);
        } else {
            QFile file(path);
            if (!file.copy(target))
                return fileError(QStringLiteral("Cannot copy to"), target, file.errorString());
        }
    }
    return {};
}

// The failure to remove a moved item's source once its copy is in place; `rest` is where the
// source, or what is left of it, lies.
Error leftBehind(Error cause, const QString& rest) {
    cause.domain = FileMoveError::sourceLeftDomain;
    cause.path = rest;
    return cause;
}

Status moveAcrossFileSystems(const QString& from, const QString& to) {
    if (pathExists(to))
        return systemError(QStringLiteral("Cannot move to"), to, EEXIST);
    if (!QFileInfo(from).isDir() || QFileInfo(from).isSymLink()) {
        if (const Status copied = copyFileAtomically(from, to); !copied)
            return copied;
        if (::unlink(QFile::encodeName(from).constData()) != 0)
            return leftBehind(systemError(QStringLiteral("Moved, but cannot remove"), from, errno), from);
        return {};
    }
    const QString staging = freeSiblingName(to, partSuffix);
    if (const Status made = createNewDirectory(staging); !made)
        return made;
    Status placed = copyTreeInto(from, staging);
    if (placed)
        placed = renameNoReplace(staging, to);
    if (!placed) {
        QDir(staging).removeRecursively();
        return placed;
    }
    // The copy is complete and in place; only now does the source go, out of its place first,
    // so that a removal stopped half-way leaves no half of it there.
    const Expected<QString> aside = moveAside(from);
    if (!aside)
        return leftBehind(aside.error(), from);
    if (const Status removed = removeDirectoryRecursively(*aside); !removed)
        return leftBehind(removed.error(), *aside);
    return {};
}

// Removes `path` and, for a folder, all it holds, going on past a failure as QDir's
// removeRecursively does; the first failure's errno and path are kept in `error` and `failed`.
void removeTree(const QByteArray& path, int& error, QByteArray& failed) {
    const auto fail = [&](const QByteArray& where) {
        if (error == 0) {
            error = errno;
            failed = where;
        }
    };
    struct stat status {};
    if (::lstat(path.constData(), &status) != 0) {
        if (errno != ENOENT)
            fail(path);
        return;
    }
    if (!S_ISDIR(status.st_mode)) {
        if (::unlink(path.constData()) != 0 && errno != ENOENT)
            fail(path);
        return;
    }
    if (DIR* folder = ::opendir(path.constData())) {
        std::vector<QByteArray> names;
        while (const dirent* entry = ::readdir(folder)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(folder);
        for (const QByteArray& name : names)
            removeTree(path + '/' + name, error, failed);
    } else {
        fail(path);
    }
    if (::rmdir(path.constData()) != 0 && errno != ENOENT)
        fail(path);
}

} // namespace

bool pathExists(const QString& path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

QString freeSiblingName(const QString& target, const QString& suffix) {
    QString candidate = target + suffix;
    for (int n = 2; pathExists(candidate); ++n)
        candidate = target + suffix + QStringLiteral("-%1").arg(n);
    return candidate;
}

Status makePath(const QString& path) {
    const QFileInfo folder(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (folder.isDir())
        return {};
    if (!folder.isRoot()) {
        if (const Status parent = makePath(folder.path()); !parent)
            return parent;
    }
    const QByteArray name = QFile::encodeName(folder.filePath());
    if (::mkdir(name.constData(), 0777) == 0)
        return {};
    const int error = errno;
    // Made by another meanwhile, or a file of that name.
    if (error == EEXIST && QFileInfo(folder.filePath()).isDir())
        return {};
    return systemError(QStringLiteral("Cannot create folder"), folder.filePath(), error == EEXIST ? ENOTDIR : error);
}

Status createNewDirectory(const QString& path) {
    if (::mkdir(QFile::encodeName(path).constData(), 0777) != 0)
        return systemError(QStringLiteral("Cannot create folder"), path, errno);
    return {};
}

Status renameNoReplace(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return {};
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        // A file system without RENAME_NOREPLACE: check, then rename.
        if (pathExists(to))
            return systemError(QStringLiteral("Cannot move to"), to, EEXIST);
        if (::rename(source.constData(), target.constData()) == 0)
            return {};
        error = errno;
    }
    return systemError(QStringLiteral("Cannot move %1 to").arg(from), to, error);
}

Status moveItem(const QString& from, const QString& to) {
    const Status renamed = renameNoReplace(from, to);
    if (renamed || renamed.error().code != EXDEV)
        return renamed;
    return moveAcrossFileSystems(from, to);
}

Status copyFileAtomically(const QString& from, const QString& to) {
    if (pathExists(to))
        return systemError(QStringLiteral("Cannot copy to"), to, EEXIST);
    // Read and written here rather than by QFile::copy, whose errors wrap the system's words in
    // English of its own.
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return fileError(QStringLiteral("Cannot read"), from, source.errorString());
    const QString staging = freeSiblingName(to, partSuffix);
    QFile target(staging);
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return fileError(QStringLiteral("Cannot copy %1 to").arg(from), to, target.errorString());
    for (;;) {
        const QByteArray block = source.read(1 << 20);
        if (block.isEmpty() && source.atEnd())
            break;
        if (block.isEmpty() || target.write(block) != block.size() || !target.flush()) {
            const QString reason = block.isEmpty() ? source.errorString() : target.errorString();
            target.remove();
            return fileError(QStringLiteral("Cannot copy %1 to").arg(from), to, reason);
        }
    }
    target.setPermissions(source.permissions());
    target.close();
    if (const Status placed = renameNoReplace(staging, to); !placed) {
        QFile::remove(staging);
        return placed;
    }
    return {};
}

Expected<QString> moveAside(const QString& path) {
    const QFileInfo item(QDir::cleanPath(path));
    const QString hidden = item.dir().filePath(QLatin1Char('.') + item.fileName());
    for (;;) {
        const QString aside = freeSiblingName(hidden, QStringLiteral(".deleting"));
        const Status moved = renameNoReplace(item.filePath(), aside);
        if (moved)
            return aside;
        // Another took that name in between: the next free one.
        if (moved.error().code != EEXIST) {
            Error failure = moved.error();
            failure.path = item.filePath();
            return failure;
        }
    }
}

Status removeDirectoryRecursively(const QString& path) {
    if (!pathExists(path))
        return {};
    int error = 0;
    QByteArray failed;
    removeTree(QFile::encodeName(path), error, failed);
    if (error != 0)
        return systemError(QStringLiteral("Cannot remove"), QFile::decodeName(failed), error);
    return {};
}

} // namespace qv
