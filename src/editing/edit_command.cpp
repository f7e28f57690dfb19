#include "editing/edit_command.h"

#include "base/main_thread.h"
#include "editing/timeline_view_model.h"
#include "scene/scene3d.h"

#include <cstdio>
#include <stdexcept>

namespace qv {

void printTrace(const QString& line) {
    const QByteArray text = line.toUtf8() + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);
}

SceneCommand::SceneCommand(Scene3D* scene, TimelineViewModel* viewModel) : m_scene(scene), m_viewModel(viewModel) {}

SceneCommand::SceneCommand(std::shared_ptr<Scene3D> scene, TimelineViewModel* viewModel)
    : m_sceneOwner(std::move(scene)), m_scene(m_sceneOwner.get()), m_viewModel(viewModel) {
    if (!m_sceneOwner)
        throw std::invalid_argument("a command that holds the scene needs one");
}

Scene3D* SceneCommand::scene() const {
    return m_scene.data();
}

TimelineViewModel* SceneCommand::viewModel() const {
    return m_viewModel.data();
}

void SceneCommand::notifyViewModel() const {
    if (m_viewModel)
        emit m_viewModel->changed();
}

void SceneCommand::redrawScene() const {
    if (m_scene)
        m_scene->refreshView();
}

void SceneCommand::queueRefreshAtPlayhead() const {
    runOnMainThread([viewModel = m_viewModel] {
        if (!viewModel)
            return;
        const std::shared_ptr<Scene3D> scene = viewModel->scene();
        if (!scene)
            return;
        scene->update(viewModel->currentTime());
        emit viewModel->changed();
    });
}

void RefreshableCommand::refreshAfterChange() const {
    queueRefreshAtPlayhead();
    redrawScene();
    notifyViewModel();
}

} // namespace qv
