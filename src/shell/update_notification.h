#pragma once

#include "base/error.h"
#include "shell/appcast_updater.h"

#include <functional>

namespace qv {

// The states of the software update's window as the update driver shows them, one at a time
// (checking, update available, downloading, ready to install, up to date, error); the user's
// answers go back through callbacks, each answered at most once. The recorder's windows make
// it; the driver places and shows it.
class UpdateNotification {
public:
    using CompletionHandler = std::function<void(UpdateChoice, int installType)>;

    virtual ~UpdateNotification() = default;
    virtual void showChecking(std::function<void()> completion) = 0;
    virtual void showUpdateAvailable(bool isInstalling, CompletionHandler completion) = 0;
    virtual void showDownloadProgress(double percent) = 0;
    virtual void showReadyToInstall(std::function<void()> completion) = 0;
    virtual void showUpToDate() = 0;
    // "Retry" closes the window and runs `retry`.
    virtual void showError(const Error& error, std::function<void()> retry) = 0;
    // No feed is set up: nothing to retry, only to acknowledge.
    virtual void showNotSetUp() = 0;
};

} // namespace qv
