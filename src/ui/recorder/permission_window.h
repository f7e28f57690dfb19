#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace qv {

class PermissionManager;

// The window "permission": one card per permission the recorder needs (accessibility and
// screen recording) with a green or red mark and, while missing, a button that asks for it;
// below them a button that restarts the application. Shows the permission manager's flags.
class PermissionWindow : public QWidget {
    Q_OBJECT

public:
    explicit PermissionWindow(PermissionManager& permissions, QWidget* parent = nullptr);

    struct Card {
        QLabel* mark = nullptr;
        QLabel* title = nullptr;
        QLabel* description = nullptr;
        QPushButton* grant = nullptr;
    };
    const Card& accessibilityCard() const { return m_accessibility; }
    const Card& screenRecordingCard() const { return m_screenRecording; }
    QLabel* title() const { return m_title; }
    QLabel* description() const { return m_description; }
    QPushButton* restartButton() const { return m_restart; }

signals:
    void restartRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeCard(Card& card, const QString& iconName);
    void retranslate();
    void refresh();

    PermissionManager& m_permissions;
    QLabel* m_title = nullptr;
    QLabel* m_description = nullptr;
    Card m_accessibility;
    Card m_screenRecording;
    QLabel* m_restartTitle = nullptr;
    QPushButton* m_restart = nullptr;
};

// The permission window of the shared permission manager, whose restart relaunches the
// application through the window registry.
QWidget* makePermissionWindow();

} // namespace qv
