#include "account/login_view_model.h"

#include "account/account_api.h"
#include "account/qr_code_image.h"
#include "account/sign_in_completion.h"

namespace qv {

LoginViewModel::LoginViewModel(bool fetchAtOnce, std::chrono::milliseconds statusInterval, QObject* parent)
    : QObject(parent), m_statusInterval(statusInterval) {
    if (fetchAtOnce) fetchQRCode();
}

LoginViewModel::~LoginViewModel() {
    cleanup();
}

std::chrono::seconds LoginViewModel::refreshPeriod(qint64 expireSeconds) {
    return std::chrono::seconds(std::max<qint64>(expireSeconds - 30, 60));
}

std::optional<std::chrono::milliseconds> LoginViewModel::refreshInterval() const {
    if (!m_refreshTimer) return std::nullopt;
    return m_refreshTimer->intervalAsDuration();
}

std::optional<std::chrono::milliseconds> LoginViewModel::statusInterval() const {
    if (!m_statusCheckTimer) return std::nullopt;
    return m_statusCheckTimer->intervalAsDuration();
}

void LoginViewModel::setLoading(bool loading) {
    if (m_isLoading == loading) return;
    m_isLoading = loading;
    emit isLoadingChanged(loading);
}

void LoginViewModel::setProblem(std::optional<AccountProblem> problem) {
    if (m_problem == problem) return;
    m_problem = problem;
    emit problemChanged();
}

void LoginViewModel::fetchQRCode() {
    setLoading(true);
    setProblem(std::nullopt);
    const bool sent = AccountApi::shared().requestQRCode(this, [this](const AccountReply& reply) {
        setLoading(false);
        if (const auto problem = reply.transferProblem()) return setProblem(problem);
        const auto answer = WeixinQRResponse::decode(reply.body);
        if (!answer) return setProblem(reply.answerProblem(AccountProblem{AccountProblem::Kind::malformed}));
        applyAnswer(*answer);
    });
    if (!sent) {
        setLoading(false);
        setProblem(AccountProblem{AccountProblem::Kind::notSetUp});
    }
}

void LoginViewModel::refresh() {
    m_refreshTimer.reset();
    fetchQRCode();
}

void LoginViewModel::applyAnswer(const WeixinQRResponse& answer) {
    m_token = answer.data.token;
    if (const auto image = makeQRCodeImage(answer.data.weixinData.url)) {
        m_qrCodeImage = *image;
        emit qrCodeImageChanged();
    }
    startRefreshTimer(answer.data.weixinData.expireSeconds);
    startStatusCheck();
}

void LoginViewModel::startRefreshTimer(qint64 expireSeconds) {
    m_refreshTimer = std::make_unique<QTimer>();
    m_refreshTimer->setInterval(refreshPeriod(expireSeconds));
    connect(m_refreshTimer.get(), &QTimer::timeout, this, &LoginViewModel::fetchQRCode);
    m_refreshTimer->start();
}

void LoginViewModel::startStatusCheck() {
    m_statusCheckTimer = std::make_unique<QTimer>();
    m_statusCheckTimer->setInterval(m_statusInterval);
    connect(m_statusCheckTimer.get(), &QTimer::timeout, this, &LoginViewModel::queryLoginStatus);
    m_statusCheckTimer->start();
}

void LoginViewModel::queryLoginStatus() {
    if (!m_token) return;
    // Queries do not wait for one another; each carries the token current when it was sent.
    // A code that cannot be confirmed is no use to scan: a failed query says so until one is answered.
    const bool sent = AccountApi::shared().queryLoginStatus(LoginStatusRequest{5, *m_token}, this, [this](const AccountReply& reply) {
        if (const auto problem = reply.transferProblem()) return setProblem(problem);
        const auto answer = WeixinLoginStatusResponse::decode(reply.body);
        const auto data = answer ? answer->signedInData() : std::nullopt;
        if (!data && (!answer || reply.httpStatus >= 400))
            return setProblem(reply.answerProblem(AccountProblem{AccountProblem::Kind::malformed}));
        setProblem(std::nullopt);
        if (data) statusAnswered(*data);
    });
    if (!sent) setProblem(AccountProblem{AccountProblem::Kind::notSetUp});
}

void LoginViewModel::statusAnswered(const WeixinLoginStatusData& data) {
    // Answers of queries still under way when the sign-in completed change nothing.
    if (m_isLoggedIn) return;
    m_statusCheckTimer.reset();
    m_refreshTimer.reset();
    m_isLoggedIn = true;
    emit isLoggedInChanged(true);
    SignInCompletion::shared().complete(StoredUserInfo::fromLoginData(data), true);
}

void LoginViewModel::cleanup() {
    m_refreshTimer.reset();
    m_statusCheckTimer.reset();
    m_token.reset();
    setProblem(std::nullopt);
    if (!m_qrCodeImage.isNull()) {
        m_qrCodeImage = QImage();
        emit qrCodeImageChanged();
    }
}

} // namespace qv
