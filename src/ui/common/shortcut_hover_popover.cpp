#include "ui/common/shortcut_hover_popover.h"

#include "platform/x11/x11_compositing.h"
#include "ui/common/soft_shadow.h"
#include "ui/common/text_styles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace qv {

namespace {

constexpr int gapToControl = 6;

} // namespace

ShortcutHoverPopover::ShortcutHoverPopover(QWidget& control, const QKeySequence& shortcut)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                           Qt::WindowDoesNotAcceptFocus),
      m_control(control), m_description(new QLabel(this)), m_keyCap(new QLabel(this)) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Not a child of the control: a disabled control (nothing to undo) or its group's style sheet
    // would grey the popover out. It goes with the control.
    connect(&control, &QObject::destroyed, this, &QObject::deleteLater);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(8);
    m_description->setFont(fixedSizeFont(12, QFont::Medium));
    m_keyCap->setFont(monospacedFont(fixedSizeFont(11, QFont::DemiBold)));
    m_keyCap->setText(formattedShortcut(shortcut));
    m_keyCap->setStyleSheet(QStringLiteral("color: white; background: rgba(0, 0, 0, 204);"
                                           " border: 1px solid rgba(255, 255, 255, 77); border-radius: 4px;"
                                           " padding: 3px 8px;"));
    layout->addWidget(m_description);
    layout->addWidget(m_keyCap);
    control.installEventFilter(this);
    if (isCompositingManagerRunning())
        castShadow();
}

void ShortcutHoverPopover::castShadow() {
    // Three deviations of the blur and the offset below.
    constexpr int margin = 14;
    if (m_shadowMargin == margin)
        return;
    m_shadowMargin = margin;
    setAttribute(Qt::WA_TranslucentBackground);
    layout()->setContentsMargins(layout()->contentsMargins() + QMargins(margin, margin, margin, margin));
    adjustSize();
}

void ShortcutHoverPopover::setDescription(const QString& description) {
    m_description->setText(description);
    adjustSize();
    // The control shows only a symbol: what the popover says it does is its name, and the key
    // its shortcut, for a screen reader too.
    m_control.setAccessibleName(description);
    m_control.setAccessibleDescription(m_keyCap->text());
}

QString ShortcutHoverPopover::formattedShortcut(const QKeySequence& shortcut) {
    if (shortcut.isEmpty())
        return {};
    const QKeyCombination combination = shortcut[0];
    QStringList parts;
    const std::pair<Qt::KeyboardModifier, const char*> modifiers[] = {
        {Qt::ControlModifier, "Ctrl"}, {Qt::AltModifier, "Alt"}, {Qt::ShiftModifier, "Shift"}, {Qt::MetaModifier, "Meta"}};
    for (const auto& [modifier, name] : modifiers)
        if (combination.keyboardModifiers().testFlag(modifier))
            parts << QString::fromLatin1(name);
    parts << QKeySequence(combination.key()).toString(QKeySequence::PortableText);
    return parts.join(QStringLiteral(" + "));
}

bool ShortcutHoverPopover::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &m_control)
        return false;
    switch (event->type()) {
    case QEvent::Enter:
        m_hovering = true;
        // Nothing is cancelled when the pointer leaves early: the check after the delay decides.
        QTimer::singleShot(hoverDelay, this, [this] {
            if (m_hovering)
                showAtControl();
        });
        break;
    case QEvent::Leave:
    case QEvent::Hide:
        m_hovering = false;
        hide();
        break;
    default:
        break;
    }
    return false;
}

void ShortcutHoverPopover::showAtControl() {
    adjustSize();
    // Placed by its card; the window reaches beyond the card by the room for the shadow.
    const int m = m_shadowMargin;
    const QPoint below = m_control.mapToGlobal(QPoint(m_control.width() / 2, m_control.height() + gapToControl));
    QPoint topLeft(below.x() - width() / 2, below.y() - m);
    if (const QScreen* screen = m_control.screen()) {
        const QRect visible = screen->availableGeometry();
        topLeft.setX(std::clamp(topLeft.x(), visible.left(), std::max(visible.left(), visible.right() + 1 - width())));
        // A control near the bottom of the screen (the timeline's play button of an editor
        // placed low) has it above instead, whole.
        if (topLeft.y() + height() - m > visible.bottom() + 1)
            topLeft.setY(m_control.mapToGlobal(QPoint(0, 0)).y() - gapToControl - height() + m);
    }
    move(topLeft);
    show();
    raise();
}

void ShortcutHoverPopover::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int m = m_shadowMargin;
    QPainterPath card;
    if (m > 0) {
        card.addRoundedRect(QRectF(rect().adjusted(m, m, -m, -m)), 8, 8);
        paintSoftShadow(painter, card, std::nullopt, QColor::fromRgbF(0, 0, 0, 0.1f), 4, QPointF(0, 2));
        painter.fillPath(card, palette().base());
        return;
    }
    painter.fillRect(rect(), palette().window());
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(card, palette().base());
    painter.setPen(QColor(0, 0, 0, 40));
    painter.drawPath(card);
}

} // namespace qv
