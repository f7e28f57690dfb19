#pragma once

#include "scene/preview_audio_player.h"

#include <QObject>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

namespace qv {

class MixedAudioReader;
class PulseAudioPlayback;
class Scene3D;

// The editor preview's sound: the scene's microphone and system audio mixed as the export
// mixes them (segments at their timeline places, their speed and volumes, the mutes), played
// through a PulseAudio stream. The timeline moves it to the playhead at every play, pause and
// jump; a change of segments, volumes or mutes rebuilds the mix where it stands, neither
// starting nor stopping it.
class PreviewAudioMixPlayer : public QObject, public PreviewAudioPlayer {
    Q_OBJECT
public:
    // Nothing when the project has no audio file or no sound server can be reached (logged).
    // May be called off the main thread (it connects to the sound server); the player belongs
    // to the main thread afterwards.
    static std::shared_ptr<PreviewAudioMixPlayer> create(Scene3D& scene);
    ~PreviewAudioMixPlayer() override;

    void seek(double seconds) override;
    void play() override;
    void pause() override;

    bool isPlaying() const;
    // Seconds of the mix handed to the sound server so far (the next sample's time).
    double position() const;

private:
    PreviewAudioMixPlayer(Scene3D& scene, std::unique_ptr<MixedAudioReader> reader);
    void rebuild();
    qint64 fill(float* samples, qint64 frames);

    // Where the mix should stand by now while it plays, and so by the playhead.
    struct PlayClock {
        std::chrono::steady_clock::time_point startedAt;
        double from = 0;
    };

    Scene3D& m_scene;
    mutable std::mutex m_mutex;
    std::unique_ptr<MixedAudioReader> m_reader;  // guarded by m_mutex
    std::optional<PlayClock> m_clock;            // guarded by m_mutex; none while paused
    std::unique_ptr<PulseAudioPlayback> m_playback;
};

} // namespace qv
