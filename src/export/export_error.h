#pragma once

#include "base/error.h"

namespace qv {

// Errors of the export itself carry the domain "Export"; failures of the encoders and the file
// keep the media layer's domain "Media".
enum class ExportErrorCode {
    missingInput = 1,      // the recorded screen video is not there
    invalidSettings = 2,   // an output size or frame rate that cannot be exported
    renderingUnavailable = 3,
    frameUnavailable = 4,  // a frame of the recording could not be had before the end
    nothingToExport = 5,   // every step of the time line is skipped
    cancelled = 6,
    alreadyStarted = 7,
    outputFolderGone = 8,  // the chosen file's folder was removed before the file could be saved
    outputIsRecording = 9, // the chosen file is one of the recording's own
};

inline constexpr const char* exportErrorDomain = "Export";

inline Error exportError(ExportErrorCode code, const QString& message) {
    return Error{QString::fromLatin1(exportErrorDomain), int(code), message};
}

inline bool isExportError(const Error& error, ExportErrorCode code) {
    return error.domain == QLatin1String(exportErrorDomain) && error.code == int(code);
}

} // namespace qv
