#pragma once

#include "editing/value_command.h"

#include <memory>

namespace qv {

// Mutes or unmutes a whole source. Only the scene's flag changes: preview and export leave a
// muted source out, and the segments keep their own volumes for when it sounds again. Holds
// the scene strongly.
template <auto Setter>
class MuteCommand : public ValueCommand<bool> {
public:
    MuteCommand(std::shared_ptr<Scene3D> scene, TimelineViewModel* viewModel, bool oldValue, bool newValue)
        : ValueCommand(std::move(scene), viewModel, oldValue, newValue) {}

protected:
    void apply(const bool& muted) override {
        (this->scene()->*Setter)(muted);
        notifyViewModel();
    }
};

class MicrophoneMuteCommand final : public MuteCommand<&Scene3D::setIsMicrophoneMuted> {
public:
    using MuteCommand::MuteCommand;
    QString description() const override;
};

// Its undo traces the segment table that sounds once the source is back.
class SystemAudioMuteCommand final : public MuteCommand<&Scene3D::setIsSystemAudioMuted> {
public:
    using MuteCommand::MuteCommand;
    QString description() const override;
    void undo() override;
};

// Sets one volume (0 to 1) of the segment `targetId`; an id no segment has changes nothing.
// Holds the scene strongly.
template <auto SegmentSetter>
class SegmentVolumeCommand : public ValueCommand<float> {
public:
    SegmentVolumeCommand(std::shared_ptr<Scene3D> scene, TimelineViewModel* viewModel, QString targetId,
                         float oldVolume, float newVolume)
        : ValueCommand(std::move(scene), viewModel, oldVolume, newVolume), m_targetId(std::move(targetId)) {}

    const QString& targetId() const { return m_targetId; }

protected:
    void apply(const float& volume) override {
        (this->scene()->*SegmentSetter)(m_targetId, volume);
        notifyViewModel();
    }

private:
    QString m_targetId;
};

class ChangeTimelineMicrophoneVolumeCommand final : public SegmentVolumeCommand<&Scene3D::setSegmentMicrophoneVolume> {
public:
    using SegmentVolumeCommand::SegmentVolumeCommand;
    QString description() const override;
};

class ChangeTimelineSystemVolumeCommand final : public SegmentVolumeCommand<&Scene3D::setSegmentSystemVolume> {
public:
    using SegmentVolumeCommand::SegmentVolumeCommand;
    QString description() const override;
};

} // namespace qv
