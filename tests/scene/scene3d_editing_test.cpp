#include "scene/scene3d.h"

#include "base/notification_center.h"
#include "base/settings_keys.h"
#include "project/project_info.h"
#include "scene/watermark_layout.h"
#include "scene/scene_fixture.h"
#include "support/test_support.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace qv;
using namespace qv::test;
using namespace std::chrono_literals;

namespace {

TimelineZoomGroup block(double start, double end, float zoom, const char* id) {
    TimelineZoomGroup b;
    b.startTime = start;
    b.endTime = end;
    b.zoom = zoom;
    b.id = QString::fromLatin1(id);
    return b;
}

QStringList ids(const QList<TimelineZoomGroup>& blocks) {
    QStringList result;
    for (const auto& b : blocks)
        result.append(b.id);
    return result;
}

// Counts a signal's emissions from now on.
template <class Signal>
std::shared_ptr<int> countEmissions(Scene3D* scene, Signal signal) {
    auto count = std::make_shared<int>(0);
    QObject::connect(scene, signal, [count] { ++*count; });
    return count;
}

// Runs the event loop for a while.
void wait(std::chrono::milliseconds time) {
    waitUntil([] { return false; }, time);
}

// The user's watermark library for these tests: entries kept in memory, images on disk.
class MemoryWatermarkLibrary : public WatermarkLibrary {
public:
    std::optional<WatermarkPlacement> loadWatermark(const QString& id, const QString&) override { return watermark(id); }
    std::optional<WatermarkPlacement> watermark(const QString& id) const override {
        for (const auto& entry : entries)
            if (entry.id == id)
                return entry;
        return std::nullopt;
    }
    QList<WatermarkPlacement> entries;
};

class SceneEditing : public ::testing::Test {
protected:
    void SetUp() override {
        m_watermarks = std::make_shared<MemoryWatermarkLibrary>();
        SceneEnvironment environment = fixtureEnvironment();
        environment.watermarks = m_watermarks;
        m_scene = Scene3D::forNewRecording(makeFixtureProject(m_folder.path()), nullptr, environment);
        m_redraws = 0;
        QObject::connect(m_scene.get(), &Scene3D::redrawRequested, [this] { ++m_redraws; });
    }

    // Waits for the debounced camera-path recomputation to be installed.
    static bool waitForCameraPath(const std::shared_ptr<int>& installed) {
        return waitUntil([&] { return *installed >= 1; }, 5s);
    }

    QTemporaryDir m_folder;
    std::shared_ptr<MemoryWatermarkLibrary> m_watermarks;
    std::shared_ptr<Scene3D> m_scene;
    int m_redraws = 0;
};

} // namespace

TEST_F(SceneEditing, AnEqualValueIsAnnouncedButChangesNothing) {
    const auto scaleChanged = countEmissions(m_scene.get(), &Scene3D::scaleChanged);
    const auto audio = countEmissions(m_scene.get(), &Scene3D::audioConfigurationChanged);
    m_scene->setScale(m_scene->scale());
    m_scene->setTimeline(m_scene->timeline());
    EXPECT_EQ(*scaleChanged, 1);
    EXPECT_EQ(m_redraws, 0);
    EXPECT_EQ(*audio, 0);

    m_scene->setScale(0.5);
    EXPECT_EQ(m_redraws, 1);
    EXPECT_EQ(m_scene->videoPlaneNode()->scale, QVector3D(0.5f, 0.5f, 0.5f));
    EXPECT_NEAR(m_scene->shadowPlaneNode()->material->uniforms.at("cardWidthUV"), 0.5 / 1.2, 1e-6);

    // A segment's speed alone rebuilds the preview audio and does not redraw.
    QList<TimelineGroup> segments = m_scene->timeline();
    segments[0].speed = 2;
    m_scene->setTimeline(segments);
    EXPECT_EQ(*audio, 1);
    EXPECT_EQ(m_redraws, 1);
}

TEST_F(SceneEditing, ARedrawIsAskedForNowAndAgainLater) {
    m_scene->refreshView();
    EXPECT_EQ(m_redraws, 1);
    EXPECT_TRUE(waitUntil([&] { return m_redraws == 2; }));
}

TEST_F(SceneEditing, ForcedCursorTypesCompareByName) {
    struct Case {
        const char* what;
        std::optional<CursorType> from, to;
        bool redraws;
    };
    const Case cases[] = {
        {"none to none", std::nullopt, std::nullopt, false},
        {"none to arrow", std::nullopt, CursorType::Kind::Arrow, true},
        {"custom to the same name", CursorType::custom("c_12"), CursorType::custom("c_12"), false},
        {"custom to another name", CursorType::custom("c_12"), CursorType::custom("c_13"), true},
    };
    for (const Case& c : cases) {
        m_scene->setForcedCursorType(c.from);
        m_redraws = 0;
        m_scene->setForcedCursorType(c.to);
        EXPECT_EQ(m_redraws > 0, c.redraws) << c.what;
    }
    // A forced shape shows on every frame, whatever was recorded.
    m_scene->setForcedCursorType(CursorType::Kind::Touch);
    for (const double t : {0.0, 3.5, 5.8}) {
        m_scene->update(t);
        EXPECT_EQ(m_scene->mouseNode(), m_scene->cursorNodes().value(CursorType::Kind::Touch)) << t;
    }
    m_scene->setForcedCursorType(std::nullopt);
    m_scene->update(3.5);
    EXPECT_EQ(m_scene->mouseNode(), m_scene->cursorNodes().value(CursorType::Kind::IBeam));
    // Hidden, no cursor shows even when the recorded shape changes; shown again, the right one.
    m_scene->setCursorHidden();
    for (const double t : {0.0, 3.5}) {
        m_scene->update(t);
        for (const SceneNodePtr& node : m_scene->cursorNodes())
            EXPECT_TRUE(node->hidden) << t;
    }
    m_scene->showCursor();
    EXPECT_FALSE(m_scene->cursorNodes().value(CursorType::Kind::IBeam)->hidden);
}

TEST_F(SceneEditing, TheCursorHiddenSettingAloneHidesAndShowsTheCursor) {
    const auto visibleNodes = [&] {
        int visible = 0;
        for (const SceneNodePtr& node : m_scene->cursorNodes())
            visible += node->hidden ? 0 : 1;
        return visible;
    };
    m_scene->update(3.5);
    ASSERT_FALSE(m_scene->cursorNodes().value(CursorType::Kind::IBeam)->hidden);
    for (int round = 0; round < 2; ++round) {
        m_scene->setIsCursorHidden(true);
        EXPECT_EQ(visibleNodes(), 0) << round;
        m_scene->update(3.5);
        EXPECT_EQ(visibleNodes(), 0) << round;
        m_scene->setIsCursorHidden(false);
        EXPECT_FALSE(m_scene->cursorNodes().value(CursorType::Kind::IBeam)->hidden) << round;
        EXPECT_EQ(visibleNodes(), 1) << round;
    }
}

TEST_F(SceneEditing, CornerRadiusShapesTheCardAndItsShadow) {
    m_scene->setCornerRadius(8);
    EXPECT_NEAR(m_scene->videoPlaneNode()->material->mask.cornerRadius, 8.0 / 256, 1e-12);
    EXPECT_NEAR(m_scene->shadowPlaneNode()->material->uniforms.at("corner"), 8.0 / 256, 1e-6);
    m_scene->setCornerRadius(400);
    EXPECT_EQ(m_scene->shadowPlaneNode()->material->uniforms.at("corner"), 0.5f);
    m_scene->setCameraShape("Circle");
    EXPECT_EQ(m_scene->cameraShadowPlaneNode()->material->uniforms.at("shapeType"), 1.0f);
    EXPECT_EQ(m_scene->cameraVideoPlaneNode()->material->mask.kind, ShapeMask::Kind::RoundedRect);
    m_scene->setCameraShape("circle");
    EXPECT_EQ(m_scene->cameraVideoPlaneNode()->material->mask.kind, ShapeMask::Kind::Ellipse);
}

TEST_F(SceneEditing, CardShadowSettingsKeepTheShadowUnderThePannedCard) {
    const auto offsets = [&] {
        const auto& uniforms = m_scene->shadowPlaneNode()->material->uniforms;
        return QPointF(uniforms.at("videoOffsetU"), uniforms.at("videoOffsetV"));
    };
    const std::pair<const char*, std::function<void()>> setters[] = {
        {"corner radius", [&] { m_scene->setCornerRadius(12); }},
        {"shadow size", [&] { m_scene->setShadowSize(m_scene->shadowSize() + 5); }},
        {"shadow opacity", [&] { m_scene->setShadowOpacity(m_scene->shadowOpacity() / 2); }},
        {"shadow blur", [&] { m_scene->setShadowBlur(m_scene->shadowBlur() + 5); }},
    };
    for (const auto& [what, set] : setters) {
        m_scene->update(3.5); // inside the automatic zoom block: the card is panned
        const QPointF panned = offsets();
        ASSERT_NE(panned, QPointF()) << what;
        set();
        EXPECT_EQ(offsets(), panned) << what;
    }
}

TEST_F(SceneEditing, BackgroundFollowsItsSettings) {
    const auto centre = [&] {
        const QImage& image = m_scene->backgroundNode()->material->image;
        return image.pixel(image.width() / 2, image.height() / 2);
    };
    m_scene->setSolidColorName("#00FF00");
    EXPECT_EQ(centre(), qRgb(0, 255, 0));
    EXPECT_EQ(m_scene->backgroundType(), BackgroundType::Wallpaper);
    m_scene->setBackgroundType(BackgroundType::Color);
    EXPECT_EQ(centre(), qRgb(0, 255, 0));
    m_scene->setBackgroundType(BackgroundType::Gradient);
    EXPECT_NE(centre(), qRgb(0, 255, 0));
    // A custom kind without a library image leaves the picture of the kind before.
    const QRgb gradient = centre();
    m_scene->setBackgroundType(BackgroundType::Custom);
    EXPECT_EQ(centre(), gradient);
}

TEST_F(SceneEditing, TheWatermarkSwitchAndSelection) {
    QImage logo(200, 100, QImage::Format_ARGB32_Premultiplied);
    logo.fill(Qt::red);
    const QString logoPath = m_folder.filePath("logo.png");
    ASSERT_TRUE(logo.save(logoPath));
    WatermarkPlacement entry;
    entry.id = "logo";
    entry.originalPath = logoPath;
    entry.position = WatermarkPlacement::Position::TopLeft;
    entry.opacity = 0.5;
    m_watermarks->entries = {entry};

    // Selected while the switch is off: nothing shows.
    m_scene->setSelectedCustomWatermarkId(QStringLiteral("logo"));
    EXPECT_FALSE(m_scene->customWatermarkNode());
    m_scene->setSelectedCustomWatermarkId(std::nullopt);

    m_scene->setMemberWatermarkEnabled(true);
    m_scene->setSelectedCustomWatermarkId(QStringLiteral("logo"));
    ASSERT_TRUE(m_scene->customWatermarkNode());
    const SceneNode& node = *m_scene->customWatermarkNode();
    const float aspect = 320.0f / 180.0f;
    EXPECT_NEAR(node.geometry->height, 0.05, 1e-6);
    EXPECT_NEAR(node.geometry->width, 0.1, 1e-6);
    const QVector3D expected = calculateWatermarkPosition(aspect, 0.1f, 0.05f, entry);
    EXPECT_EQ(node.position, expected);
    EXPECT_EQ(node.opacity, 0.5f);
    EXPECT_EQ(node.renderingOrder, 200);
    EXPECT_EQ(m_scene->nodeTree().drawList().back().node, &node);

    // The placement panel moved it: a refresh follows the library.
    m_watermarks->entries[0].position = WatermarkPlacement::Position::BottomRight;
    m_scene->refreshCustomWatermarkNode();
    EXPECT_GT(m_scene->customWatermarkNode()->position.x(), 0);

    m_scene->setMemberWatermarkEnabled(false);
    EXPECT_FALSE(m_scene->selectedCustomWatermarkId());
    EXPECT_FALSE(m_scene->customWatermarkNode());
    EXPECT_EQ(UserDefaults::value("memberWatermarkEnabled").toBool(), false);
    m_scene->setMemberWatermarkEnabled(true);
    EXPECT_FALSE(m_scene->selectedCustomWatermarkId());
}

TEST_F(SceneEditing, ZoomBlockOperations) {
    m_scene->setScenes({block(2, 4, 2, "a"), block(5, 7, 2, "b")});
    const auto announced = countEmissions(m_scene.get(), &Scene3D::scenesChanged);

    const QString added = m_scene->addScene(5.0, 1.5, 1.0);
    EXPECT_EQ(ids(m_scene->scenes()), (QStringList{"a", "b", added}));
    EXPECT_EQ(added.size(), 36);

    *announced = 0;
    m_scene->removeScene(-1);
    m_scene->removeScene(m_scene->scenes().size());
    m_scene->toggleSceneDisabled(7);
    EXPECT_EQ(*announced, 0);

    const TimelineZoomGroup before = m_scene->scenes()[0];
    m_scene->toggleSceneDisabled(0);
    EXPECT_TRUE(m_scene->scenes()[0].isDisabled);
    m_scene->toggleSceneDisabled(0);
    EXPECT_EQ(m_scene->scenes()[0], before);

    m_scene->updateSceneCenter(0, QPointF(30, 40));
    EXPECT_EQ(m_scene->scenes()[0].scalePoint, QPointF(30, 40));
    EXPECT_FALSE(m_scene->scenes()[0].isManual);

    m_scene->updateSceneTimes(1, 0.5, 1.5); // moved before the first, kept second
    EXPECT_EQ(m_scene->scenes()[1].id, "b");

    m_scene->setScenes({});
    *announced = 0;
    m_scene->setAllScenesDisabled(true);
    EXPECT_EQ(*announced, 1);
}

TEST_F(SceneEditing, CuttingABlockAndUndoingTheCut) {
    TimelineZoomGroup cut = block(1, 5, 2.5f, "cut");
    cut.isManual = true;
    cut.isDisabled = true;
    cut.scalePoint = QPointF(12, 34);
    m_scene->setScenes({cut});

    EXPECT_FALSE(m_scene->cutZoomRange("missing", block(1, 3, 2, "x"), block(3, 5, 2, "y")));
    EXPECT_EQ(m_scene->scenes(), QList<TimelineZoomGroup>{cut});

    const auto halves = m_scene->cutZoomRange("cut", block(1, 3, 2.5f, ""), block(3, 5, 2.5f, ""));
    ASSERT_TRUE(halves);
    ASSERT_EQ(m_scene->scenes().size(), 2);
    for (const TimelineZoomGroup& half : m_scene->scenes()) {
        EXPECT_TRUE(half.isManual && half.isDisabled);
        EXPECT_EQ(half.scalePoint, QPointF(12, 34));
        EXPECT_NE(half.id, "cut");
    }
    EXPECT_EQ(ids(m_scene->scenes()), (QStringList{halves->first, halves->second}));

    EXPECT_TRUE(m_scene->undoCutZoomRange(halves->first, halves->second, cut));
    EXPECT_EQ(m_scene->scenes(), QList<TimelineZoomGroup>{cut});

    // Halves with ids keep them: a redone cut brings back the halves it made before.
    const auto again = m_scene->cutZoomRange("cut", block(1, 3, 2.5f, "first"), block(3, 5, 2.5f, "second"));
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, std::pair(QStringLiteral("first"), QStringLiteral("second")));
    EXPECT_EQ(ids(m_scene->scenes()), (QStringList{"first", "second"}));
    m_scene->removeScene(1);
    EXPECT_FALSE(m_scene->undoCutZoomRange(again->first, again->second, cut));
    EXPECT_EQ(ids(m_scene->scenes()), QStringList{"first"});
}

TEST_F(SceneEditing, EditsWithinADebounceCauseOneRecomputationFromTheEarliestEdit) {
    m_scene->setScenes({block(0.5, 2.5, 2, "early"), block(3.0, 5.5, 2, "late")});
    const QList<PointTSWithVelocity> before = m_scene->cameraMoveData();
    const auto installed = countEmissions(m_scene.get(), &Scene3D::cameraMoveDataChanged);
    m_scene->updateSceneZoom(0, 3);
    m_scene->updateSceneZoom(1, 4);
    m_scene->updateSceneZoom(1, 3);
    ASSERT_TRUE(waitForCameraPath(installed));
    wait(400ms); // no second installation follows
    EXPECT_EQ(*installed, 1);
    const QList<PointTSWithVelocity>& after = m_scene->cameraMoveData();
    ASSERT_EQ(after.size(), before.size());
    // Recomputed from the frame of the earliest edited block (0.5 s), though later requests
    // named a later time: every earlier frame kept, the early block's frames follow its zoom.
    for (qsizetype i = 0; i <= 30; ++i)
        ASSERT_EQ(after[i].x, before[i].x) << i;
    const auto changedIn = [&](qsizetype from, qsizetype to) {
        bool changed = false;
        for (qsizetype i = from; i < to; ++i)
            changed = changed || after[i].x != before[i].x || after[i].y != before[i].y;
        return changed;
    };
    EXPECT_TRUE(changedIn(31, 181));
    EXPECT_TRUE(changedIn(181, after.size()));
}

TEST_F(SceneEditing, EditsOverlappingARunningRecomputationEndInTheNewestPath) {
    m_scene->setScenes({block(0.5, 2.5, 2, "early"), block(3.0, 5.5, 2, "late")});
    const QList<PointTSWithVelocity> original = m_scene->cameraMoveData();
    const auto installed = countEmissions(m_scene.get(), &Scene3D::cameraMoveDataChanged);
    m_scene->updateSceneZoom(1, 3);
    wait(320ms); // the first recomputation is launched
    m_scene->updateSceneZoom(0, 3);
    ASSERT_TRUE(waitUntil([&] { return *installed >= 2; }));

    // What one recomputation from the earliest edited frame (0.5 s) gives with the final blocks.
    const QList<TimelineZoomGroup> blocks = m_scene->scenes();
    const QList<PointTS>& samples = m_scene->rawSampledPoints();
    std::vector<FrameRange> ranges;
    std::vector<float> zooms;
    for (const TimelineZoomGroup& b : blocks) {
        ranges.push_back({qsizetype(std::floor(b.startTime * 60)),
                          std::min(samples.size() - 1, qsizetype(std::floor(b.endTime * 60)))});
        zooms.push_back(b.zoom);
    }
    const QSizeF frame(320, 180);
    QList<PointTSWithVelocity> expected = original;
    for (qsizetype i = 31; i < expected.size(); ++i)
        expected[i] = {0, 0, 0, 0, samples[i].cursorName, samples[i].timestamp, samples[i].isPressed};
    SceneCalculator::cameraPath(SceneCalculator::cameraFollowSegments(samples, ranges, zooms, frame), samples, expected,
                                30, frame);
    const QList<PointTSWithVelocity>& actual = m_scene->cameraMoveData();
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i) {
        ASSERT_EQ(actual[i].x, expected[i].x) << i;
        ASSERT_EQ(actual[i].y, expected[i].y) << i;
    }
}

TEST_F(SceneEditing, AnInstalledPathRedrawsThePreviewAndTellsTheTimeline) {
    m_scene->setScenes({block(0.5, 2.5, 2, "early")});
    int notified = 0;
    QObject context;
    NotificationCenter::defaultCenter().addObserver(NotificationName::viewModelUpdate, &context,
                                                    [&](const Notification&) { ++notified; });
    const auto installed = countEmissions(m_scene.get(), &Scene3D::cameraMoveDataChanged);
    // Redraws the edit itself asked for do not count.
    QObject::connect(m_scene.get(), &Scene3D::cameraMoveDataChanged, [this] { m_redraws = 0; });
    m_scene->updateSceneZoom(0, 3);
    ASSERT_TRUE(waitForCameraPath(installed));
    EXPECT_GE(m_redraws, 1);
    EXPECT_EQ(notified, 1);
}

TEST_F(SceneEditing, RemovingTheLastBlockEmptiesThePathAndTellsTheTimeline) {
    int notified = 0;
    QObject context;
    NotificationCenter::defaultCenter().addObserver(NotificationName::viewModelUpdate, &context,
                                                    [&](const Notification&) { ++notified; });
    const auto installed = countEmissions(m_scene.get(), &Scene3D::cameraMoveDataChanged);
    ASSERT_EQ(m_scene->scenes().size(), 1);
    m_scene->removeScene(0);
    m_scene->scheduleCameraPathUpdate(0);
    ASSERT_TRUE(waitForCameraPath(installed));
    EXPECT_TRUE(m_scene->cameraMoveData().isEmpty());
    EXPECT_EQ(notified, 1);
    m_scene->update(3.5);
    EXPECT_EQ(m_scene->videoPlaneNode()->position, QVector3D(0, 0, 1));
}

TEST_F(SceneEditing, SkippingASegmentRetimesTheCursorAndRecomputesThePath) {
    const double duration = m_scene->timelineDuration();
    const TimelineGroup whole = m_scene->timeline()[0];
    TimelineGroup first = whole, second = whole;
    first.endTime = first.originalEndTime = 2;
    first.id = "first";
    second.startTime = second.originalStartTime = 2;
    second.id = "second";
    ASSERT_TRUE(m_scene->cutTimelineSegment(whole.id, first, second));
    const auto installed = countEmissions(m_scene.get(), &Scene3D::cameraMoveDataChanged);
    m_scene->skipTimelineSegment("first", true);
    EXPECT_NEAR(m_scene->timelineDuration(), duration - 2, 1e-9);
    EXPECT_EQ(m_scene->rawSampledPoints().size(), qsizetype((duration - 2) * 60));
    // The click at 2.0 s now happens at the start of the edited video.
    EXPECT_EQ(m_scene->mouseEvents().first().timestamp, 0);
    ASSERT_TRUE(waitForCameraPath(installed));
    EXPECT_EQ(m_scene->cameraMoveData().size(), m_scene->rawSampledPoints().size());
}

TEST_F(SceneEditing, TimelineTimeToRecordingTime) {
    TimelineGroup fast;
    fast.endTime = 5;
    fast.originalEndTime = 10;
    fast.speed = 2;
    TimelineGroup skipped;
    skipped.startTime = 5;
    skipped.endTime = 7;
    skipped.originalStartTime = 10;
    skipped.originalEndTime = 12;
    skipped.isSkipped = true;
    TimelineGroup late;
    late.startTime = 8;
    late.endTime = 10;
    late.originalStartTime = 20;
    late.originalEndTime = 22;
    m_scene->setTimeline({fast, skipped, late});
    struct Case {
        double timeline, source;
    };
    const Case cases[] = {{0, 0}, {2.5, 5}, {5, 10}, {6, 11}, {7.5, 7.5}, {9, 21}, {10, 22}, {12, 12}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(m_scene->sourceTime(c.timeline), c.source) << c.timeline;
    EXPECT_EQ(m_scene->timelineDuration(), 10);
    m_scene->setTimeline({});
    EXPECT_EQ(m_scene->timelineDuration(), 0);
    EXPECT_EQ(m_scene->sourceTime(3), 3);
}

TEST_F(SceneEditing, LayoutsSwitchTheCamera) {
    const UserCameraConfigPtr base = m_scene->currentUserCameraConfig();
    EXPECT_EQ(m_scene->currentUserCameraConfig(), base);
    const auto normal = std::make_shared<UserCameraConfig>(CameraPosition::Position::TopRight, 0.5f, false,
                                                           QStringLiteral("square"), 10, true, true);
    m_scene->addLayoutGroup(1.0, 1.0, LayoutGroupType::Closed);
    m_scene->addLayoutGroup(1.5, 1.0, LayoutGroupType::Normal, normal); // overlaps the closed block
    m_scene->addLayoutGroup(3.0, 1.0, LayoutGroupType::Fullscreen);
    m_scene->addLayoutGroup(4.5, 0.5, LayoutGroupType::Normal, normal);
    m_scene->toggleLayoutGroupDisabled(3, true);

    struct Case {
        double t;
        LayoutGroupType mode;
        bool cameraShown, cardShown;
        CameraPosition::Position position;
    };
    using P = CameraPosition::Position;
    const Case cases[] = {
        {0.5, LayoutGroupType::Base, true, true, P::BottomLeft},
        {1.7, LayoutGroupType::Closed, false, true, P::BottomLeft}, // the earlier block wins
        {2.0, LayoutGroupType::Closed, false, true, P::BottomLeft}, // its end is inside it
        {2.2, LayoutGroupType::Normal, true, true, P::TopRight},
        {3.5, LayoutGroupType::Fullscreen, true, false, P::MiddleCenter},
        {4.7, LayoutGroupType::Base, true, true, P::BottomLeft}, // disabled block skipped
    };
    for (const Case& c : cases) {
        m_scene->update(c.t);
        EXPECT_EQ(m_scene->cameraLayoutMode(), c.mode) << c.t;
        EXPECT_EQ(m_scene->showCameraVideo(), c.cameraShown) << c.t;
        EXPECT_EQ(!m_scene->cameraVideoPlaneNode()->hidden, c.cameraShown) << c.t;
        EXPECT_EQ(!m_scene->videoPlaneNode()->hidden, c.cardShown) << c.t;
        EXPECT_EQ(m_scene->cameraPosition(), c.position) << c.t;
    }

    // Fullscreen with a 4:3 camera on 16:9: one frame high, 4/3 wide, centred.
    m_scene->update(3.5);
    const SceneNode& camera = *m_scene->cameraVideoPlaneNode();
    EXPECT_NEAR(camera.geometry->height * camera.scale.y(), 1.0, 1e-5);
    EXPECT_NEAR(camera.geometry->width * camera.scale.x(), 4.0 / 3, 1e-5);
    EXPECT_EQ(camera.position, QVector3D(0, 0, 5));
    EXPECT_EQ(camera.material->mask.kind, ShapeMask::Kind::RoundedRect);
    EXPECT_EQ(camera.material->mask.cornerRadius, 0);
}

TEST_F(SceneEditing, LayoutsWriteSettingsOnlyWhenTheyDiffer) {
    const UserCameraConfigPtr base = m_scene->currentUserCameraConfig();
    m_scene->update(0.5);
    const auto ratio = countEmissions(m_scene.get(), &Scene3D::cameraHeightRatioChanged);
    const auto position = countEmissions(m_scene.get(), &Scene3D::cameraPositionChanged);
    base->setHeightRatio(m_scene->cameraHeightRatio() + 0.0005f);
    m_scene->update(0.6);
    EXPECT_EQ(*ratio, 0);
    base->setHeightRatio(m_scene->cameraHeightRatio() + 0.002f);
    m_scene->update(0.7);
    EXPECT_EQ(*ratio, 1);
    EXPECT_EQ(*position, 1); // all seven settings are written
    EXPECT_EQ(m_scene->cameraHeightRatio(), base->heightRatio());
}
