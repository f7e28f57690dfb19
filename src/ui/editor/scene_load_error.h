#pragma once

#include <QString>

#include <exception>

namespace qv {

// Why an editor's scene could not be loaded, for the editor to say in the interface's language;
// `detail` holds the failure's own words (none when the reason says it all).
struct SceneLoadError {
    enum class Reason { outOfMemory, other };
    Reason reason = Reason::other;
    QString detail;
};

SceneLoadError sceneLoadErrorOf(const std::exception& error);

} // namespace qv
