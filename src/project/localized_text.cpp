#include "project/localized_text.h"

#include <QRegularExpression>

#include <vector>

namespace qv {

QString localizedFormat(const char* key, const QStringList& arguments) {
    const QString text = localizedText(key);
    static const QRegularExpression placeholder(QStringLiteral("%(?:(\\d+)|(@|l?f|\\.\\d+l?f|s)|(%))"));
    std::vector<bool> used(size_t(arguments.size()), false);
    qsizetype nextInOrder = 0;
    qsizetype from = 0;
    QString result;
    for (QRegularExpressionMatchIterator it = placeholder.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result += text.mid(from, match.capturedStart() - from);
        from = match.capturedEnd();
        qsizetype index = -1;
        if (match.hasCaptured(1))
            index = match.captured(1).toInt() - 1;
        else if (match.hasCaptured(2))
            index = nextInOrder++;
        if (index >= 0 && index < arguments.size()) {
            result += arguments[index];
            used[size_t(index)] = true;
        } else {
            // "%%", or a place without an argument, stands as written ("%%" as one sign).
            result += match.hasCaptured(3) ? QStringLiteral("%") : match.captured(0);
        }
    }
    result += text.mid(from);
    for (qsizetype index = 0; index < arguments.size(); ++index)
        if (!used[size_t(index)])
            result += QLatin1Char(' ') + arguments[index];
    return result;
}

} // namespace qv
