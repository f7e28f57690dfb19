#pragma once

#include "scene/scene3d.h"

#include <QFuture>
#include <QString>

#include <memory>
#include <optional>

namespace qv {

// Builds the editor's scene on the thread pool, never on the main thread: first finishes the
// media that an interrupted recording left unfinished, then builds the scene (the saved
// settings of an opened file, or the initial ones of a new recording) and logs how long that
// took, gives it its preview sound player and tells it which sound files it can play. The scene
// arrives on the main thread's side (Scene3D moves itself there). `videoConfig` is the
// project's cached configuration, or null for a new one. `mediaFinished` finishes as soon as
// the recorded files may be read (before the scene is built), so that the preview can start
// decoding meanwhile.
struct EditorSceneLoad {
    QFuture<void> mediaFinished;
    QFuture<std::shared_ptr<Scene3D>> scene;
};
EditorSceneLoad loadEditorScene(const QString& projectDirectory, const std::optional<QString>& originalFile,
                                const SceneEnvironment& environment, VideoConfigPtr videoConfig);

} // namespace qv
