#include "ui/library/scene_binding.h"

#include "editing/timeline_view_model.h"
#include "scene/scene3d.h"

namespace qv {

SceneBinding::SceneBinding(QObject* owner, TimelineViewModel& model,
                           std::function<QList<QMetaObject::Connection>(Scene3D&)> connectScene,
                           std::function<void()> changed)
    : m_model(model), m_connectScene(std::move(connectScene)), m_changed(std::move(changed)) {
    m_modelConnection = QObject::connect(&m_model, &TimelineViewModel::changed, owner, [this] { rebind(); });
    const std::shared_ptr<Scene3D> scene = m_model.scene();
    if (scene)
        m_connections = m_connectScene(*scene);
    m_bound = scene;
}

SceneBinding::~SceneBinding() {
    QObject::disconnect(m_modelConnection);
    for (const QMetaObject::Connection& connection : m_connections)
        QObject::disconnect(connection);
}

void SceneBinding::rebind() {
    const std::shared_ptr<Scene3D> scene = m_model.scene();
    if (scene != m_bound.lock()) {
        for (const QMetaObject::Connection& connection : m_connections)
            QObject::disconnect(connection);
        m_connections = scene ? m_connectScene(*scene) : QList<QMetaObject::Connection>();
        m_bound = scene;
    }
    m_changed();
}

} // namespace qv
