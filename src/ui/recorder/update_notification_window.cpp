#include "ui/recorder/update_notification_window.h"

#include "project/localized_text.h"
#include "ui/common/focus_ring.h"
#include "ui/common/named_colors.h"
#include "ui/common/text_styles.h"

#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

UpdateNotificationWindow::UpdateNotificationWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("updateNotificationWindow"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedWidth(320);
    setStyleSheet(QStringLiteral(
        "QPushButton { min-width: 280px; max-width: 280px; min-height: 32px; max-height: 32px;"
        " border-radius: 6px; border: none; }"
        "QPushButton[primary=\"true\"] { background: palette(highlight); color: white; }"
        "QPushButton[primary=\"false\"] { background: palette(button); color: black; border: 1px solid %1; }"
        // Of a fixed size, the buttons keep it with the ring's wider border.
        "QPushButton:focus { border-width: 2px; border-style: solid; }")
                      .arg(styleSheetColor(NamedColor::separator())) +
                  focusRingStyleSheet(QStringLiteral("QPushButton")));

    m_icon = new QLabel(this);
    m_icon->setPixmap(QIcon(QStringLiteral(":/shell/quorvex.svg")).pixmap(60, 60));
    m_icon->setFixedSize(60, 60);
    m_title = new QLabel(this);
    m_title->setFont(fixedSizeFont(16, QFont::DemiBold));
    m_title->setAlignment(Qt::AlignCenter);
    m_message = new QLabel(this);
    m_message->setFont(fixedSizeFont(13));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setFixedWidth(280);
    setTextColor(*m_message, NamedColor::secondaryText());
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(280, 8);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(20, 20, 20, 20);
    m_layout->setSpacing(12);
    for (QWidget* widget : {static_cast<QWidget*>(m_icon), static_cast<QWidget*>(m_title),
                            static_cast<QWidget*>(m_message), static_cast<QWidget*>(m_progress)})
        m_layout->addWidget(widget, 0, Qt::AlignHCenter);
    m_layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString UpdateNotificationWindow::title() const {
    return m_title->text();
}

QString UpdateNotificationWindow::message() const {
    return m_message->text();
}

bool UpdateNotificationWindow::isProgressVisible() const {
    return !m_progress->isHidden();
}

double UpdateNotificationWindow::progressValue() const {
    return m_progress->value() / 10.0;
}

void UpdateNotificationWindow::updateContent(std::function<QString()> title, std::function<QString()> message,
                                             bool showProgress) {
    m_titleText = std::move(title);
    m_messageText = std::move(message);
    showTexts();
    m_progress->setVisible(showProgress);
    delete m_buttonRow;
    m_buttonRow = nullptr;
    m_buttons.clear();
}

void UpdateNotificationWindow::showTexts() {
    m_title->setText(m_titleText());
    m_message->setText(m_messageText());
    // The window is named by its step, as a screen reader tells it.
    setAccessibleName(m_title->text());
}

void UpdateNotificationWindow::addButtons(const QList<std::pair<const char*, bool>>& buttons, const QList<Action>& actions) {
    m_buttonRow = new QWidget(this);
    auto* row = new QVBoxLayout(m_buttonRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        auto* button = new QPushButton(localizedText(buttons[i].first), m_buttonRow);
        button->setProperty("textKey", QByteArray(buttons[i].first));
        button->setProperty("primary", buttons[i].second);
        button->setCursor(Qt::PointingHandCursor);
        const Action action = actions[i];
        connect(button, &QPushButton::clicked, this, [this, action] { perform(action); });
        row->addWidget(button, 0, Qt::AlignHCenter);
        m_buttons << button;
    }
    m_layout->addWidget(m_buttonRow, 0, Qt::AlignHCenter);
}

void UpdateNotificationWindow::perform(Action action) {
    switch (action) {
    case Action::install:
        if (auto handler = std::exchange(m_completionHandler, nullptr))
            handler(UpdateChoice::install, 1);
        break;
    case Action::installLater:
        if (auto handler = std::exchange(m_completionHandler, nullptr))
            handler(UpdateChoice::install, 2);
        break;
    case Action::close:
        if (auto handler = std::exchange(m_completionHandler, nullptr))
            handler(UpdateChoice::dismiss, 2);
        close();
        break;
    case Action::closeToBlock:
        if (auto block = std::exchange(m_completionBlock, nullptr))
            block();
        close();
        break;
    case Action::retry:
        close();
        if (auto retry = std::exchange(m_retry, nullptr))
            retry();
        break;
    }
}

void UpdateNotificationWindow::showChecking(std::function<void()> completion) {
    updateContent([] { return localizedText("checking_updates"); }, [] { return localizedText("checking_updates_message"); },
                  false);
    addButtons({{"cancel", false}}, {Action::closeToBlock});
    m_completionBlock = std::move(completion);
}

void UpdateNotificationWindow::showUpdateAvailable(bool isInstalling, CompletionHandler completion) {
    updateContent([] { return localizedText("update_available"); },
                  [isInstalling] { return localizedText(isInstalling ? "installer_available" : "update_ready"); }, false);
    if (isInstalling)
        addButtons({{"install_now", true}, {"close", false}}, {Action::install, Action::close});
    else
        addButtons({{"install_now", true}, {"install_later", false}}, {Action::install, Action::installLater});
    m_completionHandler = std::move(completion);
}

void UpdateNotificationWindow::showDownloadProgress(double percent) {
    updateContent([] { return localizedText("downloading_update"); },
                  [percent] { return localizedFormat("download_complete", {QString::number(percent, 'f', 1)}); }, true);
    m_progress->setValue(qRound(percent * 10));
}

void UpdateNotificationWindow::showReadyToInstall(std::function<void()> completion) {
    updateContent([] { return localizedText("update_ready_to_install"); }, [] { return localizedText("update_downloaded"); },
                  false);
    addButtons({{"restart_now", true}}, {Action::closeToBlock});
    m_completionBlock = std::move(completion);
}

void UpdateNotificationWindow::showUpToDate() {
    updateContent([] { return localizedText("already_up_to_date"); }, [] { return localizedText("running_latest_version"); },
                  false);
    addButtons({{"ok", true}}, {Action::close});
}

void UpdateNotificationWindow::showError(const Error& error, std::function<void()> retry) {
    updateContent([] { return localizedText("update_error"); },
                  [description = error.description()] { return localizedFormat("update_error_message", {description}); },
                  false);
    addButtons({{"retry", true}, {"cancel", false}}, {Action::retry, Action::close});
    m_retry = std::move(retry);
}

void UpdateNotificationWindow::showNotSetUp() {
    updateContent([] { return localizedText("update_not_set_up"); },
                  [] { return localizedText("update_reason_not_set_up"); }, false);
    addButtons({{"ok", true}}, {Action::close});
}

void UpdateNotificationWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange && m_titleText) {
        showTexts();
        for (QPushButton* button : std::as_const(m_buttons))
            button->setText(localizedText(button->property("textKey").toByteArray().constData()));
    }
    QWidget::changeEvent(event);
}

} // namespace qv
