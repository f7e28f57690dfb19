#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace qv {

// Starts this program again once the application has quit through its ordinary path: the
// executable and the arguments it was started with, as an argument list (no shell).
class ApplicationRelauncher {
public:
    using Starter = std::function<bool(const QString& program, const QStringList& arguments)>;
    using Quitter = std::function<void()>;

    // The defaults start a detached process and quit the application.
    explicit ApplicationRelauncher(Starter starter = {}, Quitter quitter = {});

    // Asks the application to quit; the new process starts when it is about to.
    void relaunch();

private:
    Starter m_starter;
    Quitter m_quitter;
};

} // namespace qv
