#include "ui/settings/developer_panel.h"

#include "account/settings_view_model.h"
#include "base/notification_center.h"
#include "base/settings_keys.h"
#include "project/localized_text.h"
#include "shell/update_controller.h"
#include "shell/window_manager.h"
#include "ui/common/named_colors.h"
#include "ui/common/switch_button.h"
#include "ui/common/text_styles.h"
#include "ui/settings/symbol_icon.h"

#include <QEvent>
#include <QFontInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

DeveloperPanel::DeveloperPanel(QWidget* parent)
    : QDialog(parent), m_hammer(new QLabel), m_title(new QLabel),
      m_close(new QToolButton), m_toggleLabel(new QLabel), m_toggle(new SwitchButton), m_infoIcon(new QLabel),
      m_info(new QLabel),
      m_restart(new QPushButton) {
    setModal(true);
    // 280 wide; taller than 160 for the texts and the switch at this platform's sizes.
    setFixedSize(280, 184);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 8, 12, 8);
    // Each symbol is as big as the text beside it.
    m_title->setFont(fixedSizeFont(13, QFont::Medium));
    m_hammer->setPixmap(symbolPixmap(QStringLiteral("hammer.fill"), QFontInfo(m_title->font()).pixelSize(),
                                     NamedColor::orange(), devicePixelRatioF()));
    m_close->setAutoRaise(true);
    m_close->setIcon(QIcon(symbolPixmap(QStringLiteral("xmark"), QFontInfo(m_title->font()).pixelSize(),
                                        NamedColor::secondaryText(), devicePixelRatioF())));
    header->addWidget(m_hammer);
    header->addWidget(m_title);
    header->addStretch();
    header->addWidget(m_close);
    layout->addLayout(header);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(styleSheetColor(NamedColor::separator())));
    layout->addWidget(divider);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(0, 12, 0, 12);
    body->setSpacing(16);
    auto* setting = new QVBoxLayout;
    setting->setContentsMargins(12, 8, 12, 8);
    setting->setSpacing(8);
    auto* toggleRow = new QHBoxLayout;
    m_toggleLabel->setBuddy(m_toggle);
    toggleRow->addWidget(m_toggleLabel);
    toggleRow->addStretch();
    toggleRow->addWidget(m_toggle);
    setting->addLayout(toggleRow);
    auto* info = new QHBoxLayout;
    info->setSpacing(4);
    m_info->setFont(fixedSizeFont(11));
    m_infoIcon->setPixmap(symbolPixmap(QStringLiteral("info.circle"), QFontInfo(m_info->font()).pixelSize(),
                                       NamedColor::blue(), devicePixelRatioF()));
    setTextColor(*m_info, NamedColor::secondaryText());
    m_info->setWordWrap(true);
    info->addWidget(m_infoIcon, 0, Qt::AlignTop);
    info->addWidget(m_info, 1);
    setting->addLayout(info);
    body->addLayout(setting);
    m_restart->setFont(fixedSizeFont(12));
    const int restartSymbol = QFontInfo(m_restart->font()).pixelSize();
    m_restart->setIconSize(QSize(restartSymbol, restartSymbol));
    m_restart->setIcon(QIcon(symbolPixmap(QStringLiteral("arrow.triangle.2.circlepath"), restartSymbol, Qt::white,
                                          devicePixelRatioF())));
    auto* restartRow = new QHBoxLayout;
    restartRow->setContentsMargins(12, 0, 12, 0);
    restartRow->addWidget(m_restart);
    body->addLayout(restartRow);
    layout->addLayout(body);
    layout->addStretch();

    m_toggle->setChecked(SettingsKeys::isDev.read());
    styleRestartButton();
    retranslate();

    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
    // The switch shows the stored setting, which follows the request at once.
    connect(m_toggle, &QAbstractButton::clicked, this, [this](bool on) {
        SettingsKeys::isDev.write(on);
        m_toggle->setChecked(SettingsKeys::isDev.read());
        NotificationCenter::defaultCenter().post(NotificationName::developerModeDidChange);
        styleRestartButton();
        SettingsViewModel::shared().logoutKeepingWindows();
    });
    // The restart would end a running recording (its files cut short, no editor), as the update
    // window's would: it is offered once the recording has ended.
    connect(&UpdateController::shared(), &UpdateController::isRecordingChanged, this, &DeveloperPanel::offerRestart);
    connect(m_restart, &QPushButton::clicked, this, [this] {
        m_restarting = true;
        offerRestart();
        // Offered again when the application goes on running (an editor's question was cancelled,
        // or a recording began while the user was signed out).
        SettingsViewModel::shared().logoutKeepingWindows([self = QPointer<DeveloperPanel>(this)] {
            const auto offerAgain = [self] {
                if (self) {
                    self->m_restarting = false;
                    self->offerRestart();
                }
            };
            if (UpdateController::shared().isRecording())
                offerAgain();
            else
                WindowManager::shared().relaunchApplication(offerAgain);
        });
    });
}

void DeveloperPanel::offerRestart() {
    // While recording, the button says why it waits.
    const bool recording = UpdateController::shared().isRecording();
    m_restart->setEnabled(!m_restarting && !recording);
    m_restart->setText(localizedText(recording ? "restart_after_recording" : "restart_now"));
}

void DeveloperPanel::styleRestartButton() {
    const QString colour = (m_toggle->isChecked() ? NamedColor::orange() : NamedColor::blue()).name();
    m_restart->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                            " border-radius: 4px; padding: 6px; }"
                                            "QPushButton:focus { outline: none; border: 1px solid palette(highlight); }")
                                 .arg(colour));
}

void DeveloperPanel::retranslate() {
    setWindowTitle(localizedText("developer_options"));
    m_title->setText(localizedText("developer_options"));
    m_toggleLabel->setText(localizedText("developer_mode"));
    m_toggle->setAccessibleName(m_toggleLabel->text());
    m_info->setText(localizedText("restart_required_after_toggle"));
    offerRestart();
    m_close->setToolTip(localizedText("close"));
}

void DeveloperPanel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QDialog::changeEvent(event);
}

} // namespace qv
