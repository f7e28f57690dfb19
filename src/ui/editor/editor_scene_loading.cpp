#include "ui/editor/editor_scene_loading.h"

#include "base/logging.h"
#include "base/monotonic_clock.h"
#include "export/preview_audio_mix_player.h"
#include "recording/recording_recovery.h"

#include <QFileInfo>
#include <QPromise>
#include <QtConcurrent>

namespace qv {

EditorSceneLoad loadEditorScene(const QString& projectDirectory, const std::optional<QString>& originalFile,
                                const SceneEnvironment& environment, VideoConfigPtr videoConfig) {
    // Left unfinished (a failed recovery throws), it is cancelled when it goes.
    auto mediaFinished = std::make_shared<QPromise<void>>();
    mediaFinished->start();
    EditorSceneLoad load;
    load.mediaFinished = mediaFinished->future();
    load.scene = QtConcurrent::run([projectDirectory, originalFile, environment, videoConfig, mediaFinished] {
        const double start = monotonicSeconds();
        QV_LOG_DEBUG("=== SceneBootstrapper.loadScene() started ===");
        QV_LOG_DEBUG("ProjectDirectory: {}", projectDirectory);
        QV_LOG_DEBUG("OriginalFile: {}", originalFile ? *originalFile : QStringLiteral("nil"));

        const RecoveryReport recovered = finishUnfinishedRecording(projectDirectory);
        for (const QString& file : recovered.finished)
            QV_LOG_INFO("Finished the media of an interrupted recording: {}", file);
        for (const Error& failure : recovered.failures)
            QV_LOG_ERROR("Could not finish an interrupted recording: {}", failure.message);
        mediaFinished->finish();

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
        // A track whose file cannot be read plays nothing: it has no switch (the audio panel
        // says what became of it).
        const auto& paths = scene->videoConfig()->filePaths;
        scene->setHasMicrophoneAudio(QFileInfo::exists(paths.microphoneAudioPath()) &&
                                     !scene->mediaProblem(MediaProblem::Source::MicrophoneAudio));
        scene->setHasSystemAudio(QFileInfo::exists(paths.systemAudioPath()) &&
                                 !scene->mediaProblem(MediaProblem::Source::SystemAudio));
        QV_LOG_DEBUG("=== SceneBootstrapper.loadScene() COMPLETED ===");
        QV_LOG_DEBUG("Total SceneBootstrapper time: {:.2f}ms", (monotonicSeconds() - start) * 1000);
        return scene;
    });
    return load;
}

} // namespace qv
