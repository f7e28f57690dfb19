#include "account/phone_login_view_model.h"

#include "account/account_api.h"
#include "account/sign_in_completion.h"

#include <QPointer>

#include <algorithm>

namespace qv {

namespace {

// The answer's problem: its transfer, a body that does not decode, a code other than 200.
template <class Answer>
std::optional<AccountProblem> answerProblem(const AccountReply& reply, const std::optional<Answer>& answer) {
    if (const auto problem = reply.transferProblem()) return problem;
    if (!answer) return reply.answerProblem(AccountProblem{AccountProblem::Kind::malformed});
    if (answer->code != 200) return reply.answerProblem(AccountProblem{AccountProblem::Kind::refused, answer->code});
    return std::nullopt;
}

} // namespace

PhoneLoginViewModel::PhoneLoginViewModel(std::chrono::milliseconds countdownStep, QObject* parent)
    : QObject(parent), m_countdownStep(countdownStep) {}

// By code point, so digits outside the basic plane (mathematical digits) count as one each.
QString PhoneLoginViewModel::numericOnly(const QString& text, int limit) {
    QList<char32_t> kept;
    for (const char32_t point : text.toUcs4())
        if (QChar::isNumber(point) && kept.size() < limit) kept.append(point);
    return QString::fromUcs4(kept.constData(), kept.size());
}

QString PhoneLoginViewModel::asciiDigits(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (const char32_t point : text.toUcs4()) {
        if (QChar::category(point) == QChar::Number_DecimalDigit)
            result.append(QChar(u'0' + QChar::digitValue(point)));
        else
            result.append(QString::fromUcs4(&point, 1));
    }
    return result;
}

bool PhoneLoginViewModel::isValidPhoneNumber(const QString& text) {
    const QString digits = asciiDigits(text);
    if (digits.size() != phoneLength || digits.front() != u'1') return false;
    return std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

void PhoneLoginViewModel::setPhoneNumber(const QString& text) {
    const QString filtered = numericOnly(text, phoneLength);
    if (filtered == m_phoneNumber) return;
    m_phoneNumber = filtered;
    if (m_problem && m_problem->kind == AccountProblem::Kind::invalidPhoneNumber) setProblem(std::nullopt);
    emit phoneNumberChanged(m_phoneNumber);
}

void PhoneLoginViewModel::setVerificationCode(const QString& text) {
    const QString filtered = numericOnly(text, codeLength);
    if (filtered == m_verificationCode) return;
    m_verificationCode = filtered;
    if (m_problem && m_problem->kind == AccountProblem::Kind::missingCode) setProblem(std::nullopt);
    emit verificationCodeChanged(m_verificationCode);
}

void PhoneLoginViewModel::setProblem(std::optional<AccountProblem> problem) {
    if (m_problem == problem) return;
    m_problem = problem;
    emit problemChanged();
}

void PhoneLoginViewModel::setLoading(bool loading) {
    if (m_isLoading == loading) return;
    m_isLoading = loading;
    emit isLoadingChanged(loading);
}

void PhoneLoginViewModel::setCanSendCode(bool canSend) {
    if (m_canSendCode == canSend) return;
    m_canSendCode = canSend;
    emit canSendCodeChanged(canSend);
}

void PhoneLoginViewModel::sendCode() {
    if (!isValidPhoneNumber(m_phoneNumber)) return setProblem(AccountProblem{AccountProblem::Kind::invalidPhoneNumber});
    setLoading(true);
    setProblem(std::nullopt);
    // Full-width digits go out as ASCII, as the service expects.
    const bool sent = AccountApi::shared().requestSmsCode(asciiDigits(m_phoneNumber), this, [this](const AccountReply& reply) {
        setLoading(false);
        const auto problem = answerProblem(reply, SMSCodeResponse::decode(reply.body));
        setProblem(problem);
        if (!problem) startCountdown();
    });
    if (!sent) {
        setLoading(false);
        setProblem(AccountProblem{AccountProblem::Kind::notSetUp});
    }
}

void PhoneLoginViewModel::startCountdown() {
    setCanSendCode(false);
    m_countdownSeconds = countdownStart;
    emit countdownSecondsChanged(m_countdownSeconds);
    m_countdownTimer = std::make_unique<QTimer>();
    m_countdownTimer->setInterval(m_countdownStep);
    connect(m_countdownTimer.get(), &QTimer::timeout, this, &PhoneLoginViewModel::countdownTick);
    m_countdownTimer->start();
}

void PhoneLoginViewModel::countdownTick() {
    if (m_countdownSeconds <= 0) {
        setCanSendCode(true);
        m_countdownTimer.reset();
        return;
    }
    --m_countdownSeconds;
    emit countdownSecondsChanged(m_countdownSeconds);
}

void PhoneLoginViewModel::login() {
    if (!isValidPhoneNumber(m_phoneNumber)) return setProblem(AccountProblem{AccountProblem::Kind::invalidPhoneNumber});
    if (m_verificationCode.isEmpty()) return setProblem(AccountProblem{AccountProblem::Kind::missingCode});
    setLoading(true);
    setProblem(std::nullopt);
    const LoginRequest request{5, asciiDigits(m_verificationCode), asciiDigits(m_phoneNumber)};
    // The sign-in completes even when this view model is gone by the time the answer arrives.
    const bool sent = AccountApi::shared().smsLogin(request, &SignInCompletion::shared(),
                                                    [self = QPointer<PhoneLoginViewModel>(this)](const AccountReply& reply) {
        const auto answer = SMSLoginResponse::decode(reply.body);
        auto problem = answerProblem(reply, answer);
        // A 200 without the user's data is no sign-in either.
        const auto data = problem ? std::nullopt : answer->signedInData();
        if (!problem && !data) problem = AccountProblem{AccountProblem::Kind::malformed};
        if (self) {
            self->setLoading(false);
            self->setProblem(problem);
        }
        if (data) SignInCompletion::shared().complete(StoredUserInfo::fromLoginData(*data), false);
    });
    if (!sent) {
        setLoading(false);
        setProblem(AccountProblem{AccountProblem::Kind::notSetUp});
    }
}

} // namespace qv
