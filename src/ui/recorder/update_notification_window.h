#pragma once

#include "shell/update_notification.h"

#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace qv {

// The small floating window of the software update: each state with a title, a message, maybe a
// progress bar and its buttons. It has no close control of its own: its buttons close it.
class UpdateNotificationWindow : public QWidget, public UpdateNotification {
    Q_OBJECT

public:
    explicit UpdateNotificationWindow(QWidget* parent = nullptr);

    // UpdateNotification
    void showChecking(std::function<void()> completion) override;
    void showUpdateAvailable(bool isInstalling, CompletionHandler completion) override;
    void showDownloadProgress(double percent) override;
    void showReadyToInstall(std::function<void()> completion) override;
    void showUpToDate() override;
    void showError(const Error& error, std::function<void()> retry) override;
    void showNotSetUp() override;

    QString title() const;
    QString message() const;
    bool isProgressVisible() const;
    double progressValue() const;
    QList<QPushButton*> buttons() const { return m_buttons; }

protected:
    void changeEvent(QEvent* event) override;

private:
    enum class Action { install, installLater, close, closeToBlock, retry };
    // The state's texts, kept as functions so a language change can set them again.
    void updateContent(std::function<QString()> title, std::function<QString()> message, bool showProgress);
    // The title and message of the step, and the window named after it.
    void showTexts();
    void addButtons(const QList<std::pair<const char*, bool>>& buttons, const QList<Action>& actions);
    void perform(Action action);

    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_message = nullptr;
    QProgressBar* m_progress = nullptr;
    QWidget* m_buttonRow = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QList<QPushButton*> m_buttons;
    CompletionHandler m_completionHandler;
    std::function<void()> m_completionBlock;
    std::function<void()> m_retry;
    std::function<QString()> m_titleText;
    std::function<QString()> m_messageText;
};

} // namespace qv
