#pragma once

#include "ui/common/text_styles.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace qv {

class SwitchButton;

// One on/off setting of a sidebar page: its name and a switch. The switch shows isOn(); a
// click hands the requested state to `request`, which records a command or refuses, and the
// switch then shows the state again as it really is.
class SidebarSwitchRow : public QWidget {
    Q_OBJECT

public:
    SidebarSwitchRow(const char* labelKey, std::function<bool()> isOn, std::function<void(bool)> request,
                     QWidget* parent = nullptr);

    void refresh();
    // A symbol before the label (the audio tracks), the size of the label's text.
    void setSymbol(const QString& name);
    // The label's style, the subheadline unless a page asks for another.
    void setLabelStyle(TextStyle style);
    QLabel* label() const { return m_label; }
    QLabel* symbol() const { return m_symbol; }  // null without one
    SwitchButton* switchButton() const { return m_switch; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void drawSymbol();

    const char* m_labelKey;
    std::function<bool()> m_isOn;
    std::function<void(bool)> m_request;
    QLabel* m_label = nullptr;
    QLabel* m_symbol = nullptr;
    QString m_symbolName;
    TextStyle m_labelStyle = TextStyle::Subheadline;
    SwitchButton* m_switch = nullptr;
};

} // namespace qv
