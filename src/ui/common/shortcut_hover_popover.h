#pragma once

#include <QKeySequence>
#include <QWidget>

#include <chrono>

class QLabel;

namespace qv {

// A small popover under a control (above it near the bottom of the screen), shown once the
// pointer has rested on the control for 0.3 s: what the command does and its keyboard shortcut
// as a key cap ("Ctrl + Z"). It goes as soon as the pointer leaves, and never takes the keyboard
// or the pointer.
class ShortcutHoverPopover : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds hoverDelay{300};

    ShortcutHoverPopover(QWidget& control, const QKeySequence& shortcut);

    // Room around the card for its shadow (black at 10 %, 4 points soft, 2 points down) in a
    // translucent window; done at construction under a compositing manager. Without that room
    // a faint outline stands in for the shadow.
    void castShadow();
    int shadowMargin() const { return m_shadowMargin; }

    // The localised description, which also names the control; its owner sets it again when the
    // language changes.
    void setDescription(const QString& description);
    QLabel* descriptionLabel() const { return m_description; }
    QLabel* keyCap() const { return m_keyCap; }

    // The first combination's modifiers and key joined by " + ": "Ctrl + Shift + Z". Key names
    // read the same in every language ("Space").
    static QString formattedShortcut(const QKeySequence& shortcut);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showAtControl();

    QWidget& m_control;
    QLabel* m_description;
    QLabel* m_keyCap;
    bool m_hovering = false;
    int m_shadowMargin = 0;
};

} // namespace qv
