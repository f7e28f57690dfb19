#include "ui/recorder/launcher_window.h"

#include "base/notification_center.h"
#include "base/settings_keys.h"
#include "project/localized_text.h"
#include "shell/menu_manager.h"
#include "shell/window_manager.h"
#include "ui/common/busy_indicator.h"
#include "ui/common/content_scroll_area.h"
#include "ui/common/focus_ring.h"
#include "ui/common/motion_curves.h"
#include "ui/common/named_colors.h"
#include "ui/common/not_opened_alert.h"
#include "ui/common/text_styles.h"
#include "ui/recorder/launcher_panels.h"
#include "ui/recorder/recorder_icons.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace qv {

namespace {

// The maker's web site; only the page's path is fixed.
const QString webSite = QStringLiteral("https://quorvex.app");

QToolButton* headerButton(const QString& symbol, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(20, 20));
    button->setIcon(QIcon(recorderSymbol(symbol, NamedColor::primaryText(), QSize(20, 20), 2)));
    return button;
}

} // namespace

MainButton::MainButton(QWidget* parent)
    : QAbstractButton(parent), m_indicator(new BusyIndicator(BusyIndicator::regularSide, this)) {
    setMinimumHeight(50);
    setFont(textStyleFont(TextStyle::Headline));
    setCursor(Qt::PointingHandCursor);
    m_indicator->setColor(Qt::white);
    m_indicator->hide();
}

void MainButton::setContent(const LauncherViewModel::MainButton& content) {
    m_content = content;
    setEnabled(content.enabled);
    setText(content.textKey.isEmpty() ? QString() : localizedText(content.textKey.toLatin1().constData()));
    m_indicator->move(symbolRect().topLeft().toPoint());
    m_indicator->setVisible(content.progress);
    update();
}

QRectF MainButton::symbolRect() const {
    const int textWidth = text().isEmpty() ? 0 : fontMetrics().horizontalAdvance(text());
    // Symbols are 18 points; the progress indicator keeps its regular size.
    const int side = m_content.progress ? BusyIndicator::regularSide : symbolSize();
    const int content = side + (textWidth ? 8 + textWidth : 0);
    return {(width() - content) / 2.0, (height() - side) / 2.0, double(side), double(side)};
}

void MainButton::resizeEvent(QResizeEvent* event) {
    m_indicator->move(symbolRect().topLeft().toPoint());
    QAbstractButton::resizeEvent(event);
}

void MainButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath bar;
    bar.addRoundedRect(QRectF(rect()), 8, 8);
    QColor fill = AppColor::appAccent();
    if (!isEnabled())
        fill.setAlphaF(0.45f);
    else if (isDown())
        fill = fill.darker(115);
    // Focused, the bar steps in behind the ring, a white gap apart: the ring shows beside the accent.
    if (hasFocus()) {
        paintFocusRing(painter, QRectF(rect()), 8);
        const double inset = focusRingWidth + 1;
        bar.clear();
        bar.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 8 - inset, 8 - inset);
    }
    painter.fillPath(bar, fill);
    painter.setFont(font());
    const int textWidth = text().isEmpty() ? 0 : painter.fontMetrics().horizontalAdvance(text());
    const QRectF symbol = symbolRect();
    if (!m_content.progress && !m_content.symbol.isEmpty()) {
        const QColor colour = m_content.symbol == QStringLiteral("arrow.down.circle") ? QColor(Qt::white) : RecorderColors::recordSymbol;
        paintRecorderSymbol(painter, m_content.symbol, colour, symbol);
    }
    if (textWidth) {
        painter.setPen(Qt::white);
        painter.drawText(QRectF(symbol.right() + 8, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
}

ToastView::ToastView(QWidget* parent) : QLabel(parent) {
    setStyleSheet(QStringLiteral("background: rgba(0,0,0,179); color: white; border-radius: 8px; padding: 10px 16px;"));
    setFont(textStyleFont(TextStyle::Subheadline));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A toast may name a display.
    setTextFormat(Qt::PlainText);
    m_fade = new QGraphicsOpacityEffect(this);
    m_fade->setOpacity(0);
    setGraphicsEffect(m_fade);
    hide();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ToastView::dismiss);
    m_motion.setStartValue(0.0);
    m_motion.setEndValue(1.0);
    m_motion.setDuration(motionMilliseconds);
    m_motion.setEasingCurve(easeInOutCurve());
    connect(&m_motion, &QVariantAnimation::valueChanged, this, [this] { place(); });
    connect(&m_motion, &QVariantAnimation::finished, this, [this] {
        if (m_motion.direction() == QAbstractAnimation::Backward)
            hide();
    });
}

void ToastView::showMessage(const QString& message, int durationMilliseconds) {
    setText(message);
    adjustSize();
    const bool entering = !isVisible() || m_motion.direction() == QAbstractAnimation::Backward;
    show();
    raise();
    if (entering) {
        // From wherever a leaving toast has got to.
        const int at = m_motion.state() == QAbstractAnimation::Running ? m_motion.currentTime() : 0;
        m_motion.stop();
        m_motion.setDirection(QAbstractAnimation::Forward);
        m_motion.start();
        m_motion.setCurrentTime(at);
    }
    place();
    m_timer.start(durationMilliseconds);
}

void ToastView::dismiss() {
    m_timer.stop();
    if (!isVisible() || m_motion.direction() == QAbstractAnimation::Backward)
        return;
    const int at = m_motion.state() == QAbstractAnimation::Running ? m_motion.currentTime() : motionMilliseconds;
    m_motion.stop();
    m_motion.setDirection(QAbstractAnimation::Backward);
    m_motion.start();
    m_motion.setCurrentTime(at);
}

void ToastView::place() {
    const double progress = m_motion.currentValue().isValid() ? m_motion.currentValue().toDouble() : 0.0;
    m_fade->setOpacity(progress);
    // Out of sight, the capsule's bottom touches the top edge.
    const double hidden = -height();
    const int x = parentWidget() ? (parentWidget()->width() - width()) / 2 : 0;
    move(x, qRound(hidden + (topPadding - hidden) * progress));
}

double ToastView::opacity() const {
    return m_fade->opacity();
}

LauncherWindow::LauncherWindow(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette light = palette();
    light.setColor(QPalette::Window, Qt::white);
    setPalette(light);
    setFixedWidth(340);

    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setMenuBar(MenuManager::shared().makeMenuBar(this));
    // A screen shorter than the launcher scrolls its content.
    auto* content = new QWidget;
    m_scrollArea = new ContentScrollArea(content, this);
    frame->addWidget(m_scrollArea);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 16, 0, 16);
    layout->setSpacing(15);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 0, 16, 0);
    header->setSpacing(8);
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("applicationIcon"));
    icon->setPixmap(appIconImage(QSize(24, 24), 2));
    icon->setFixedSize(24, 24);
    icon->setScaledContents(true);
    m_name = new QLabel(this);
    m_development = new QLabel(this);
    for (QLabel* label : {m_name, m_development})
        label->setFont(textStyleFont(TextStyle::Title2, QFont::Bold));
    m_webButton = headerButton(QStringLiteral("globe"), this);
    m_webButton->setObjectName(QStringLiteral("webButton"));
    m_settingsButton = headerButton(QStringLiteral("gearshape.fill"), this);
    m_settingsButton->setObjectName(QStringLiteral("settingsButton"));
    header->addWidget(icon);
    header->addWidget(m_name);
    header->addWidget(m_development);
    header->addStretch(1);
    header->addWidget(m_webButton);
    header->addSpacing(7);
    header->addWidget(m_settingsButton);
    layout->addLayout(header);
    connect(m_webButton, &QToolButton::clicked, this, [this] { openAddressOrShowIt(QUrl(webSite + QStringLiteral("/zh")), this); });
    connect(m_settingsButton, &QToolButton::clicked, this, [] { WindowManager::shared().showSettings(std::nullopt); });

    m_panels = new LauncherPanels(m_model, this);
    layout->addWidget(m_panels);
    layout->addStretch(1);

    m_mainButton = new MainButton(this);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(16, 0, 16, 0);
    buttonRow->addWidget(m_mainButton);
    layout->addLayout(buttonRow);
    connect(m_mainButton, &QAbstractButton::clicked, &m_model, &LauncherViewModel::handleMainButtonTap);

    m_toast = new ToastView(this);
    connect(&m_model, &LauncherViewModel::toastRequested, m_toast, [this](const QString& message) { m_toast->showMessage(message); });
    connect(&m_model, &LauncherViewModel::changed, this, &LauncherWindow::refresh);
    // The development label follows the stored setting as it is switched.
    NotificationCenter::defaultCenter().addObserver(NotificationName::developerModeDidChange, this,
                                                    [this](const Notification&) { refresh(); });

    const int height = std::clamp(sizeHint().height(), 650, 750);
    resize(340, height);
    retranslate();
}

void LauncherWindow::retranslate() {
    setWindowTitle(QStringLiteral("Quorvex"));
    m_name->setText(localizedText("app_name"));
    m_development->setText(localizedText("development_version"));
    // Icon-only buttons: a screen reader names them by what they do.
    m_webButton->setToolTip(localizedText("open_website"));
    m_webButton->setAccessibleName(localizedText("open_website"));
    m_settingsButton->setToolTip(localizedText("settings"));
    m_settingsButton->setAccessibleName(localizedText("settings"));
    refresh();
}

void LauncherWindow::refresh() {
    m_development->setVisible(SettingsKeys::isDev.read());
    // The focus is the window's to place until the user moves it. Read before the main button
    // may be disabled: Qt hands the focus of a disabled control on to the next one, here a
    // header button.
    const bool placedDisabled = m_placedFocus && !m_placedFocus->isEnabled();
    if (focusWidget() && focusWidget() != m_placedFocus && !placedDisabled)
        m_placedFocus = nullptr;
    const bool ours = !focusWidget() || focusWidget() == m_placedFocus || placedDisabled;
    m_mainButton->setContent(m_model.mainButton());
    if (ours)
        placeFocus();
}

// The keyboard starts on the window's main action, not on the first control of its header (a
// link out of the application): the main button, or while it has nothing to do (a recording
// runs, no display is known yet) the first choice open. It follows the main button as that
// comes and goes until the user moves the focus.
void LauncherWindow::placeFocus() {
    QWidget* target = m_mainButton->isEnabled() ? m_mainButton : nullptr;
    for (QWidget* next = nextInFocusChain(); !target && next != this; next = next->nextInFocusChain())
        if (m_panels->isAncestorOf(next) && next->isEnabled() && next->isVisibleTo(m_panels) &&
            (next->focusPolicy() & Qt::TabFocus))
            target = next;
    m_placedFocus = target;
    if (target && focusWidget() != target) {
        target->setFocus(Qt::OtherFocusReason);
        keepFocusInSight();
    }
}

// The scroll area brings a control into sight when Tab moves there; the focus placed by the window
// moves nothing, and the window opens fitted to a small screen only as it is shown.
void LauncherWindow::keepFocusInSight() {
    QTimer::singleShot(0, this, [this] {
        if (QWidget* focused = focusWidget(); focused && isVisible() && m_scrollArea->widget()->isAncestorOf(focused))
            m_scrollArea->ensureWidgetVisible(focused);
    });
}

void LauncherWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    keepFocusInSight();
    if (!m_appeared) {
        m_appeared = true;
        m_model.appear(this);
    }
}

void LauncherWindow::closeEvent(QCloseEvent* event) {
    m_model.disappear();
    QWidget::closeEvent(event);
}

void LauncherWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void LauncherWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_toast->isVisible())
        m_toast->place();
}

QWidget* makeLauncherWindow() {
    return new LauncherWindow;
}

} // namespace qv
