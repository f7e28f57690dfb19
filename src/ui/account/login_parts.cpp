#include "ui/account/login_parts.h"

#include "account/account_api.h"
#include "project/localized_text.h"
#include "ui/common/focus_ring.h"
#include "ui/common/named_colors.h"
#include "ui/common/not_opened_alert.h"
#include "ui/common/text_styles.h"
#include "ui/settings/symbol_icon.h"

#include <QEvent>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QPainter>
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

TermsLine::TermsLine(const char* privacyKey, QWidget* parent) : QLabel(parent), m_privacyKey(privacyKey) {
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    setContentsMargins(10, 0, 10, 20);
    setFont(fixedSizeFont(12));
    // Without a browser the user is told so and can copy the address.
    connect(this, &QLabel::linkActivated, this, [this](const QString& link) {
        openAddressOrShowIt(QUrl(link), this, [this](DesktopOpener::Outcome outcome) {
            emit linkAnswered(outcome == DesktopOpener::Outcome::opened);
        });
    });
    retranslate();
}

void TermsLine::retranslate() {
    const QString secondary = styleSheetColor(NamedColor::secondaryText());
    auto link = [](const QUrl& url, const char* key) {
        return QStringLiteral("<a href=\"%1\" style=\"color:%3; text-decoration:none\">%2</a>")
            .arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(), localizedText(key).toHtmlEscaped(),
                 NamedColor::blue().name());
    };
    setText(QStringLiteral("<span style=\"color:%1\">%2</span> %3 <span style=\"color:%1\">%4</span> %5")
                .arg(secondary, localizedText("登录即代表你同意varno").toHtmlEscaped(), link(termsUrl(), "服务条款"),
                     localizedText("和").toHtmlEscaped(), link(privacyUrl(), m_privacyKey)));
}

void TermsLine::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QLabel::changeEvent(event);
}

void TermsLine::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    // Tab stops at the links; the style draws no focus around a label's link.
    if (hasFocus()) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintFocusRing(painter, QRectF(contentsRect()), 6);
    }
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
