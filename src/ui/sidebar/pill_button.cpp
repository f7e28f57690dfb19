#include "ui/sidebar/pill_button.h"

#include "ui/sidebar/sidebar_style.h"
#include "ui/common/named_colors.h"

#include <QPainter>
#include <QPainterPath>

namespace qv {

namespace {
constexpr int symbolSpacing = 4;
}

PillButton::PillButton(QWidget* parent) : QAbstractButton(parent), m_accent(AppColor::appAccent()) {
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void PillButton::setSelected(bool selected) {
    setCheckable(true);
    setChecked(selected);
}

void PillButton::setAccentColor(const QColor& color) {
    m_accent = color;
    update();
}

void PillButton::setPadding(int horizontal, int vertical) {
    m_paddingH = horizontal;
    m_paddingV = vertical;
    updateGeometry();
}

void PillButton::setCornerRadius(qreal radius) {
    m_radius = radius;
    update();
}

void PillButton::setRestOpacity(qreal opacity) {
    m_restOpacity = opacity;
    update();
}

void PillButton::setHoverHighlight(bool enabled) {
    m_hoverHighlight = enabled;
}

void PillButton::setSymbol(const QString& name, int size) {
    m_symbol = name;
    m_symbolSize = size;
    updateGeometry();
}

QSize PillButton::sizeHint() const {
    const QFontMetrics metrics(font());
    int width = metrics.horizontalAdvance(text()) + 2; // fractional advances would elide an exact fit
    int height = metrics.height();
    if (!m_symbol.isEmpty()) {
        width += m_symbolSize + symbolSpacing;
        height = std::max(height, m_symbolSize);
    }
    return {width + 2 * m_paddingH, height + 2 * m_paddingV};
}

QSize PillButton::minimumSizeHint() const {
    const QSize full = sizeHint();
    const int few = QFontMetrics(font()).horizontalAdvance(QStringLiteral("Wa…"));
    return {std::min(full.width(), few + 2 * m_paddingH + (m_symbol.isEmpty() ? 0 : m_symbolSize + symbolSpacing)),
            full.height()};
}

void PillButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill;
    if (isChecked()) {
        fill = m_accent;
        fill.setAlphaF(0.2);
    } else if (m_hoverHighlight && underMouse()) {
        fill = withAlpha(NamedColor::gray(), 0.2);
    } else {
        fill = sidebarWindowFill(*this, m_restOpacity);
    }
    QPainterPath path;
    path.addRoundedRect(box, m_radius, m_radius);
    painter.fillPath(path, fill);
    if (hasFocus()) {
        QColor ring = m_accent;
        ring.setAlphaF(0.7);
        painter.setPen(QPen(ring, 1.5));
        painter.drawPath(path);
    }

    const QColor textColor = isChecked() ? m_accent : palette().color(QPalette::ButtonText);
    QRect content = rect().adjusted(m_paddingH, m_paddingV, -m_paddingH, -m_paddingV);
    if (!m_symbol.isEmpty()) {
        const QPixmap symbol = sidebarSymbol(m_symbol, m_symbolSize, textColor, devicePixelRatioF());
        painter.drawPixmap(QPoint(content.left(), content.center().y() - m_symbolSize / 2 + 1), symbol);
        content.setLeft(content.left() + m_symbolSize + symbolSpacing);
    }
    painter.setPen(textColor);
    painter.setFont(font());
    painter.drawText(content, Qt::AlignCenter, QFontMetrics(font()).elidedText(text(), Qt::ElideRight, content.width()));
}

} // namespace qv
