#include "ui/common/text_styles.h"

#include <QApplication>
#include <QFontDatabase>

#include <algorithm>
#include <cmath>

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

} // namespace

QFont textStyleFont(TextStyle style) {
    const StyleMetrics metrics = metricsOf(style);
    return sized(metrics.pixels, metrics.weight);
}

QFont textStyleFont(TextStyle style, QFont::Weight weight) {
    return sized(metricsOf(style).pixels, weight);
}

QFont fixedSizeFont(qreal size, QFont::Weight weight) {
    return sized(int(std::lround(size)), weight);
}

QFont monospacedFont(QFont font) {
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setFamily(fixed.family());
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

void useBodyAsApplicationFont() {
    QApplication::setFont(textStyleFont(TextStyle::Body));
}

} // namespace qv
