#include "ui/recorder/permission_window.h"

#include "project/localized_text.h"
#include "recording/permission_manager.h"
#include "shell/window_manager.h"
#include "ui/common/focus_ring.h"
#include "ui/common/hex_color.h"
#include "ui/common/named_colors.h"
#include "ui/common/text_styles.h"
#include "ui/recorder/recorder_icons.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace qv {

namespace {

QIcon symbolIcon(const QString& name, const QColor& colour, int size) {
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0})
        icon.addPixmap(recorderSymbol(name, colour, QSize(size, size), ratio));
    return icon;
}

} // namespace

PermissionWindow::PermissionWindow(PermissionManager& permissions, QWidget* parent)
    : QWidget(parent, Qt::Window), m_permissions(permissions) {
    setObjectName(QStringLiteral("permissionWindow"));
    setFixedSize(400, 500);
    const QColor accent = AppColor::appAccent();
    const QColor green = NamedColor::green();
    setStyleSheet(QStringLiteral(
        "QFrame#permissionCard { background: palette(window); border: 1px solid %1; border-radius: 10px; }"
        "QPushButton#grantButton { background: %2; color: white; border: 2px solid transparent; border-radius: 6px;"
        " padding: 6px; }"
        "QPushButton#grantButton:pressed { background: %3; }"
        "QPushButton#restartButton { background: %4; border: 2px solid %5; border-radius: 8px; padding: 12px;"
        " color: %6; }")
                      .arg(styleSheetColor(withAlpha(NamedColor::gray(), 0.3)), accent.name(), accent.darker(120).name(),
                           styleSheetColor(withAlpha(green, 0.2)), green.name(), NamedColor::primaryText().name()) +
                  focusRingStyleSheet(QStringLiteral("QPushButton#grantButton")) +
                  focusRingStyleSheet(QStringLiteral("QPushButton#restartButton")));

    // The style's standard margin: around the column, the title, each card's contents and the
    // restart section, and beside the description.
    const int margin = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);

    m_title = new QLabel(this);
    m_title->setFont(textStyleFont(TextStyle::LargeTitle));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_title->setContentsMargins(margin, margin, margin, margin);

    m_description = new QLabel(this);
    m_description->setFont(textStyleFont(TextStyle::Subheadline));
    m_description->setAlignment(Qt::AlignCenter);
    m_description->setWordWrap(true);
    m_description->setContentsMargins(margin, 0, margin, 0);

    m_restartTitle = new QLabel(this);
    m_restartTitle->setAlignment(Qt::AlignCenter);
    setTextColor(*m_restartTitle, green);
    m_restartTitle->setFont(textStyleFont(TextStyle::Headline));
    m_restart = new QPushButton(this);
    m_restart->setObjectName(QStringLiteral("restartButton"));
    // The symbol is set in the title-2 font, the text beside it in the headline font; both take
    // the button's text colour (only the frame and the section's title are green).
    const int restartSymbol = textStyleSize(TextStyle::Title2);
    m_restart->setIcon(
        symbolIcon(QStringLiteral("arrow.clockwise.circle.fill"), NamedColor::primaryText(), restartSymbol));
    m_restart->setIconSize(QSize(restartSymbol, restartSymbol));
    m_restart->setFont(textStyleFont(TextStyle::Headline));
    connect(m_restart, &QPushButton::clicked, this, [this] {
        // A moment for the click to finish drawing before the windows close.
        QTimer::singleShot(500, this, &PermissionWindow::restartRequested);
    });

    // The restart section is a column of its own, closer set than the window's.
    auto* restart = new QVBoxLayout;
    restart->setContentsMargins(margin, margin, margin, margin);
    restart->setSpacing(12);
    restart->addWidget(m_restartTitle);
    restart->addWidget(m_restart);

    // The whole column stands centred in the window, set close enough that two cards asking
    // for their permissions, with descriptions of two lines, keep their buttons whole.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(14);
    layout->addStretch();
    layout->addWidget(m_title);
    layout->addWidget(m_description);
    layout->addWidget(makeCard(m_accessibility, QStringLiteral("mouse.fill")));
    layout->addWidget(makeCard(m_screenRecording, QStringLiteral("display")));
    layout->addLayout(restart);
    layout->addStretch();

    connect(m_accessibility.grant, &QPushButton::clicked, this, [this] {
        QTimer::singleShot(0, &m_permissions, &PermissionManager::requestAccessibilityPermission);
    });
    connect(m_screenRecording.grant, &QPushButton::clicked, &m_permissions,
            &PermissionManager::requestScreenRecordingPermission);
    connect(&m_permissions, &PermissionManager::accessibilityGrantedChanged, this, &PermissionWindow::refresh);
    connect(&m_permissions, &PermissionManager::screenRecordingGrantedChanged, this, &PermissionWindow::refresh);

    retranslate();
    refresh();
}

QWidget* PermissionWindow::makeCard(Card& card, const QString& iconName) {
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("permissionCard"));
    card.mark = new QLabel(frame);
    card.title = new QLabel(frame);
    card.title->setFont(textStyleFont(TextStyle::Headline));
    card.description = new QLabel(frame);
    card.description->setFont(textStyleFont(TextStyle::Caption));
    card.description->setWordWrap(true);
    setTextColor(*card.description, NamedColor::secondaryText());
    card.grant = new QPushButton(frame);
    card.grant->setObjectName(QStringLiteral("grantButton"));
    // The symbol is set in the label's font: the body text's.
    const int grantSymbol = textStyleSize(TextStyle::Body);
    card.grant->setIcon(symbolIcon(iconName, Qt::white, grantSymbol));
    card.grant->setIconSize(QSize(grantSymbol, grantSymbol));

    auto* header = new QHBoxLayout;
    header->addWidget(card.mark);
    header->addWidget(card.title, 1);
    auto* column = new QVBoxLayout(frame);
    const int margin = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(10);
    column->addLayout(header);
    column->addWidget(card.description);
    column->addWidget(card.grant);
    return frame;
}

void PermissionWindow::retranslate() {
    setWindowTitle(localizedText("permission_settings"));
    m_title->setText(localizedText("permissions_required"));
    m_description->setText(localizedText("permissions_description"));
    m_accessibility.title->setText(localizedText("accessibility_permission"));
    m_accessibility.description->setText(localizedText("accessibility_description"));
    m_accessibility.grant->setText(localizedText("request_accessibility"));
    m_screenRecording.title->setText(localizedText("screen_recording_permission"));
    m_screenRecording.description->setText(localizedText("screen_recording_description"));
    m_screenRecording.grant->setText(localizedText("grant_screen_recording"));
    // Both cards' buttons say the same: each is named by what it grants.
    for (Card* card : {&m_accessibility, &m_screenRecording})
        card->grant->setAccessibleName(localizedFormat("labelled_value", {card->grant->text(), card->title->text()}));
    m_restartTitle->setText(localizedText("restart_required"));
    m_restart->setText(localizedText("restart_app"));
}

QWidget* makePermissionWindow() {
    auto* window = new PermissionWindow(PermissionManager::shared());
    QObject::connect(window, &PermissionWindow::restartRequested, &WindowManager::shared(),
                     [] { WindowManager::shared().relaunchApplication(); });
    return window;
}

void PermissionWindow::refresh() {
    const qreal ratio = devicePixelRatioF();
    // The mark stands in the header row, the size of the headline beside it.
    const QSize mark(textStyleSize(TextStyle::Headline), textStyleSize(TextStyle::Headline));
    const auto apply = [ratio, mark](Card& card, bool granted) {
        card.mark->setPixmap(granted ? recorderSymbol(QStringLiteral("checkmark.circle.fill"), NamedColor::green(), mark, ratio)
                                     : recorderSymbol(QStringLiteral("xmark.circle.fill"), NamedColor::red(), mark, ratio));
        card.grant->setVisible(!granted);
    };
    apply(m_accessibility, m_permissions.accessibilityGranted());
    apply(m_screenRecording, m_permissions.screenRecordingGranted());
}

void PermissionWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_permissions.checkPermissions();
    refresh();
}

void PermissionWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

} // namespace qv
