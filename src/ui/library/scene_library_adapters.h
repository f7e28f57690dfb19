#pragma once

#include "scene/scene3d.h"

namespace qv {

class BackgroundManager;
class WatermarkManager;

// What a scene reads of the user's libraries: the image of a custom background and the
// placement of a watermark, each restored from the project's own copy when the library lacks
// it. The application hands this to every scene it builds (editor and export).
SceneEnvironment librarySceneEnvironment(BackgroundManager& backgrounds, WatermarkManager& watermarks);

// The same over the application's shared libraries.
SceneEnvironment librarySceneEnvironment();

} // namespace qv
