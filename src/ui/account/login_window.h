#pragma once

#include "account/login_view_model.h"
#include "ui/account/phone_login_view.h"

#include <QPointer>
#include <QWidget>

namespace qv {

class QrLoginView;

// The sign-in window ("login"): the QR-code sign-in first, the phone sign-in on request. Its
// QR view model lives as long as the window, so closing it only hides it and a confirmation on
// the phone still completes the sign-in.
class LoginWindow : public QWidget {
    Q_OBJECT
public:
    enum class LoginType { Wechat, Phone };

    // `fetchAtOnce` is for tests that set up their server first.
    explicit LoginWindow(QWidget* parent = nullptr, bool fetchAtOnce = true);

    LoginType loginType() const { return m_type; }
    void showPhoneSignIn();
    void showWechatSignIn();

    LoginViewModel& model() { return m_model; }
    QrLoginView* qrView() const { return m_qrView; }
    PhoneLoginView* phoneView() const { return m_phoneView.data(); }

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    LoginViewModel m_model;
    LoginType m_type = LoginType::Wechat;
    QrLoginView* m_qrView;
    QPointer<PhoneLoginView> m_phoneView;
};

} // namespace qv
