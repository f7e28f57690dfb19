#include "ui/editor/file_operation_failure_text.h"

#include "project/localized_text.h"
#include "project/project_assets.h"
#include "project/project_deletion.h"
#include "ui/common/not_opened_alert.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace qv {
namespace {

// A failure's cause as the user reads it, else that the log has the details.
QString failureCause(const Error& error) {
    return error.systemReason.isEmpty() ? localizedText("failure_reason_unknown")
                                        : localizedSystemReason(error.systemReason);
}

QString shownPath(const QString& path) {
    return wrappablePath(QDir::toNativeSeparators(path));
}

} // namespace

QString localizedSystemReason(const QString& systemWords) {
    struct Cause {
        int code;
        const char* key;
    };
    static constexpr Cause causes[] = {
        {EACCES, "failure_cause_permission_denied"},   {EPERM, "failure_cause_not_permitted"},
        {ENOSPC, "failure_cause_disk_full"},           {EROFS, "failure_cause_read_only"},
        {ENOENT, "failure_cause_missing"},             {EEXIST, "failure_cause_exists"},
        {ENOTEMPTY, "failure_cause_folder_not_empty"}, {ENAMETOOLONG, "failure_cause_name_too_long"},
        {EMFILE, "failure_cause_too_many_open_files"}, {ENFILE, "failure_cause_too_many_open_files"},
        {EIO, "failure_cause_input_output"},           {EDQUOT, "failure_cause_quota"},
    };
    if (systemWords.isEmpty())
        return systemWords;
    // The errors reach us as text only: Qt's errorString keeps no number, so the number is the
    // one whose text (the C library's, or Qt's own for a few) the words are.
    for (const Cause& cause : causes) {
        if (systemWords == QString::fromLocal8Bit(std::strerror(cause.code)) || systemWords == qt_error_string(cause.code))
            return localizedText(cause.key);
    }
    return systemWords;
}

QString deletionFailureText(const Error& error) {
    if (error.domain != ProjectDeletionError::domain)
        return localizedText("file_deletion_failed") + QStringLiteral(": ") + failureCause(error);
    const char* key = error.code == ProjectDeletionError::leftOver ? "project_deletion_left_over" : "project_deletion_kept";
    return localizedFormat(key, {shownPath(error.path), failureCause(error)});
}

QString deletionFailurePath(const Error& error) {
    return error.domain == ProjectDeletionError::domain ? QDir::toNativeSeparators(error.path) : QString();
}

QString sceneSaveFailureText(const SceneSaveStatus& failure, const QString& projectDirectory) {
    const Error& error = failure.error();
    switch (failure.failedStep()) {
    case SceneSaveStatus::Step::settings: break;
    case SceneSaveStatus::Step::watermark: {
        const bool missing = error.domain == UsedImageError::watermarkDomain && error.code == UsedImageError::notFound;
        return localizedFormat("file_save_watermark_not_copied",
                               {shownPath(projectDirectory),
                                missing ? localizedText("file_save_reason_watermark_missing") : failureCause(error)});
    }
    case SceneSaveStatus::Step::background: {
        const bool missing = error.domain == UsedImageError::backgroundDomain && error.code == UsedImageError::notFound;
        return localizedFormat("file_save_background_not_copied",
                               {shownPath(projectDirectory),
                                missing ? localizedText("file_save_reason_background_missing") : failureCause(error)});
    }
    }
    return localizedFormat("file_save_nothing_saved", {shownPath(projectDirectory), failureCause(error)});
}

QString folderNotPlacedText(const QString& projectDirectory, const Error& error) {
    const QFileInfo target(error.path);
    if (target.absolutePath() == QFileInfo(projectDirectory).absolutePath())
        return localizedFormat("file_save_folder_not_renamed",
                               {shownPath(projectDirectory), target.fileName(), failureCause(error)});
    return localizedFormat("file_save_folder_not_moved",
                           {shownPath(projectDirectory), shownPath(error.path), failureCause(error)});
}

QString earlierCopyLeftText(const QString& package, const Error& leftOver) {
    return localizedFormat("file_save_earlier_copy_left",
                           {shownPath(package), shownPath(leftOver.path), failureCause(leftOver)});
}

} // namespace qv
