#pragma once

#include "base/error.h"
#include "shell/appcast_updater.h"

#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace qv {

// The small floating window of the software update: one state at a time (checking, update
// available, downloading, ready to install, up to date, error), each with a title, a message,
// maybe a progress bar and its buttons. The user's answers go back through two callbacks, each
// answered at most once. It has no close control of its own: its buttons close it.
class UpdateNotificationWindow : public QWidget {
    Q_OBJECT

public:
    using CompletionHandler = std::function<void(UpdateChoice, int installType)>;

    explicit UpdateNotificationWindow(QWidget* parent = nullptr);

    void showChecking(std::function<void()> completion);
    void showUpdateAvailable(bool isInstalling, CompletionHandler completion);
    void showDownloadProgress(double percent);
    void showReadyToInstall(std::function<void()> completion);
    void showUpToDate();
    // "Retry" closes the window and runs `retry`.
    void showError(const Error& error, std::function<void()> retry);
    // No feed is set up: nothing to retry, only to acknowledge.
    void showNotSetUp();
    // Centres the window on the display (QScreen::name()), else on the primary one, and shows it.
    void moveToCenter(const std::optional<QString>& displayId);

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
    void addButtons(const QList<std::pair<const char*, bool>>& buttons, const QList<Action>& actions);
    void perform(Action action);
    void present();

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
    bool m_positioned = false;
};

} // namespace qv
