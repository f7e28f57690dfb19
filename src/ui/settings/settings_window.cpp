#include "ui/settings/settings_window.h"

#include "account/settings_view_model.h"
#include "base/notification_center.h"
#include "project/localized_text.h"
#include "ui/common/content_scroll_area.h"
#include "ui/settings/about_settings_page.h"
#include "ui/settings/editor_settings_page.h"
#include "ui/settings/general_settings_page.h"
#include "ui/settings/recording_settings_page.h"
#include "ui/settings/settings_sidebar.h"
#include "ui/settings/shortcuts_settings_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace qv {

namespace {

QWidget* makePage(SettingsPage page, QWidget* parent) {
    switch (page) {
    case SettingsPage::General: return new GeneralSettingsPage(parent);
    case SettingsPage::Recording: return new RecordingSettingsPage(parent);
    case SettingsPage::Shortcuts: return new ShortcutsSettingsPage(parent);
    case SettingsPage::Editor: return new EditorSettingsPage(parent);
    case SettingsPage::About: return new AboutSettingsPage(parent);
    }
    return new QWidget(parent);
}

} // namespace

SettingsWindow::SettingsWindow(const std::optional<QString>& page, QWidget* parent)
    : QWidget(parent), m_selected(page ? settingsPageFromName(*page).value_or(SettingsPage::General)
                                       : SettingsPage::General),
      m_sidebar(new SettingsSidebar(m_selected, this)), m_pageArea(new QWidget(this)) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(900, 650);
    // The settings window's creation first makes the account model and its sign-in subscription.
    SettingsViewModel::shared();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_sidebar);
    // A screen smaller than the window scrolls the page.
    layout->addWidget(new ContentScrollArea(m_pageArea, this), 1);
    auto* pageLayout = new QVBoxLayout(m_pageArea);
    pageLayout->setContentsMargins(16, 16, 16, 16);
    m_pageArea->setAutoFillBackground(true);
    m_pageArea->setBackgroundRole(QPalette::Base);

    connect(m_sidebar, &SettingsSidebar::pageChosen, this, &SettingsWindow::setSelectedPage);
    NotificationCenter::defaultCenter().addObserver(NotificationName::switchToSettingsPage, this,
                                                    [this](const Notification& notification) {
        if (notification.object.typeId() != QMetaType::QString) return;
        if (const auto page = settingsPageFromName(notification.object.toString())) setSelectedPage(*page);
    });
    retranslate();
    showPage();
}

void SettingsWindow::setSelectedPage(SettingsPage page) {
    m_sidebar->setSelectedPage(page);
    if (page == m_selected && m_page) return;
    m_selected = page;
    showPage();
}

void SettingsWindow::showPage() {
    delete m_page;
    m_page = makePage(m_selected, m_pageArea);
    m_pageArea->layout()->addWidget(m_page);
    m_page->show();
}

void SettingsWindow::retranslate() {
    setWindowTitle(localizedText("settings"));
}

void SettingsWindow::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) || event->matches(QKeySequence::Close)) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SettingsWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

} // namespace qv
