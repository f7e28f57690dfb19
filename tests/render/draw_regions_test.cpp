// Where each plane is drawn, checked by number: shadows only in their soft band, nothing
// under an opaque card, and everything wherever skipping could change the picture.

#include "render/draw_regions.h"
#include "render/scene_test_trees.h"

#include <gtest/gtest.h>

#include <functional>

namespace qv::test {
namespace {

const QSize target(1920, 1080);

// The card of the default look spans x 192 … 1728 and y 108 … 972 (window y runs down the
// frame, as the renderer's projection turns it over).
struct RegionCase {
    const char* name;
    std::function<void(TestScene&)> change;
    int plane;  // 0 background, 1 card shadow, 2 card
    QPoint pixel;
    bool drawn;
    bool solid = false;  // drawn with full alpha whatever lies below
};

std::vector<PlaneRegion> regionsOf(const NodeTree& tree) {
    QMatrix4x4 viewProjection;
    const float halfWidth = float(tree.aspect) / 2;
    viewProjection.ortho(-halfWidth, halfWidth, 0.5f, -0.5f, 1, 100);
    viewProjection.translate(0, 0, -tree.camera.z);
    std::vector<PlaneFootprint> footprints;
    for (const NodeTree::DrawItem& item : tree.drawList()) {
        const Material& material = *item.node->material;
        const bool opaque = material.program == ShaderProgram::Standard && material.color.alpha() == 255;
        footprints.push_back(planeFootprint(material, viewProjection * item.world,
                                            QSizeF(item.node->geometry->width, item.node->geometry->height),
                                            item.opacity, opaque));
    }
    return drawRegions(footprints, target, planesBackToFront(footprints));
}

TEST(DrawRegionsTest, PlanesAreDrawnWhereTheyChangeThePicture) {
    const auto none = [](TestScene&) {};
    const RegionCase cases[] = {
        {"background beside the card", none, 0, {100, 540}, true, true},
        {"background under the card", none, 0, {960, 540}, false},
        {"background in the card's rounded corner", none, 0, {194, 110}, true, true},
        {"background just inside the card's edge", none, 0, {193, 540}, true, true},
        {"shadow just below the card", none, 1, {960, 980}, true},
        {"shadow just right of the card", none, 1, {1735, 540}, true},
        {"shadow on the card's edge", none, 1, {960, 971}, true},
        {"shadow far from the card", none, 1, {40, 40}, false},
        {"shadow inside the card", none, 1, {960, 540}, false},
        {"card", none, 2, {960, 540}, true, true},
        {"card near its straight edge", none, 2, {196, 540}, true, true},
        {"card on its edge", none, 2, {192, 540}, true},
        {"card in its corner", none, 2, {193, 109}, true},
        {"translucent card", [](TestScene& s) { s.card->opacity = 0.5f; }, 2, {960, 540}, true},
        {"card outside itself", none, 2, {100, 540}, false},
        {"shadow when off", [](TestScene& s) { s.cardShadow->material->uniforms["shadowSize"] = 0; }, 1, {960, 980}, false},
        {"shadow of no opacity", [](TestScene& s) { s.cardShadow->material->uniforms["shadowOpacity"] = 0; }, 1,
         {960, 980}, false},
        {"shadow of a transparent node", [](TestScene& s) { s.cardShadow->opacity = 0; }, 1, {960, 980}, false},
        {"shadow of a blurrier card reaches further", [](TestScene& s) { s.cardShadow->material->uniforms["shadowBlur"] = 1; },
         1, {960, 1060}, true},
        {"shadow beyond its soft band", none, 1, {960, 1060}, false},
        {"shadow follows the card's offset",
         [](TestScene& s) { s.cardShadow->material->uniforms["videoOffsetU"] = 0.2f; }, 1, {1735, 540}, false},
        {"background under a translucent card", [](TestScene& s) { s.card->opacity = 0.5f; }, 0, {960, 540}, true, true},
        {"background under a turned card",
         [](TestScene& s) { s.card->rotation = QQuaternion::fromAxisAndAngle(0, 0, 1, 10); }, 0, {960, 540}, true, true},
        {"background under a tilted card",
         [](TestScene& s) { s.card->rotation = QQuaternion::fromAxisAndAngle(1, 0, 0, 10); }, 0, {960, 540}, true},
        {"background under a card beyond the far plane", [](TestScene& s) { s.card->position.setZ(-200); }, 0,
         {960, 540}, true, true},
        {"card before the near plane", [](TestScene& s) { s.card->position.setZ(9.5f); }, 2, {960, 540}, true},
        {"card seen from behind", [](TestScene& s) { s.card->scale = {-0.8f, 0.8f, 0.8f}; }, 2, {960, 540}, false},
        {"background under a card seen from behind", [](TestScene& s) { s.card->scale = {-0.8f, 0.8f, 0.8f}; }, 0,
         {960, 540}, true, true},
    };
    for (const RegionCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestScene scene({});
        c.change(scene);
        const std::vector<NodeTree::DrawItem> items = scene.tree.drawList();
        const std::vector<PlaneRegion> regions = regionsOf(scene.tree);
        ASSERT_EQ(regions.size(), 3u);
        const SceneNode* planes[] = {scene.background.get(), scene.cardShadow.get(), scene.card.get()};
        const auto index = std::find_if(items.begin(), items.end(),
                                        [&](const auto& item) { return item.node == planes[c.plane]; }) - items.begin();
        const PlaneRegion& region = regions[size_t(index)];
        EXPECT_EQ(region.region.contains(c.pixel), c.drawn);
        EXPECT_EQ(region.solid.contains(c.pixel), c.solid);
        EXPECT_TRUE((region.solid - region.region).isEmpty());
    }
}

// A plane that writes depth in front of a later one: the later plane can be kept out by the
// depth test, so nothing is assumed to hide what lies below it.
TEST(DrawRegionsTest, PlanesOutOfDepthOrderHideNothing) {
    TestScene scene({.shadowSize = 0});
    QMatrix4x4 viewProjection;
    viewProjection.ortho(-8.0f / 9, 8.0f / 9, 0.5f, -0.5f, 1, 100);
    viewProjection.translate(0, 0, -10);
    const auto footprintOf = [&](const SceneNodePtr& node) {
        return planeFootprint(*node->material, viewProjection * node->worldTransform(),
                              QSizeF(node->geometry->width, node->geometry->height), 1, true);
    };
    const std::vector<PlaneFootprint> inOrderPlanes{footprintOf(scene.background), footprintOf(scene.card)};
    const auto inOrder = drawRegions(inOrderPlanes, target, planesBackToFront(inOrderPlanes));
    EXPECT_FALSE(inOrder[0].region.contains(QPoint(960, 540)));
    const std::vector<PlaneFootprint> reversedPlanes{footprintOf(scene.card), footprintOf(scene.background)};
    const auto reversed = drawRegions(reversedPlanes, target, planesBackToFront(reversedPlanes));
    EXPECT_TRUE(reversed[0].region.contains(QPoint(960, 540)));
    EXPECT_TRUE(reversed[1].region.contains(QPoint(960, 540)));
}

} // namespace
} // namespace qv::test
