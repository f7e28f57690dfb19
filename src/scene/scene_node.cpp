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

namespace {

bool sameMaterial(const Material& a, const Material& b) {
    return a.color == b.color && a.source == b.source && a.image.cacheKey() == b.image.cacheKey() && a.mask == b.mask &&
           a.doubleSided == b.doubleSided && a.writesDepth == b.writesDepth && a.blend == b.blend &&
           a.program == b.program && a.uniforms == b.uniforms;
}

} // namespace

NodeTree NodeTreeSnapshots::take(const NodeTree& tree) {
    NodeTree copy;
    copy.camera = tree.camera;
    copy.aspect = tree.aspect;
    // Hidden nodes draw nothing, nor do their children: they are left out.
    const auto visit = [&](const auto& self, const SceneNode& node, SceneNode& into) -> void {
        into.name = node.name;
        into.position = node.position;
        into.scale = node.scale;
        into.rotation = node.rotation;
        into.pivot = node.pivot;
        into.hidden = node.hidden;
        into.opacity = node.opacity;
        into.renderingOrder = node.renderingOrder;
        into.geometry = node.geometry;
        if (node.material)
            into.material = copyOf(node.material);
        if (node.hidden)
            return;
        for (const SceneNodePtr& child : node.children()) {
            if (child->hidden)
                continue;
            auto copied = std::make_shared<SceneNode>();
            self(self, *child, *copied);
            into.addChild(std::move(copied));
        }
    };
    visit(visit, *tree.root, *copy.root);
    // Materials no longer in the tree let their copies go.
    m_copies.swap(m_taking);
    m_taking.clear();
    return copy;
}

std::shared_ptr<Material> NodeTreeSnapshots::copyOf(const std::shared_ptr<Material>& material) {
    if (auto taken = m_taking.find(material.get()); taken != m_taking.end())
        return taken->second;
    std::shared_ptr<Material> copy;
    if (auto kept = m_copies.find(material.get()); kept != m_copies.end() && sameMaterial(*kept->second, *material))
        copy = kept->second;
    else
        copy = std::make_shared<Material>(*material);
    m_taking.emplace(material.get(), copy);
    return copy;
}

} // namespace qv
