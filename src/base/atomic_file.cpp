#include "base/atomic_file.h"

#include <QFile>
#include <QSaveFile>

namespace qv {

Status writeFileAtomically(const QString& path, const QByteArray& contents) {
    QSaveFile file(path);
    // Unbuffered: a buffered write that fails only at the flush inside commit() is not reported
    // by commit(), which would then rename an empty or partial file over the good one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Error{QStringLiteral("File"), 1, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString())};
    if (file.write(contents) != contents.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return Error{QStringLiteral("File"), 1, QStringLiteral("Cannot write %1: %2").arg(path, reason)};
    }
    if (!file.commit())
        return Error{QStringLiteral("File"), 1, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString())};
    return {};
}

Expected<QByteArray> readWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Error{QStringLiteral("File"), 1, QStringLiteral("Cannot read %1: %2").arg(path, file.errorString())};
    return file.readAll();
}

} // namespace qv
