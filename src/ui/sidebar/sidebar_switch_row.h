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
    // A symbol before the label (the audio tracks).
    void setSymbol(const QString& name);
    // The label's style, the subheadline unless a page asks for another.
    void setLabelStyle(TextStyle style);
    SwitchButton* switchButton() const { return m_switch; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    const char* m_labelKey;
    std::function<bool()> m_isOn;
    std::function<void(bool)> m_request;
    QLabel* m_label = nullptr;
    QLabel* m_symbol = nullptr;
    SwitchButton* m_switch = nullptr;
};

} // namespace qv
