#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>

namespace qv {

class Scene3D;
class TimelineViewModel;

// Keeps a view's connections to the scene of its view model: the editor assigns the scene
// after its panels exist and may replace it, so the connections follow on every change of
// the model. `connectScene` makes them for the current scene; `changed` runs after each bind.
class SceneBinding {
public:
    SceneBinding(QObject* owner, TimelineViewModel& model,
                 std::function<QList<QMetaObject::Connection>(Scene3D& scene)> connectScene,
                 std::function<void()> changed);
    ~SceneBinding();

private:
    void rebind();

    TimelineViewModel& m_model;
    std::function<QList<QMetaObject::Connection>(Scene3D&)> m_connectScene;
    std::function<void()> m_changed;
    std::weak_ptr<Scene3D> m_bound;
    QList<QMetaObject::Connection> m_connections;
    QMetaObject::Connection m_modelConnection;
};

} // namespace qv
