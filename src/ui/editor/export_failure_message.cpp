#include "ui/editor/export_failure_message.h"

#include "export/export_error.h"
#include "platform/media/media_types.h"
#include "project/localized_text.h"
#include "ui/editor/file_operation_failure_text.h"

#include <QFileInfo>

namespace qv {

namespace {

const char* exportReasonKey(ExportErrorCode code) {
    switch (code) {
    case ExportErrorCode::missingInput: return "export_reason_missing_input";
    case ExportErrorCode::invalidSettings: return "export_reason_invalid_settings";
    case ExportErrorCode::renderingUnavailable: return "export_reason_rendering_unavailable";
    case ExportErrorCode::frameUnavailable: return "export_reason_frame_unavailable";
    case ExportErrorCode::nothingToExport: return "export_reason_nothing_to_export";
    case ExportErrorCode::outputIsRecording: return "export_reason_output_is_recording";
    case ExportErrorCode::outputFolderGone:
    case ExportErrorCode::cancelled:
    case ExportErrorCode::alreadyStarted: break;
    }
    return "export_reason_unknown";
}

const char* mediaReasonKey(MediaErrorCode code) {
    switch (code) {
    case MediaErrorCode::diskFull: return "export_reason_disk_full";
    case MediaErrorCode::writeFailed: return "export_reason_write_failed";
    case MediaErrorCode::readOnly: return "export_reason_read_only";
    case MediaErrorCode::accessDenied: return "export_reason_write_not_permitted";
    default: return "export_reason_unknown";
    }
}

} // namespace

ExportFailureMessage exportFailureMessage(const Error& error, const QString& outputPath) {
    const QFileInfo output(outputPath);
    if (isExportError(error, ExportErrorCode::outputFolderGone))
        return {localizedFormat("export_folder_gone", {output.absolutePath(), output.fileName()}), {}};
    const char* key = "export_reason_unknown";
    if (error.domain == QLatin1String(exportErrorDomain))
        key = exportReasonKey(ExportErrorCode(error.code));
    else if (error.domain == QLatin1String(mediaErrorDomain))
        key = mediaReasonKey(mediaErrorCode(error));
    // These say all there is to know; the others keep the system's words, when it gave any, as
    // the detail (our own English stays in the log).
    const bool told = isExportError(error, ExportErrorCode::nothingToExport) ||
                      isExportError(error, ExportErrorCode::outputIsRecording);
    return {localizedFormat(key, {output.fileName()}),
            told || error.systemReason.isEmpty() ? QString()
                                                 : localizedFormat("failure_system_words", {localizedSystemReason(error.systemReason)})};
}

} // namespace qv
