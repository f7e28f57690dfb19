#include "ui/editor/scene_load_error.h"

#include <new>

namespace qv {

SceneLoadError sceneLoadErrorOf(const std::exception& error) {
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return {SceneLoadError::Reason::outOfMemory, {}};
    return {SceneLoadError::Reason::other, QString::fromUtf8(error.what())};
}

} // namespace qv
