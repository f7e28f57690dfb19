#include "project/project_migration.h"

#include "base/logging.h"
#include "project/file_operations.h"
#include "project/project_info.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>

namespace qv {
namespace {

// "<base>-migrating", else "<base>-migrating-2", "-3", ... made new, so no other run shares it.
Expected<QString> createWorkingDirectory(const QDir& parent, const QString& base) {
    for (;;) {
        // Taken by another run between the look and the making: look again.
        const QString candidate = freeSiblingName(parent.filePath(base), QStringLiteral("-migrating"));
        const Status made = createNewDirectory(candidate);
        if (made)
            return candidate;
        if (made.error().code != EEXIST)
            return made.error();
    }
}

} // namespace

Status extractTarArchive(const QString& archive, const QString& folder) {
    QElapsedTimer elapsed;
    elapsed.start();
    QProcess tar;
    tar.setProgram(QStringLiteral("/usr/bin/tar"));
    tar.setArguments({QStringLiteral("xf"), archive, QStringLiteral("-C"), folder});
    tar.start();
    if (!tar.waitForStarted(-1))
        return Error{QStringLiteral("Process"), 1, QStringLiteral("Cannot start /usr/bin/tar: %1").arg(tar.errorString())};
    tar.waitForFinished(-1);
    if (tar.exitStatus() == QProcess::NormalExit && tar.exitCode() == 0)
        return {};
    QV_LOG_ERROR("TAR extraction failed in {:.2f}ms", double(elapsed.nsecsElapsed()) / 1e6);
    const QString message = QString::fromLocal8Bit(tar.readAllStandardError()).trimmed();
    if (!message.isEmpty())
        QV_LOG_ERROR("tar: {}", message);
    return Error{projectErrorDomain, 1, QStringLiteral("Failed to extract TAR file")};
}

Expected<QString> ensureProjectDirectory(const QString& location) {
    const QFileInfo info(QDir::cleanPath(location));
    if (!pathExists(info.filePath()))
        return Error{projectErrorDomain, 1, QStringLiteral("Project file does not exist")};
    if (info.isDir())
        return location;

    const QString archive = info.absoluteFilePath();
    const auto working = createWorkingDirectory(info.absoluteDir(), info.completeBaseName());
    if (!working)
        return working.error();
    if (const Status extracted = extractTarArchive(archive, *working); !extracted)
        return extracted.error();

    // The archive steps aside rather than going away, so a failure can put it back.
    const QString aside = freeSiblingName(archive, QStringLiteral(".archive"));
    if (const Status setAside = renameNoReplace(archive, aside); !setAside)
        return setAside.error();
    if (const Status placed = renameNoReplace(*working, archive); !placed) {
        renameNoReplace(aside, archive);
        return placed.error();
    }
    if (!QFile::remove(aside))
        QV_LOG_WARNING("Converted {}, but the old archive could not be removed: {}", archive, aside);
    return archive;
}

} // namespace qv
