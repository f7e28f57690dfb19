#pragma once

#include "account/account_api.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

namespace qv {

// Sign-in by phone number and SMS code, with a 60-second wait before a new code may be asked
// for. Main thread only.
class PhoneLoginViewModel : public QObject {
    Q_OBJECT
public:
    static constexpr int countdownStart = 60;
    static constexpr int phoneLength = 11;
    static constexpr int codeLength = 6;

    // `countdownStep` is one second; tests pass a shorter one.
    explicit PhoneLoginViewModel(std::chrono::milliseconds countdownStep = std::chrono::seconds(1),
                                 QObject* parent = nullptr);

    const QString& phoneNumber() const { return m_phoneNumber; }
    const QString& verificationCode() const { return m_verificationCode; }
    bool isLoading() const { return m_isLoading; }
    bool canSendCode() const { return m_canSendCode; }
    int countdownSeconds() const { return m_countdownSeconds; }
    // Why the last press of a button got nowhere: a number or code the service would not take, or
    // the request's failure; none after a request that went through.
    const std::optional<AccountProblem>& problem() const { return m_problem; }

    // The fields keep numeric characters only, at most 11 and 6 of them.
    void setPhoneNumber(const QString& text);
    void setVerificationCode(const QString& text);

    // Numeric characters of the text, at most `limit` of them.
    static QString numericOnly(const QString& text, int limit);
    // Decimal digits of any script as ASCII digits; other characters unchanged.
    static QString asciiDigits(const QString& text);
    // A mainland mobile number: 1 and ten more decimal digits (of any script).
    static bool isValidPhoneNumber(const QString& text);

    void sendCode();
    void login();

signals:
    void phoneNumberChanged(const QString& phoneNumber);
    void verificationCodeChanged(const QString& verificationCode);
    void isLoadingChanged(bool isLoading);
    void canSendCodeChanged(bool canSendCode);
    void countdownSecondsChanged(int seconds);
    void problemChanged();

private:
    void startCountdown();
    void countdownTick();
    void setLoading(bool loading);
    void setCanSendCode(bool canSend);
    void setProblem(std::optional<AccountProblem> problem);

    QString m_phoneNumber;
    QString m_verificationCode;
    bool m_isLoading = false;
    bool m_canSendCode = true;
    int m_countdownSeconds = 0;
    std::optional<AccountProblem> m_problem;
    std::unique_ptr<QTimer> m_countdownTimer;
    std::chrono::milliseconds m_countdownStep;
};

} // namespace qv
