#include "ui/account/qr_login_view.h"

#include "account/login_view_model.h"
#include "project/localized_text.h"
#include "ui/common/busy_indicator.h"
#include "ui/account/login_parts.h"
#include "ui/common/named_colors.h"
#include "ui/common/text_styles.h"
#include "ui/settings/symbol_icon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace qv {

QrLoginView::QrLoginView(LoginViewModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_spinner(new BusyIndicator(28)), m_code(new QLabel),
      m_placeholder(new QLabel) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    layout->addWidget(makeLoginHeader(this));
    // The title reads as a phrase with its symbol, not as a button that does nothing.
    auto* title = new QWidget(this);
    auto* titleLayout = new QHBoxLayout(title);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(4);
    auto* titleSymbol = new QLabel(title);
    titleSymbol->setPixmap(symbolPixmap(QStringLiteral("message.fill"), 14, NamedColor::green(), devicePixelRatioF()));
    m_title = new QLabel(title);
    m_title->setFont(fixedSizeFont(14));
    titleLayout->addWidget(titleSymbol);
    titleLayout->addWidget(m_title);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    // A failure is told in the hint's place: the column keeps its items and their spacing.
    auto* note = new QWidget(this);
    auto* noteLayout = new QVBoxLayout(note);
    noteLayout->setContentsMargins(0, 0, 0, 0);
    m_hint = new QLabel(note);
    m_hint->setWordWrap(true);
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setContentsMargins(16, 0, 16, 0);
    setTextColor(*m_hint, NamedColor::secondaryText());
    m_hint->setFont(fixedSizeFont(12));
    noteLayout->addWidget(m_hint);
    m_problem = new ProblemLine(note);
    noteLayout->addWidget(m_problem);
    layout->addWidget(note);

    auto* area = new QWidget(this);
    area->setFixedSize(codeSide, codeSide);
    m_area = new QStackedLayout(area);
    auto* spinnerBox = new QWidget(area);
    auto* spinnerLayout = new QVBoxLayout(spinnerBox);
    spinnerLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_area->addWidget(spinnerBox);
    m_code->setScaledContents(false);
    m_code->setAlignment(Qt::AlignCenter);
    m_area->addWidget(m_code);
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder->setStyleSheet(
        QStringLiteral("background: %1;").arg(styleSheetColor(withAlpha(NamedColor::gray(), 0.1))));
    m_placeholder->setPixmap(
        symbolPixmap(QStringLiteral("qrcode"), codeSide - 80, NamedColor::gray(), devicePixelRatioF()));
    m_area->addWidget(m_placeholder);
    layout->addWidget(area, 0, Qt::AlignHCenter);

    m_refresh = new QPushButton(this);
    m_refresh->setFlat(true);
    m_refresh->setCursor(Qt::PointingHandCursor);
    m_refresh->setStyleSheet(QStringLiteral("QPushButton { border: none; color: palette(window-text); }"));
    m_refresh->setFont(fixedSizeFont(12));
    layout->addWidget(m_refresh, 0, Qt::AlignHCenter);
    m_phone = makeSymbolButton(QStringLiteral("phone.fill"), textStyleFont(TextStyle::Body), this);
    layout->addWidget(m_phone, 0, Qt::AlignHCenter);
    layout->addStretch();
    m_terms = new TermsLine("隐私政策", this);
    layout->addWidget(m_terms);

    connect(m_refresh, &QPushButton::clicked, &m_model, &LoginViewModel::refresh);
    connect(m_phone, &QPushButton::clicked, this, &QrLoginView::phoneSignInChosen);
    connect(&m_model, &LoginViewModel::isLoadingChanged, this, &QrLoginView::showState);
    connect(&m_model, &LoginViewModel::qrCodeImageChanged, this, &QrLoginView::showState);
    connect(&m_model, &LoginViewModel::problemChanged, this, [this] {
        m_problem->setProblem(m_model.problem());
        m_hint->setVisible(!m_model.problem());
    });
    retranslate();
    showState();
}

QrLoginView::CodeArea QrLoginView::codeArea() const {
    if (m_area->currentWidget() == m_code) return CodeArea::Code;
    if (m_area->currentWidget() == m_placeholder) return CodeArea::Placeholder;
    return CodeArea::Spinner;
}

void QrLoginView::showState() {
    if (m_model.isLoading()) {
        m_area->setCurrentIndex(0);
    } else if (!m_model.qrCodeImage().isNull()) {
        // Sharp modules: scaled without smoothing.
        const qreal ratio = devicePixelRatioF();
        QPixmap code = QPixmap::fromImage(m_model.qrCodeImage().scaled(QSize(codeSide, codeSide) * ratio,
                                                                       Qt::KeepAspectRatio, Qt::FastTransformation));
        code.setDevicePixelRatio(ratio);
        m_code->setPixmap(code);
        m_area->setCurrentWidget(m_code);
    } else {
        m_area->setCurrentWidget(m_placeholder);
    }
}

void QrLoginView::retranslate() {
    m_title->setText(localizedText("微信扫码登录"));
    m_hint->setText(localizedText("微信登录后绑定手机号即可实现账号互通"));
    m_refresh->setText(localizedText("点击刷新二维码"));
    m_phone->setText(localizedText("手机登录/注册"));
}

void QrLoginView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

} // namespace qv
