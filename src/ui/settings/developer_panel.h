#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QToolButton;

namespace qv {

class SwitchButton;

// The small panel behind the about page: developer mode (the "isDev" setting, which selects the
// development host of the account service) and a relaunch. Every switch signs the user out
// while keeping the windows; the relaunch signs out, waits until the stored user is erased,
// then relaunches through the window registry (the application's own quit and restart); never
// while a recording runs.
class DeveloperPanel : public QDialog {
    Q_OBJECT
public:
    explicit DeveloperPanel(QWidget* parent = nullptr);

    SwitchButton* developerModeSwitch() const { return m_toggle; }
    QPushButton* restartButton() const { return m_restart; }
    QToolButton* closeButton() const { return m_close; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void styleRestartButton();
    // The restart is offered unless one is under way or a recording runs; its text says which.
    void offerRestart();

    QLabel* m_hammer;
    QLabel* m_title;
    QToolButton* m_close;
    QLabel* m_toggleLabel;
    SwitchButton* m_toggle;
    QLabel* m_infoIcon;
    QLabel* m_info;
    QPushButton* m_restart;
    bool m_restarting = false;
};

} // namespace qv
