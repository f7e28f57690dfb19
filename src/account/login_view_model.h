#pragma once

#include "account/account_api.h"
#include "account/account_records.h"

#include <QImage>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

namespace qv {

// Sign-in by QR code: fetches a sign-in attempt, shows its address as a QR code, renews it
// before it expires and polls every two seconds whether the user confirmed on the phone.
// Main thread only; requests under way and timers never outlive it.
class LoginViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isLoggedIn READ isLoggedIn NOTIFY isLoggedInChanged)
public:
    static constexpr std::chrono::milliseconds statusCheckInterval{2000};

    // Requests the first code at once unless told otherwise; `statusInterval` is for tests.
    explicit LoginViewModel(bool fetchAtOnce = true, std::chrono::milliseconds statusInterval = statusCheckInterval,
                            QObject* parent = nullptr);
    ~LoginViewModel() override;

    const QImage& qrCodeImage() const { return m_qrCodeImage; }
    bool isLoading() const { return m_isLoading; }
    bool isLoggedIn() const { return m_isLoggedIn; }
    const std::optional<QString>& token() const { return m_token; }
    // Why the last request for a code, or for the sign-in's status, failed; none after one that
    // was answered.
    const std::optional<AccountProblem>& problem() const { return m_problem; }
    // The running timers' intervals; none while a timer is stopped.
    std::optional<std::chrono::milliseconds> refreshInterval() const;
    std::optional<std::chrono::milliseconds> statusInterval() const;

    // The renewal period for a code living `expireSeconds`: 30 s less, never below 60 s.
    static std::chrono::seconds refreshPeriod(qint64 expireSeconds);

    void fetchQRCode();
    void cleanup();
    // The view's refresh button: stops the renewal, then fetches a new code.
    void refresh();

signals:
    void qrCodeImageChanged();
    void isLoadingChanged(bool isLoading);
    void isLoggedInChanged(bool isLoggedIn);
    void problemChanged();

private:
    void applyAnswer(const WeixinQRResponse& answer);
    void startRefreshTimer(qint64 expireSeconds);
    void startStatusCheck();
    void queryLoginStatus();
    void statusAnswered(const WeixinLoginStatusData& data);
    void setLoading(bool loading);
    void setProblem(std::optional<AccountProblem> problem);

    QImage m_qrCodeImage;
    bool m_isLoading = false;
    bool m_isLoggedIn = false;
    std::optional<AccountProblem> m_problem;
    std::optional<QString> m_token;
    std::unique_ptr<QTimer> m_refreshTimer;
    std::unique_ptr<QTimer> m_statusCheckTimer;
    std::chrono::milliseconds m_statusInterval;
};

} // namespace qv
