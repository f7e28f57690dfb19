#pragma once

#include <QColor>
#include <QImage>
#include <QMatrix4x4>
#include <QQuaternion>
#include <QRectF>
#include <QString>
#include <QVector3D>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace qv {

// The composed frame as plain data: flat planes in scene units (the output frame is the
// rectangle of height 1 and width A centred on the origin, y up, larger z nearer the viewer),
// seen by an orthographic camera. The scene writes it every frame; a renderer draws any tree.

// Where a plane's picture comes from.
enum class TextureSource {
    None,        // the material's colour alone
    Image,       // Material::image
    ScreenFrame, // the current screen video frame, supplied to the renderer per frame
    CameraFrame, // the current camera frame, supplied to the renderer per frame
};

enum class BlendMode {
    Alpha,    // source over destination by the fragment's alpha
    Multiply, // destination × source colour (shadows)
};

// Per-fragment programs beyond plain texturing.
enum class ShaderProgram {
    Standard,
    CardShadow,   // uniforms: corner, cardWidthUV, cardHeightUV, shadowSize, shadowOpacity,
                  // shadowBlur, videoOffsetU, videoOffsetV
    CameraShadow, // as the card's, with cameraOffsetU, cameraOffsetV and shapeType
};

// An analytic cut-out of a plane: the picture shows only inside the shape. Lengths are in the
// plane's own units (width × height of its geometry), origin at the plane's bottom-left corner.
struct ShapeMask {
    enum class Kind { None, RoundedRect, Ellipse };
    Kind kind = Kind::None;
    QRectF rect;             // the visible box
    double cornerRadius = 0; // RoundedRect only

    bool operator==(const ShapeMask&) const = default;
};

struct Material {
    QColor color = Qt::white;          // tints an image; a frame replaces it (it shows until one comes)
    TextureSource source = TextureSource::None;
    QImage image;                      // for TextureSource::Image
    ShapeMask mask;
    bool doubleSided = false;
    bool writesDepth = true;
    BlendMode blend = BlendMode::Alpha;
    ShaderProgram program = ShaderProgram::Standard;
    std::map<std::string, float> uniforms;
};

struct PlaneGeometry {
    double width = 1;
    double height = 1;
};

class SceneNode {
public:
    QString name;
    QVector3D position;
    QVector3D scale{1, 1, 1};
    QQuaternion rotation;
    QVector3D pivot;      // the point of the geometry that sits at `position` (before scale and rotation)
    bool hidden = false;
    float opacity = 1;    // multiplies the material's alpha and that of every child
    int renderingOrder = 0; // breaks ties between planes at the same depth
    std::optional<PlaneGeometry> geometry;
    std::shared_ptr<Material> material;

    SceneNode* parent() const { return m_parent; }
    const std::vector<std::shared_ptr<SceneNode>>& children() const { return m_children; }
    void addChild(std::shared_ptr<SceneNode> child);
    void removeFromParent();

    QMatrix4x4 localTransform() const;
    QMatrix4x4 worldTransform() const;

private:
    SceneNode* m_parent = nullptr;
    std::vector<std::shared_ptr<SceneNode>> m_children;
};

using SceneNodePtr = std::shared_ptr<SceneNode>;

// Orthographic camera on the z axis looking at the origin; it sees y from −scale to +scale.
struct OrthographicCamera {
    float z = 10;
    float orthographicScale = 0.5;
};

struct NodeTree {
    SceneNodePtr root = std::make_shared<SceneNode>();
    OrthographicCamera camera;
    double aspect = 16.0 / 9.0; // output width / height

    // Every visible plane with its world transform and effective opacity, back to front
    // (by world z, then rendering order, then tree order): the order a renderer draws in.
    struct DrawItem {
        const SceneNode* node;
        QMatrix4x4 world;
        float opacity;
    };
    std::vector<DrawItem> drawList() const;
};

// Copies of a tree that another thread reads while the scene goes on changing the original:
// the visible nodes are copied, and so are their materials, except that a material equal to
// the one copied last time shares that copy, so a renderer that keeps textures per material
// keeps them. A copy is never changed once handed out. One thread (the scene's) takes them.
class NodeTreeSnapshots {
public:
    NodeTree take(const NodeTree& tree);

private:
    std::shared_ptr<Material> copyOf(const std::shared_ptr<Material>& material);

    std::unordered_map<const Material*, std::shared_ptr<Material>> m_copies;
    std::unordered_map<const Material*, std::shared_ptr<Material>> m_taking;
};

} // namespace qv
