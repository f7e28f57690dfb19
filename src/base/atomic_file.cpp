#include "base/atomic_file.h"

#include <QFile>
#include <QSaveFile>

namespace qv {
namespace {

// "Cannot <action> <path>: <reason>", the reason being the system's words as Qt gives them.
Error fileError(const QString& action, const QString& path, const QString& reason) {
    Error failure{QStringLiteral("File"), 1, QStringLiteral("Cannot %1 %2: %3").arg(action, path, reason)};
    failure.systemReason = reason;
    return failure;
}

} // namespace

Status writeFileAtomically(const QString& path, const QByteArray& contents) {
    QSaveFile file(path);
    // Unbuffered: a buffered write that fails only at the flush inside commit() is not reported
    // by commit(), which would then rename an empty or partial file over the good one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fileError(QStringLiteral("write"), path, file.errorString());
    if (file.write(contents) != contents.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return fileError(QStringLiteral("write"), path, reason);
    }
    if (!file.commit())
        return fileError(QStringLiteral("write"), path, file.errorString());
    return {};
}

Expected<QByteArray> readWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fileError(QStringLiteral("read"), path, file.errorString());
    return file.readAll();
}

} // namespace qv
