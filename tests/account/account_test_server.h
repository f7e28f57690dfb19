#pragma once

#include <httplib.h>

#include "account/account_records.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace qv::test {

// One request as the server saw it.
struct SeenRequest {
    std::string method;
    std::string path;
    std::string query; // the raw query text
    std::string body;
    std::map<std::string, std::string> headers;
};

// The answer a route gives: status and JSON body.
struct CannedAnswer {
    int status = 200;
    std::string body;
};

// A local account API on 127.0.0.1 with a port of its own, made the production host for the
// test's lifetime. Routes answer from handlers the test sets; every request is recorded.
class AccountTestServer {
public:
    AccountTestServer();
    ~AccountTestServer();

    void answer(const std::string& path, std::function<CannedAnswer(const SeenRequest&)> handler);
    void answer(const std::string& path, CannedAnswer fixed) {
        answer(path, [fixed](const SeenRequest&) { return fixed; });
    }

    QList<SeenRequest> requests(const std::string& path) const;
    int port() const { return m_port; }
    QString origin() const;

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::map<std::string, std::function<CannedAnswer(const SeenRequest&)>> m_handlers;
    QList<SeenRequest> m_requests;
};

// The account service's paths the tests answer.
inline const std::string qrPath = "/api/account/v1/weixin_show_mp_qrcode";
inline const std::string statusPath = "/api/account/v1/weixin_query_mp_stat";
inline const std::string userInfoPath = "/api/qv/v1/user_info";
inline const std::string smsCodePath = "/api/account/v1/sms_code";
inline const std::string smsLoginPath = "/api/account/v1/sms_login";

// A complete login data object, with fields the test may override.
std::string loginDataJson(const std::string& nickname = "Ada", const std::string& token = "tok-1",
                          long long uid = 42, const std::string& omit = {});
// A successful sign-in's answer for that user.
std::string signedInAnswer(const std::string& nickname = "Ada", const std::string& token = "tok-1");

// The user the store holds now, read as the application reads it; the settings file is read
// again first, as another process may have written it.
std::optional<StoredUserInfo> storedUser();

} // namespace qv::test
