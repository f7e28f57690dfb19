#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <functional>
#include <optional>

namespace qv {

// Starts work on the main thread from any thread; the body runs later, in the main event
// loop. Callers neither wait for nor cancel it.
void runOnMainThread(std::function<void()> body);

bool isMainThread();

// Runs `body` on the thread `owner` belongs to and returns its result: at once when called
// there, else through that thread's event loop while the caller waits. That thread must not be
// waiting for the caller meanwhile.
template <typename Body>
auto callOnThreadOf(QObject* owner, Body body) -> decltype(body()) {
    if (QThread::currentThread() == owner->thread())
        return body();
    std::optional<decltype(body())> result;
    QMetaObject::invokeMethod(owner, [&] { result.emplace(body()); }, Qt::BlockingQueuedConnection);
    return std::move(*result);
}

} // namespace qv
