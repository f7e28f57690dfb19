#include "ui/account/phone_login_view.h"

#include "project/localized_text.h"
#include "ui/common/busy_indicator.h"
#include "ui/account/login_parts.h"
#include "ui/common/focus_ring.h"
#include "ui/common/named_colors.h"
#include "ui/common/text_styles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace qv {

namespace {

QWidget* makeFieldRow(QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("fieldRow"));
    row->setFixedWidth(280);
    row->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->setStyleSheet(QStringLiteral("#fieldRow { background: palette(window); border-radius: 8px; }"
                                      "QLineEdit { border: none; background: transparent; }"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 8, 10, 8);
    return row;
}

} // namespace

PhoneLoginView::PhoneLoginView(QWidget* parent)
    : QWidget(parent), m_title(new QLabel), m_countryCode(new QLabel), m_phone(new QLineEdit), m_code(new QLineEdit),
      m_codeSpinner(new BusyIndicator(14)), m_send(new QPushButton), m_countdown(new QLabel),
      m_signIn(new QPushButton), m_signInSpinner(new BusyIndicator(16)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    layout->addWidget(makeLoginHeader(this));
    m_title->setFont(textStyleFont(TextStyle::Title2));
    layout->addSpacing(10); // the title's own padding above; spacers take no spacing of their own
    layout->addWidget(m_title, 0, Qt::AlignHCenter);

    QWidget* phoneRow = makeFieldRow(this);
    m_countryCode->setFixedWidth(40);
    setTextColor(*m_countryCode, NamedColor::secondaryText());
    phoneRow->layout()->addWidget(m_countryCode);
    phoneRow->layout()->addWidget(m_phone);
    layout->addWidget(phoneRow, 0, Qt::AlignHCenter);

    QWidget* codeRow = makeFieldRow(this);
    codeRow->layout()->addWidget(m_code);
    auto* control = new QWidget(codeRow);
    m_codeControl = new QStackedLayout(control);
    auto* spinnerBox = new QWidget(control);
    auto* spinnerLayout = new QHBoxLayout(spinnerBox);
    spinnerLayout->setContentsMargins(0, 0, 0, 0);
    spinnerLayout->addWidget(m_codeSpinner, 0, Qt::AlignCenter);
    m_codeControl->addWidget(spinnerBox);
    m_send->setFlat(true);
    m_send->setCursor(Qt::PointingHandCursor);
    m_send->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; }").arg(NamedColor::green().name()));
    m_codeControl->addWidget(m_send);
    setTextColor(*m_countdown, NamedColor::secondaryText());
    m_countdown->setAlignment(Qt::AlignCenter);
    m_codeControl->addWidget(m_countdown);
    control->setFixedSize(110, m_code->sizeHint().height());
    codeRow->layout()->addWidget(control);
    // A failure is told right under the code row, as part of it: the column keeps its spacing.
    auto* codeItem = new QWidget(this);
    auto* codeItemLayout = new QVBoxLayout(codeItem);
    codeItemLayout->setContentsMargins(0, 0, 0, 0);
    codeItemLayout->setSpacing(6);
    codeItemLayout->addWidget(codeRow, 0, Qt::AlignHCenter);
    m_problem = new ProblemLine(codeItem);
    codeItemLayout->addWidget(m_problem);
    layout->addWidget(codeItem);

    layout->addSpacing(20); // the sign-in button's padding above
    m_signIn->setFixedSize(250, 44);
    m_signIn->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; }"
                                           "QPushButton:focus { border-width: 2px; border-style: solid; }")
                                .arg(NamedColor::green().name()) +
                            focusRingStyleSheet(QStringLiteral("QPushButton")));
    auto* spinnerInButton = new QHBoxLayout(m_signIn);
    spinnerInButton->addWidget(m_signInSpinner, 0, Qt::AlignCenter);
    layout->addWidget(m_signIn, 0, Qt::AlignHCenter);
    m_back = makeSymbolButton(QStringLiteral("message.fill"), textStyleFont(TextStyle::Body), this);
    layout->addWidget(m_back, 0, Qt::AlignHCenter);
    layout->addStretch();
    m_terms = new TermsLine("隐私协议", this);
    layout->addWidget(m_terms);

    // Each field keeps to its input rule on every change.
    connect(m_phone, &QLineEdit::textChanged, &m_model, &PhoneLoginViewModel::setPhoneNumber);
    connect(m_code, &QLineEdit::textChanged, &m_model, &PhoneLoginViewModel::setVerificationCode);
    connect(&m_model, &PhoneLoginViewModel::phoneNumberChanged, this, [this](const QString& text) {
        if (m_phone->text() != text) m_phone->setText(text);
    });
    connect(&m_model, &PhoneLoginViewModel::verificationCodeChanged, this, [this](const QString& text) {
        if (m_code->text() != text) m_code->setText(text);
    });
    // A text the rule leaves unchanged (a letter typed after the digits) is set back at once.
    connect(m_phone, &QLineEdit::textEdited, this, [this] {
        if (m_phone->text() != m_model.phoneNumber()) m_phone->setText(m_model.phoneNumber());
    });
    connect(m_code, &QLineEdit::textEdited, this, [this] {
        if (m_code->text() != m_model.verificationCode()) m_code->setText(m_model.verificationCode());
    });
    connect(m_send, &QPushButton::clicked, &m_model, &PhoneLoginViewModel::sendCode);
    connect(m_signIn, &QPushButton::clicked, &m_model, &PhoneLoginViewModel::login);
    connect(m_back, &QPushButton::clicked, this, &PhoneLoginView::wechatSignInChosen);
    connect(&m_model, &PhoneLoginViewModel::isLoadingChanged, this, &PhoneLoginView::showState);
    connect(&m_model, &PhoneLoginViewModel::canSendCodeChanged, this, &PhoneLoginView::showState);
    connect(&m_model, &PhoneLoginViewModel::countdownSecondsChanged, this, &PhoneLoginView::retranslate);
    connect(&m_model, &PhoneLoginViewModel::problemChanged, this, [this] { m_problem->setProblem(m_model.problem()); });
    retranslate();
    showState();
}

bool PhoneLoginView::codeControlBusy() const {
    return m_codeControl->currentIndex() == 0;
}

void PhoneLoginView::showState() {
    if (m_model.isLoading()) m_codeControl->setCurrentIndex(0);
    else if (m_model.canSendCode()) m_codeControl->setCurrentWidget(m_send);
    else m_codeControl->setCurrentWidget(m_countdown);
    m_signInSpinner->setVisible(m_model.isLoading());
    retranslate();
}

void PhoneLoginView::retranslate() {
    m_title->setText(localizedText("登录/注册"));
    m_countryCode->setText(QStringLiteral("+86"));
    m_phone->setPlaceholderText(localizedText("请输入手机号"));
    m_code->setPlaceholderText(localizedText("输入短信验证码"));
    // Named apart from their prompts, which go as soon as something is typed.
    m_phone->setAccessibleName(localizedText("phone_number_field"));
    m_code->setAccessibleName(localizedText("sms_code_field"));
    m_send->setText(localizedText("发送验证码"));
    m_countdown->setText(
        localizedText("重新发送(%llds)").replace(QStringLiteral("%lld"), QString::number(m_model.countdownSeconds())));
    m_signIn->setText(m_model.isLoading() ? QString() : localizedText("登录"));
    m_back->setText(localizedText("微信登录"));
}

void PhoneLoginView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

} // namespace qv
