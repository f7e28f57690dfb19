#pragma once

#include <QPointer>
#include <QString>

#include <memory>

namespace qv {

class Scene3D;
class TimelineViewModel;

// One undoable change of an open project. A command captures, when it is built, everything it
// needs to apply and to revert the change; execute() runs for the first time and for every
// redo, undo() reverts. The edit history owns the command; nothing of it is saved.
class EditCommand {
public:
    virtual ~EditCommand() = default;

    // Names the change in the history's traces; built from the captured values on each call.
    virtual QString description() const = 0;
    virtual void execute() = 0;
    virtual void undo() = 0;
};

using EditCommandPtr = std::shared_ptr<EditCommand>;

// The history and the commands write their traces to standard output, not to the log.
void printTrace(const QString& line);

// A command on the editor's scene and its timeline view model, both held weakly: a side whose
// object is gone is skipped. Commands that must keep the scene alive hold it strongly as well
// (the shared-pointer constructor, which refuses a null scene with std::invalid_argument: such
// commands use their scene unchecked).
class SceneCommand : public EditCommand {
public:
    Scene3D* scene() const;
    TimelineViewModel* viewModel() const;

protected:
    SceneCommand(Scene3D* scene, TimelineViewModel* viewModel);
    SceneCommand(std::shared_ptr<Scene3D> scene, TimelineViewModel* viewModel);

    // The view model's change signal, when it is alive.
    void notifyViewModel() const;
    // The scene's redraw request, when it is alive.
    void redrawScene() const;
    // On a later turn of the main thread: the scene's frame at the view model's playhead, then
    // the view model's change signal. Nothing when the view model or its scene is gone by then.
    void queueRefreshAtPlayhead() const;

private:
    std::shared_ptr<Scene3D> m_sceneOwner; // only when held strongly
    QPointer<Scene3D> m_scene;
    QPointer<TimelineViewModel> m_viewModel;
};

// A command that shows its change itself: the frame at the playhead is refreshed later, the
// preview redrawn and the view model notified at once.
class RefreshableCommand : public SceneCommand {
protected:
    using SceneCommand::SceneCommand;
    void refreshAfterChange() const;
};

} // namespace qv
