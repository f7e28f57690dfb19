#include "ui/account/login_parts.h"

#include "account/account_api.h"
#include "project/localized_text.h"
#include "ui/common/focus_ring.h"
#include "ui/common/named_colors.h"
#include "ui/common/not_opened_alert.h"
#include "ui/common/plain_text.h"
#include "ui/common/text_styles.h"
#include "ui/settings/symbol_icon.h"

#include <QEvent>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QUrl>

namespace qv {

QWidget* makeLoginHeader(QWidget* parent) {
    auto* header = new QWidget(parent);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 20, 0, 0);
    auto* icon = new QLabel(header);
    icon->setObjectName(QStringLiteral("applicationIcon"));
    icon->setPixmap(applicationIconPixmap(32, header->devicePixelRatioF()));
    auto* name = new QLabel(QStringLiteral("Quorvex"), header);
    name->setFont(fixedSizeFont(24));
    layout->addStretch();
    layout->addWidget(icon);
    layout->addWidget(name);
    layout->addStretch();
    return header;
}

ProblemLine::ProblemLine(QWidget* parent) : QLabel(parent) {
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    setContentsMargins(16, 0, 16, 0);
    setTextColor(*this, NamedColor::red());
    setFont(fixedSizeFont(12));
    hide();
}

QString ProblemLine::describe(const AccountProblem& problem) {
    using Kind = AccountProblem::Kind;
    switch (problem.kind) {
    case Kind::unreachable: return localizedText("account_problem_unreachable");
    case Kind::timedOut: return localizedText("account_problem_timed_out");
    case Kind::refused: return localizedText("account_problem_refused").arg(problem.code);
    case Kind::malformed: return localizedText("account_problem_malformed");
    case Kind::notSetUp: return localizedText("account_problem_not_set_up");
    case Kind::invalidPhoneNumber: return localizedText("account_problem_phone_invalid");
    case Kind::missingCode: return localizedText("account_problem_code_missing");
    }
    return {};
}

void ProblemLine::setProblem(const std::optional<AccountProblem>& problem) {
    m_problem = problem;
    setText(problem ? describe(*problem) : QString());
    setVisible(problem.has_value());
}

void ProblemLine::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange && m_problem) setText(describe(*m_problem));
    QLabel::changeEvent(event);
}

namespace {
QUrl webPage(const QString& path) {
    return QUrl(AccountSettingsKeys::webSite.read() + path);
}
} // namespace

QUrl TermsLine::termsUrl() {
    return webPage(QStringLiteral("/policies/protocal.html"));
}

QUrl TermsLine::privacyUrl() {
    return webPage(QStringLiteral("/policies/privacy.html"));
}

namespace {

QPushButton* makeLink(const QFont& font, QWidget* parent) {
    auto* link = new QPushButton(parent);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setFont(font);
    link->setFocusPolicy(Qt::TabFocus);
    link->setStyleSheet(QStringLiteral("QPushButton { border: 2px solid transparent; border-radius: 4px; "
                                       "padding: 0 2px; background: transparent; color: %1; }")
                            .arg(NamedColor::blue().name()) +
                        focusRingStyleSheet(QStringLiteral("QPushButton")));
    return link;
}

} // namespace

TermsLine::TermsLine(const char* privacyKey, QWidget* parent)
    : QWidget(parent), m_privacyKey(privacyKey), m_sentence(plainTextLabel({}, this)),
      m_terms(makeLink(fixedSizeFont(12), this)), m_and(plainTextLabel({}, this)),
      m_privacy(makeLink(fixedSizeFont(12), this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 20);
    layout->setSpacing(0);
    for (QLabel* text : {m_sentence, m_and}) {
        text->setFont(fixedSizeFont(12));
        setTextColor(*text, NamedColor::secondaryText());
    }
    m_sentence->setWordWrap(true);
    m_sentence->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_sentence);
    // The links' frames (border and padding) keep their texts 4 apart from their neighbours'.
    m_row = new QHBoxLayout;
    m_row->setSpacing(0);
    m_row->addStretch();
    m_row->addWidget(m_terms);
    m_row->addWidget(m_and);
    m_row->addWidget(m_privacy);
    m_row->addStretch();
    layout->addLayout(m_row);
    connect(m_terms, &QPushButton::clicked, this, [this] { emit linkActivated(termsUrl().toString(QUrl::FullyEncoded)); });
    connect(m_privacy, &QPushButton::clicked, this,
            [this] { emit linkActivated(privacyUrl().toString(QUrl::FullyEncoded)); });
    // Without a browser the user is told so and can copy the address.
    connect(this, &TermsLine::linkActivated, this, [this](const QString& link) { openAddressOrShowIt(QUrl(link), this); });
    retranslate();
}

void TermsLine::retranslate() {
    m_sentence->setText(localizedText("登录即代表你同意varno"));
    m_terms->setText(localizedText("服务条款"));
    m_and->setText(localizedText("和"));
    m_privacy->setText(localizedText(m_privacyKey));
    placeSentence();
}

// One row, as the line is meant to be, where it fits; else the sentence above its links.
void TermsLine::placeSentence() {
    const QMargins margins = contentsMargins() + layout()->contentsMargins();
    const int width = m_sentence->fontMetrics().horizontalAdvance(m_sentence->text()) +
                      m_terms->sizeHint().width() + m_and->sizeHint().width() + m_privacy->sizeHint().width();
    const bool inRow = width <= this->width() - margins.left() - margins.right();
    if (inRow == (m_row->indexOf(m_sentence) >= 0))
        return;
    if (inRow) {
        m_sentence->setWordWrap(false);
        m_row->insertWidget(1, m_sentence);
    } else {
        m_sentence->setWordWrap(true);
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_sentence);
    }
}

void TermsLine::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeSentence();
}

void TermsLine::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

QPushButton* makeSymbolButton(const QString& symbol, const QFont& font, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(font);
    const int side = QFontInfo(font).pixelSize();
    button->setIconSize(QSize(side, side));
    button->setIcon(QIcon(symbolPixmap(symbol, side, NamedColor::green(), parent->devicePixelRatioF())));
    return button;
}

} // namespace qv
