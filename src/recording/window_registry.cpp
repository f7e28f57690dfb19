#include "recording/window_registry.h"

#include <atomic>

namespace qv {
namespace {

std::atomic<WindowRegistry*> installedRegistry{nullptr};

} // namespace

WindowRegistry* WindowRegistry::shared() {
    return installedRegistry.load();
}

void WindowRegistry::setShared(WindowRegistry* registry) {
    installedRegistry.store(registry);
}

} // namespace qv
