#include "scene/scene_node.h"

#include <algorithm>

namespace qv {

void SceneNode::addChild(std::shared_ptr<SceneNode> child) {
    child->removeFromParent();
    child->m_parent = this;
    m_children.push_back(std::move(child));
}

void SceneNode::removeFromParent() {
    if (!m_parent)
        return;
    auto& siblings = m_parent->m_children;
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(),
                                  [this](const SceneNodePtr& node) { return node.get() == this; }),
                   siblings.end());
    m_parent = nullptr;
}

QMatrix4x4 SceneNode::localTransform() const {
    QMatrix4x4 matrix;
    matrix.translate(position);
    matrix.rotate(rotation);
    matrix.scale(scale);
    matrix.translate(-pivot);
    return matrix;
}

QMatrix4x4 SceneNode::worldTransform() const {
    return m_parent ? m_parent->worldTransform() * localTransform() : localTransform();
}

std::vector<NodeTree::DrawItem> NodeTree::drawList() const {
    struct Entry {
        DrawItem item;
        float depth;
    };
    std::vector<Entry> entries;
    const auto visit = [&](const auto& self, const SceneNode& node, const QMatrix4x4& parentWorld,
                           float parentOpacity) -> void {
        if (node.hidden)
            return;
        const QMatrix4x4 world = parentWorld * node.localTransform();
        const float opacity = parentOpacity * node.opacity;
        if (node.geometry && node.material)
            entries.push_back({{&node, world, opacity}, world.map(QVector3D()).z()});
        for (const auto& child : node.children())
            self(self, *child, world, opacity);
    };
    visit(visit, *root, QMatrix4x4(), 1.0f);
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.depth != b.depth)
            return a.depth < b.depth;
        return a.item.node->renderingOrder < b.item.node->renderingOrder;
    });
    std::vector<DrawItem> result;
    result.reserve(entries.size());
    for (const auto& entry : entries)
        result.push_back(entry.item);
    return result;
}

} // namespace qv
