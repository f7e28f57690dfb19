#include "ui/library/library_texts.h"

#include "base/error.h"
#include "library/watermark_processor.h"
#include "project/localized_text.h"

#include <cstdio>

namespace qv {

QString localizedTextOr(const char* key, const QString& fallback) {
    const QString text = localizedText(key);
    return text == QLatin1String(key) ? fallback : text;
}

QString refusedFileText(const QString& name, const Error& error) {
    QString reason = error.description();
    if (const std::optional<ImageRefusal> refusal = imageRefusal(error)) {
        switch (*refusal) {
        case ImageRefusal::NotAnImage: reason = localizedText("image_refused_not_image"); break;
        case ImageRefusal::TooManyPixels: reason = localizedText("image_refused_too_many_pixels"); break;
        case ImageRefusal::TooLarge: reason = localizedText("image_refused_too_large"); break;
        }
    }
    return localizedText("refused_file").arg(name, reason);
}

QString refusedFilesMessage(const QStringList& refusedFiles) {
    return localizedText("batch_upload_partial_failure") + QStringLiteral(": ") + refusedFiles.join(QStringLiteral(", "));
}

void printLibraryFailure(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

} // namespace qv
