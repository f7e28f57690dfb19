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
class SettingsRow : public QWidget {
    Q_OBJECT
public:
    enum class Control { natural, fills };
    SettingsRow(QWidget* control, QWidget* parent = nullptr, Control width = Control::natural);

    QLabel* label() const { return m_label; }

private:
    QLabel* m_label;
};

// A secondary, word-wrapped text (descriptions, values) in the given font.
QLabel* makeSecondaryLabel(QWidget* parent, const QFont& font);

} // namespace qv
