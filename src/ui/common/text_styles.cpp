#include "ui/common/text_styles.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace qv {

namespace {

struct StyleMetrics {
    int pixels;
    QFont::Weight weight;
};

StyleMetrics metricsOf(TextStyle style) {
    switch (style) {
    case TextStyle::LargeTitle: return {26, QFont::Normal};
    case TextStyle::Title: return {22, QFont::Normal};
    case TextStyle::Title2: return {17, QFont::Normal};
    case TextStyle::Headline: return {14, QFont::Bold};
    case TextStyle::Body: return {13, QFont::Normal};
    case TextStyle::Subheadline: return {11, QFont::Normal};
    case TextStyle::Footnote: return {10, QFont::Normal};
    case TextStyle::Caption: return {10, QFont::Normal};
    case TextStyle::Caption2: return {9, QFont::Normal};
    }
    return {13, QFont::Normal};
}

QFont sized(int pixels, QFont::Weight weight) {
    QFont font = QApplication::font();
    font.setPixelSize(std::max(1, pixels));
    font.setWeight(weight);
    return font;
}

// Whether every character the monospaced texts show takes the same advance in the font: narrow
// and wide letters, the digits, and what times, sizes and paths put between them.
bool sharesOneAdvance(const QFont& font) {
    const QFontMetricsF metrics(font);
    const qreal advance = metrics.horizontalAdvance(QLatin1Char('M'));
    for (const QChar character : QStringLiteral("i0123456789:./_ ")) {
        if (std::abs(metrics.horizontalAdvance(character) - advance) > 0.01)
            return false;
    }
    return advance > 0;
}

} // namespace

QFont textStyleFont(TextStyle style) {
    const StyleMetrics metrics = metricsOf(style);
    return sized(metrics.pixels, metrics.weight);
}

int textStyleSize(TextStyle style) {
    return metricsOf(style).pixels;
}

QFont textStyleFont(TextStyle style, QFont::Weight weight) {
    return sized(metricsOf(style).pixels, weight);
}

QFont fixedSizeFont(qreal size, QFont::Weight weight) {
    return sized(int(std::lround(size)), weight);
}

QFont monospacedFont(QFont font) {
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    // The font configuration's word on a family is not what is shown: the system's monospaced
    // family may be one it calls proportional (a few wide symbols among equal letters), or a
    // proportional one where no monospaced family is set up. The glyphs are measured instead;
    // DejaVu Sans Mono is always installed with the application. Found once for each font
    // asked for: views ask again at every paint.
    static std::mutex mutex;
    static std::map<QString, QString> chosen;
    const QString key = font.key();
    std::lock_guard lock(mutex);
    if (const auto found = chosen.find(key); found != chosen.end()) {
        font.setFamily(found->second);
        return font;
    }
    const QString system = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    const auto shows = [&font](const QString& family) {
        font.setFamily(family);
        return sharesOneAdvance(font);
    };
    bool found = shows(system) || shows(QStringLiteral("DejaVu Sans Mono"));
    const QStringList families = found ? QStringList() : QFontDatabase::families();
    for (auto family = families.cbegin(); !found && family != families.cend(); ++family)
        found = QFontDatabase::isFixedPitch(*family) && shows(*family);
    if (!found)
        font.setFamily(system);
    chosen.emplace(key, font.family());
    return font;
}

void useBodyAsApplicationFont() {
    QApplication::setFont(textStyleFont(TextStyle::Body));
}

} // namespace qv
