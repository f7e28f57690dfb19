#include "ui/editor/editor_scene_loading.h"

#include "base/logging.h"
#include "base/monotonic_clock.h"
#include "export/preview_audio_mix_player.h"
#include "recording/recording_recovery.h"

#include <QtConcurrent>

namespace qv {

QFuture<std::shared_ptr<Scene3D>> loadEditorScene(const QString& projectDirectory,
                                                 const std::optional<QString>& originalFile,
                                                 const SceneEnvironment& environment, VideoConfigPtr videoConfig) {
    return QtConcurrent::run([projectDirectory, originalFile, environment, videoConfig] {
        const double start = monotonicSeconds();
        QV_LOG_DEBUG("=== SceneBootstrapper.loadScene() started ===");
        QV_LOG_DEBUG("ProjectDirectory: {}", projectDirectory);
        QV_LOG_DEBUG("OriginalFile: {}", originalFile ? *originalFile : QStringLiteral("nil"));

        const RecoveryReport recovered = finishUnfinishedRecording(projectDirectory);
        for (const QString& file : recovered.finished)
            QV_LOG_INFO("Finished the media of an interrupted recording: {}", file);
        for (const Error& failure : recovered.failures)
            QV_LOG_ERROR("Could not finish an interrupted recording: {}", failure.message);

        const double t0 = monotonicSeconds();
        std::shared_ptr<Scene3D> scene;
        if (originalFile) {
            QV_LOG_DEBUG("Creating Scene3D with originalFile");
            scene = Scene3D::forOpenedProject(projectDirectory, videoConfig, environment);
        } else {
            QV_LOG_DEBUG("Creating Scene3D without originalFile");
            scene = Scene3D::forNewRecording(projectDirectory, videoConfig, environment);
        }
        QV_LOG_DEBUG("Scene3D initialization completed in {:.2f}ms", (monotonicSeconds() - t0) * 1000);
        scene->setMixedAudioPlayer(PreviewAudioMixPlayer::create(*scene));
        QV_LOG_DEBUG("=== SceneBootstrapper.loadScene() COMPLETED ===");
        QV_LOG_DEBUG("Total SceneBootstrapper time: {:.2f}ms", (monotonicSeconds() - start) * 1000);
        return scene;
    });
}

} // namespace qv
