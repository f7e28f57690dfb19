#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QStringList>

#include <cmath>

namespace qv::test {

// What a user sees of a monospaced text: a run of narrow letters, one of wide letters and one of
// each digit all as wide as each other, so digits keep their places. The runs that differ from
// the wide letters' with their widths; empty when none does.
inline QString unequalRuns(const QFont& font) {
    const QFontMetricsF metrics(font);
    const QString wide = QStringLiteral("MMMMM");
    const qreal width = metrics.horizontalAdvance(wide);
    QStringList differing;
    for (const QChar character : QStringLiteral("i0123456789")) {
        const QString run(5, character);
        const qreal runWidth = metrics.horizontalAdvance(run);
        if (std::abs(runWidth - width) > 0.05)
            differing << QStringLiteral("%1 %2 px").arg(run).arg(runWidth, 0, 'f', 1);
    }
    if (differing.isEmpty())
        return {};
    return differing.join(QStringLiteral(", ")) + QStringLiteral(" against %1 %2 px").arg(wide).arg(width, 0, 'f', 1);
}

} // namespace qv::test
