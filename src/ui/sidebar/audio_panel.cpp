#include "ui/sidebar/audio_panel.h"

#include "editing/audio_commands.h"
#include "editing/timeline_view_model.h"
#include "project/localized_text.h"
#include "ui/sidebar/sidebar_edit.h"
#include "ui/sidebar/sidebar_style.h"
#include "ui/sidebar/sidebar_switch_row.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace qv {

namespace {

// A track's switch: on while the track sounds; a request for the other state records one
// mute or unmute command.
template <class Command>
SidebarSwitchRow* makeTrackRow(TimelineViewModel& model, const char* labelKey, const char* symbol,
                               bool (Scene3D::*isMuted)() const, QWidget* parent) {
    auto* row = new SidebarSwitchRow(
        labelKey,
        [&model, isMuted] {
            const std::shared_ptr<Scene3D> scene = model.scene();
            return scene && !(scene.get()->*isMuted)();
        },
        [&model, isMuted](bool on) {
            const std::shared_ptr<Scene3D> scene = model.scene();
            if (!scene)
                return;
            const bool muted = (scene.get()->*isMuted)();
            if (on == !muted)
                return;
            runSidebarCommand(model, std::make_shared<Command>(scene, &model, muted, !on));
        },
        parent);
    row->setSymbol(QString::fromLatin1(symbol));
    // The track's name has no style of its own here: the body's.
    row->setLabelStyle(TextStyle::Body);
    return row;
}

// What became of each recorded track whose file cannot be played, a line a track.
QString lostTracksText(const Scene3D& scene) {
    const struct {
        MediaProblem::Source source;
        const char* missing;
        const char* unreadable;
    } tracks[] = {{MediaProblem::Source::MicrophoneAudio, "microphone_file_missing", "microphone_file_unreadable"},
                  {MediaProblem::Source::SystemAudio, "system_audio_file_missing", "system_audio_file_unreadable"}};
    QStringList lines;
    for (const auto& track : tracks)
        if (const std::optional<MediaProblem> problem = scene.mediaProblem(track.source))
            lines.append(localizedText(problem->kind == MediaProblem::Kind::Missing ? track.missing : track.unreadable));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

AudioPanel::AudioPanel(TimelineViewModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    m_title = makeSidebarTitle(this);
    layout->addWidget(m_title);
    m_microphoneRow = makeTrackRow<MicrophoneMuteCommand>(model, "microphone", "mic.fill",
                                                          &Scene3D::isMicrophoneMuted, this);
    layout->addWidget(m_microphoneRow);
    m_systemRow = makeTrackRow<SystemAudioMuteCommand>(model, "system_audio", "speaker.wave.2.fill",
                                                       &Scene3D::isSystemAudioMuted, this);
    layout->addWidget(m_systemRow);
    m_lostAudio = makeSidebarNote(this);
    m_lostAudio->setObjectName(QStringLiteral("lostAudioNote"));
    layout->addWidget(m_lostAudio);
    m_noAudio = makeSidebarNote(this);
    layout->addWidget(m_noAudio);
    layout->addStretch(1);

    if (const std::shared_ptr<Scene3D> scene = model.scene()) {
        for (auto signal : {&Scene3D::isMicrophoneMutedChanged, &Scene3D::isSystemAudioMutedChanged,
                            &Scene3D::hasMicrophoneAudioChanged, &Scene3D::hasSystemAudioChanged})
            connect(scene.get(), signal, this, &AudioPanel::refresh);
    }
    retranslate();
    refresh();
}

void AudioPanel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void AudioPanel::retranslate() {
    m_title->setText(localizedText("audio"));
    m_noAudio->setText(localizedText("no_audio_recording"));
    const std::shared_ptr<Scene3D> scene = m_model.scene();
    m_lostAudio->setText(scene ? lostTracksText(*scene) : QString());
}

void AudioPanel::refresh() {
    const std::shared_ptr<Scene3D> scene = m_model.scene();
    const bool microphone = scene && scene->hasMicrophoneAudio();
    const bool system = scene && scene->hasSystemAudio();
    // A track recorded but lost is no audio the panel can switch, yet the recording had audio.
    const bool lost = scene && (scene->mediaProblem(MediaProblem::Source::MicrophoneAudio) ||
                                scene->mediaProblem(MediaProblem::Source::SystemAudio));
    m_microphoneRow->setVisible(microphone);
    m_systemRow->setVisible(system);
    m_lostAudio->setVisible(lost);
    m_noAudio->setVisible(!microphone && !system && !lost);
    m_microphoneRow->refresh();
    m_systemRow->refresh();
}

} // namespace qv
