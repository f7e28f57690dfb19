#include "account/account_test_server.h"

#include "account/account_api.h"
#include "account/user_manager.h"
#include "support/test_support.h"

#include <QSettings>

#include <chrono>

namespace qv::test {

AccountTestServer::AccountTestServer() {
    auto handle = [this](const httplib::Request& request, httplib::Response& response) {
        SeenRequest seen{request.method, request.path, {}, request.body, {}};
        for (const auto& [name, value] : request.headers) seen.headers[name] = value;
        const auto question = request.target.find('?');
        if (question != std::string::npos) seen.query = request.target.substr(question + 1);
        std::function<CannedAnswer(const SeenRequest&)> handler;
        {
            std::lock_guard lock(m_mutex);
            m_requests.append(seen);
            const auto it = m_handlers.find(request.path);
            if (it != m_handlers.end()) handler = it->second;
        }
        const CannedAnswer answer = handler ? handler(seen) : CannedAnswer{404, "{}"};
        response.status = answer.status;
        response.set_content(answer.body, "application/json");
    };
    // One request per connection, so stopping never waits for an idle keep-alive.
    m_server.set_keep_alive_max_count(1);
    m_server.Get(".*", handle);
    m_server.Post(".*", handle);
    m_port = m_server.bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    while (!m_server.is_running()) std::this_thread::yield();
    AccountSettingsKeys::productionHost.write(origin());
}

AccountTestServer::~AccountTestServer() {
    m_server.stop();
    m_thread.join();
    AccountSettingsKeys::productionHost.reset();
}

QString AccountTestServer::origin() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void AccountTestServer::answer(const std::string& path, std::function<CannedAnswer(const SeenRequest&)> handler) {
    std::lock_guard lock(m_mutex);
    m_handlers[path] = std::move(handler);
}

QList<SeenRequest> AccountTestServer::requests(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    QList<SeenRequest> matching;
    for (const SeenRequest& request : m_requests)
        if (request.path == path) matching.append(request);
    return matching;
}

std::string loginDataJson(const std::string& nickname, const std::string& token, long long uid, const std::string& omit) {
    const std::pair<std::string, std::string> fields[] = {
        {"avatar_url", "\"https://example.invalid/a.png\""},
        {"created_at", "123"},
        {"expire", "456"},
        {"mobile", "\"13800000000\""},
        {"nickname", "\"" + nickname + "\""},
        {"refresh_token", "\"refresh-1\""},
        {"token", "\"" + token + "\""},
        {"uid", std::to_string(uid)},
        {"user_type", "-1"},
        {"uuid", "1001"},
        {"weixin_nickname", "\"ada_wx\""},
    };
    std::string json = "{";
    for (const auto& [key, value] : fields) {
        if (key == omit) continue;
        if (json.size() > 1) json += ",";
        json += "\"" + key + "\":" + value;
    }
    return json + "}";
}

std::string signedInAnswer(const std::string& nickname, const std::string& token) {
    return R"({"code":200,"data":)" + loginDataJson(nickname, token) + "}";
}

std::optional<StoredUserInfo> storedUser() {
    QSettings().sync();
    std::optional<StoredUserInfo> result;
    bool done = false;
    UserStore::read([&](std::optional<StoredUserInfo> stored) {
        result = stored;
        done = true;
    });
    waitUntil([&] { return done; }, std::chrono::seconds(30));
    return result;
}

} // namespace qv::test
