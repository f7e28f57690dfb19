#include "ui/settings/account_row.h"

#include "project/localized_text.h"
#include "shell/window_manager.h"
#include "ui/common/hex_color.h"
#include "ui/common/named_colors.h"
#include "ui/common/plain_text.h"
#include "ui/common/text_styles.h"
#include "ui/settings/settings_form.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace qv {

namespace {

constexpr int avatarSize = 36;

} // namespace

AccountRow::AccountRow(SettingsViewModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_name(plainTextLabel({}, this)), m_detail(makeSecondaryLabel(this, textStyleFont(TextStyle::Subheadline))),
      m_button(new QPushButton(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(avatarSize + 12, 4, 0, 4);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_name->setFont(textStyleFont(TextStyle::Headline));
    m_detail->setWordWrap(false);
    m_detail->setTextFormat(Qt::PlainText);
    texts->addWidget(m_name);
    texts->addWidget(m_detail);
    layout->addLayout(texts, 1);
    layout->addSpacing(12);
    layout->addWidget(m_button, 0, Qt::AlignVCenter);
    setMinimumHeight(avatarSize + 8);

    connect(m_button, &QPushButton::clicked, this, &AccountRow::buttonClicked);
    connect(&m_model, &SettingsViewModel::userInfoChanged, this, &AccountRow::showUser);
    showUser(m_model.userInfo());
}

QString AccountRow::titleText(const UserSettingsInfo& info) {
    return !info.name.isEmpty() ? info.name : !info.wechat.isEmpty() ? info.wechat : info.phone;
}

QString AccountRow::detailText(const UserSettingsInfo& info) {
    const QString title = titleText(info);
    QStringList parts;
    for (const QString& part : {info.phone, info.wechat})
        if (!part.isEmpty() && part != title) parts << part;
    return parts.join(QStringLiteral(" · "));
}

void AccountRow::showUser(const UserSettingsInfo& info) {
    // The record's id is set for every signed-in user, whatever else the service left empty.
    m_signedIn = !info.id.isEmpty();
    m_userName = titleText(info);
    m_detail->setText(m_signedIn ? detailText(info) : QString());
    m_detail->setVisible(m_signedIn && !m_detail->text().isEmpty());
    m_initial = m_signedIn ? m_userName.left(1).toUpper() : QString();
    retranslate();
    update();
}

void AccountRow::retranslate() {
    m_name->setText(m_signedIn ? m_userName : localizedText("not_signed_in"));
    m_button->setText(localizedText(m_signedIn ? "sign_out" : "sign_in"));
}

void AccountRow::buttonClicked() {
    if (m_signedIn)
        m_model.logout();
    else
        WindowManager::shared().showLoginWindow();
}

void AccountRow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void AccountRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(0.5, (height() - avatarSize) / 2.0 + 0.5, avatarSize - 1, avatarSize - 1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_signedIn ? AppColor::appAccent() : withAlpha(NamedColor::gray(), 0.2));
    painter.drawEllipse(circle);
    if (m_signedIn && !m_initial.isEmpty()) {
        painter.setFont(fixedSizeFont(avatarSize / 2, QFont::Bold));
        painter.setPen(Qt::white);
        painter.drawText(circle, Qt::AlignCenter, m_initial);
    } else {
        // A head and shoulders.
        painter.setBrush(NamedColor::gray());
        const QPointF centre = circle.center();
        painter.drawEllipse(QRectF(centre.x() - 6, centre.y() - 11, 12, 12));
        painter.drawChord(QRectF(centre.x() - 12, centre.y() + 3, 24, 22), 0, 180 * 16);
    }
}

} // namespace qv
