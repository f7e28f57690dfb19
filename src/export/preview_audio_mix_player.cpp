#include "export/preview_audio_mix_player.h"

#include "base/logging.h"
#include "export/audio_mix_plan.h"
#include "export/mixed_audio_reader.h"
#include "platform/audio/pulse_audio_playback.h"
#include "scene/scene3d.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

namespace qv {

namespace {

constexpr int sampleRate = 48000;
constexpr int channels = 2;
// How far the sound may trail the picture before it skips ahead (below what a viewer notices).
constexpr double lateSoundTolerance = 0.03;

std::unique_ptr<MixedAudioReader> openMix(const Scene3D& scene) {
    const AudioMixPlan plan = AudioMixPlan::forScene(scene, SkippedSegmentPlacement::timelineTimes);
    auto reader = MixedAudioReader::open(plan, sampleRate, channels);
    if (!reader) {
        QV_LOG_ERROR("Failed to reload audio configuration: {}", reader.error().description());
        return nullptr;
    }
    // A recorded file that gives no sound plays as silence; a source not recorded at all is
    // not in the plan and says nothing.
    for (const AudioSource source : (*reader)->sourcesLeftOut()) {
        if (source == AudioSource::microphone)
            QV_LOG_ERROR("No audio track found in microphone file");
        else
            QV_LOG_ERROR("No audio track found in system audio file");
    }
    return std::move(*reader);
}

} // namespace

std::shared_ptr<PreviewAudioMixPlayer> PreviewAudioMixPlayer::create(Scene3D& scene) {
    const auto& paths = scene.videoConfig()->filePaths;
    if (!QFileInfo::exists(paths.microphoneAudioPath()) && !QFileInfo::exists(paths.systemAudioPath())) {
        QV_LOG_ERROR("No audio files found to load");
        return nullptr;
    }
    std::shared_ptr<PreviewAudioMixPlayer> player(new PreviewAudioMixPlayer(scene, openMix(scene)));
    auto playback = PulseAudioPlayback::open(QStringLiteral("Preview"), sampleRate, channels,
                                             [raw = player.get()](float* samples, qint64 frames) {
                                                 return raw->fill(samples, frames);
                                             });
    if (!playback) {
        QV_LOG_WARNING("The preview plays without sound: {}", playback.error().description());
        return nullptr;
    }
    player->m_playback = std::move(*playback);
    if (QCoreApplication* application = QCoreApplication::instance())
        player->moveToThread(application->thread());
    QV_LOG_VERBOSE("Audio player created successfully");
    return player;
}

PreviewAudioMixPlayer::PreviewAudioMixPlayer(Scene3D& scene, std::unique_ptr<MixedAudioReader> reader)
    : m_scene(scene), m_reader(std::move(reader)) {
    connect(&scene, &Scene3D::audioConfigurationChanged, this, &PreviewAudioMixPlayer::rebuild);
}

PreviewAudioMixPlayer::~PreviewAudioMixPlayer() {
    // The stream's thread stops first: no fill runs after this.
    m_playback.reset();
}

qint64 PreviewAudioMixPlayer::fill(float* samples, qint64 frames) {
    const std::lock_guard lock(m_mutex);
    if (!m_reader)
        return 0;
    if (m_clock) {
        // The sound server may ask for nothing for a while after the stream starts (a sink
        // waking from suspension takes half a second): the sound skips what the picture has
        // shown meanwhile rather than trailing it for the whole play.
        const double due = m_clock->from + std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                                                           m_clock->startedAt).count();
        if (due - double(m_reader->position()) / sampleRate > lateSoundTolerance) {
            QV_LOG_VERBOSE("The preview's sound came {:.0f} ms late and skips ahead",
                           (due - double(m_reader->position()) / sampleRate) * 1000);
            m_reader->seek(due);
        }
    }
    qint64 filled = 0;
    while (filled < frames) {
        auto read = m_reader->read(frames - filled);
        if (!read) {
            QV_LOG_ERROR("Preview audio decoding failed: {}", read.error().description());
            break;
        }
        if (read->empty())
            break;
        std::copy(read->samples.begin(), read->samples.end(), samples + filled * channels);
        filled += read->frameCount();
    }
    return filled;
}

void PreviewAudioMixPlayer::rebuild() {
    auto reader = openMix(m_scene);
    if (!reader)
        return;  // the previous mix keeps playing
    const std::lock_guard lock(m_mutex);
    reader->seek(m_reader ? double(m_reader->position()) / sampleRate : 0);
    m_reader = std::move(reader);
}

void PreviewAudioMixPlayer::seek(double seconds) {
    {
        const std::lock_guard lock(m_mutex);
        if (m_reader)
            m_reader->seek(std::max(0.0, seconds));
        if (m_clock)
            m_clock = PlayClock{std::chrono::steady_clock::now(), std::max(0.0, seconds)};
    }
    m_playback->flush();
}

void PreviewAudioMixPlayer::play() {
    {
        const std::lock_guard lock(m_mutex);
        m_clock = PlayClock{std::chrono::steady_clock::now(), m_reader ? double(m_reader->position()) / sampleRate : 0};
    }
    m_playback->play();
}

void PreviewAudioMixPlayer::pause() {
    {
        const std::lock_guard lock(m_mutex);
        m_clock.reset();
    }
    m_playback->pause();
}

bool PreviewAudioMixPlayer::isPlaying() const {
    return m_playback->isPlaying();
}

double PreviewAudioMixPlayer::position() const {
    const std::lock_guard lock(m_mutex);
    return m_reader ? double(m_reader->position()) / sampleRate : 0;
}

} // namespace qv
