#include "ui/settings/about_settings_page.h"

#include "base/application_identity.h"
#include "project/localized_text.h"
#include "ui/common/named_colors.h"
#include "ui/common/text_styles.h"
#include "ui/settings/developer_panel.h"
#include "ui/settings/symbol_icon.h"

#include <QCoreApplication>
#include <QDate>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace qv {

bool NoticeTapCounter::tap(Clock::time_point now) {
    m_taps.push_back(now);
    while (!m_taps.empty() && now - m_taps.front() > window) m_taps.pop_front();
    if (int(m_taps.size()) < tapsNeeded) return false;
    m_taps.clear();
    return true;
}

AboutSettingsPage::AboutSettingsPage(QWidget* parent)
    : QWidget(parent), m_icon(new QLabel), m_name(new QLabel), m_version(new QLabel), m_notice(new QLabel) {
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(16);
    layout->addStretch();
    m_icon->setPixmap(applicationIconPixmap(128, devicePixelRatioF()));
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    m_name->setFont(textStyleFont(TextStyle::Title, QFont::Bold));
    m_name->setText(QCoreApplication::applicationName().isEmpty() ? QStringLiteral("Quorvex")
                                                                  : QCoreApplication::applicationName());
    layout->addWidget(m_name, 0, Qt::AlignHCenter);
    m_version->setFont(fixedSizeFont(13));
    setTextColor(*m_version, NamedColor::secondaryText());
    layout->addWidget(m_version, 0, Qt::AlignHCenter);
    layout->addStretch();
    m_notice->setFont(fixedSizeFont(11));
    setTextColor(*m_notice, NamedColor::secondaryText());
    m_notice->installEventFilter(this);
    layout->addWidget(m_notice, 0, Qt::AlignHCenter);
    retranslate();
}

QString AboutSettingsPage::versionText(const QString& localizedVersion, const QString& version, const QString& build) {
    return QStringLiteral("%1 %2 (%3)")
        .arg(localizedVersion, version.isEmpty() ? QStringLiteral("1.0.0") : version,
             build.isEmpty() ? QStringLiteral("1") : build);
}

bool AboutSettingsPage::eventFilter(QObject* watched, QEvent* event) {
    // The second press of a quick pair arrives as a double click: a tap all the same.
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (watched == m_notice && press && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (m_taps.tap(NoticeTapCounter::Clock::now())) openDeveloperPanel();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void AboutSettingsPage::openDeveloperPanel() {
    if (!m_panel) {
        m_panel = new DeveloperPanel(this);
        connect(m_panel, &QDialog::finished, m_panel, &QObject::deleteLater);
    }
    m_panel->open();
    emit developerPanelShown();
}

void AboutSettingsPage::retranslate() {
    m_version->setText(versionText(localizedText("version"), QCoreApplication::applicationVersion(),
                                   applicationBuildNumber()));
    m_notice->setText(localizedText("copyright_notice").arg(QDate::currentDate().year()));
}

void AboutSettingsPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

} // namespace qv
