#pragma once

#include "account/phone_login_view_model.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;

namespace qv {

class BusyIndicator;
class ProblemLine;
class TermsLine;

// The phone sign-in: number, SMS code with its send button or resend countdown, sign-in button
// and the way back to the QR code. Owns a fresh view model each time it is shown.
class PhoneLoginView : public QWidget {
    Q_OBJECT
public:
    explicit PhoneLoginView(QWidget* parent = nullptr);

    PhoneLoginViewModel& model() { return m_model; }
    QLineEdit* phoneField() const { return m_phone; }
    QLineEdit* codeField() const { return m_code; }
    QPushButton* sendCodeButton() const { return m_send; }
    QLabel* countdown() const { return m_countdown; }
    QPushButton* signInButton() const { return m_signIn; }
    QPushButton* backButton() const { return m_back; }
    // Whether the code control shows its spinner.
    bool codeControlBusy() const;

signals:
    void wechatSignInChosen();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void showState();

    PhoneLoginViewModel m_model;
    QLabel* m_title;
    QLabel* m_countryCode;
    QLineEdit* m_phone;
    QLineEdit* m_code;
    QStackedLayout* m_codeControl;
    BusyIndicator* m_codeSpinner;
    QPushButton* m_send;
    QLabel* m_countdown;
    ProblemLine* m_problem;
    QPushButton* m_signIn;
    BusyIndicator* m_signInSpinner;
    QPushButton* m_back;
    TermsLine* m_terms;
};

} // namespace qv
