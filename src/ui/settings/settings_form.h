#pragma once

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace qv {

// The rounded box a settings page's rows stand in, with dividers between groups.
class SettingsForm : public QFrame {
    Q_OBJECT
public:
    explicit SettingsForm(QWidget* parent = nullptr);

    void addDivider();
    void addWidget(QWidget* widget);
};

// A label at the leading edge, flexible space, then the control; 4 pixels above and below.
// A control that fills takes the width the label leaves (a folder path with its buttons).
// The label's text is the name a screen reader gives the control, or the field within it
// (`named`) when the control holds more; a shown value keeps its own text as its name.
class SettingsRow : public QWidget {
    Q_OBJECT
public:
    enum class Control { natural, fills };
    SettingsRow(QWidget* control, QWidget* parent = nullptr, Control width = Control::natural, QWidget* named = nullptr);

    QLabel* label() const { return m_label; }
    // The label's text, and the named control's name.
    void setText(const QString& text);

private:
    QLabel* m_label;
    QWidget* m_named;
};

// A secondary, word-wrapped text (descriptions, values) in the given font.
QLabel* makeSecondaryLabel(QWidget* parent, const QFont& font);

} // namespace qv
