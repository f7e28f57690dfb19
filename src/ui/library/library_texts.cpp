#include "ui/library/library_texts.h"

#include "project/localized_text.h"

#include <cstdio>

namespace qv {

QString localizedTextOr(const char* key, const QString& fallback) {
    const QString text = localizedText(key);
    return text == QLatin1String(key) ? fallback : text;
}

void printLibraryFailure(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

} // namespace qv
