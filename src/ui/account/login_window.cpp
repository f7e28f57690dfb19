#include "ui/account/login_window.h"

#include "project/localized_text.h"
#include "ui/account/phone_login_view.h"
#include "ui/account/qr_login_view.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace qv {

LoginWindow::LoginWindow(QWidget* parent, bool fetchAtOnce)
    : QWidget(parent), m_model(fetchAtOnce), m_qrView(new QrLoginView(m_model, this)) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(300, 500);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_qrView);
    connect(m_qrView, &QrLoginView::phoneSignInChosen, this, &LoginWindow::showPhoneSignIn);
    setWindowTitle(localizedText("登录"));
}

void LoginWindow::showPhoneSignIn() {
    if (m_type == LoginType::Phone) return;
    m_model.cleanup();
    m_type = LoginType::Phone;
    m_qrView->hide();
    m_phoneView = new PhoneLoginView(this);
    layout()->addWidget(m_phoneView);
    connect(m_phoneView, &PhoneLoginView::wechatSignInChosen, this, &LoginWindow::showWechatSignIn);
    m_phoneView->show();
    m_phoneView->phoneField()->setFocus();
}

void LoginWindow::showWechatSignIn() {
    if (m_type == LoginType::Wechat) return;
    m_type = LoginType::Wechat;
    // Releasing the phone view stops its countdown; a sign-in it sent still completes.
    if (m_phoneView) m_phoneView->deleteLater();
    m_phoneView.clear();
    m_qrView->show();
    // The focus was in the view going away: it lands on the way back, as the phone field takes it
    // the other way.
    m_qrView->phoneButton()->setFocus(Qt::OtherFocusReason);
    m_model.fetchQRCode();
}

void LoginWindow::keyPressEvent(QKeyEvent* event) {
    // Escape closes it as the settings window closes: a field's own Escape comes first.
    if ((event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) || event->matches(QKeySequence::Close)) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LoginWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) setWindowTitle(localizedText("登录"));
    QWidget::changeEvent(event);
}

} // namespace qv
