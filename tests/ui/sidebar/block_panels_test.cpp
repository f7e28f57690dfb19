#include "sidebar_fixture.h"

#include "project/localization_tables.h"
#include "ui/common/switch_button.h"
#include "ui/sidebar/camera_position_grid.h"
#include "ui/sidebar/camera_shape_picker.h"
#include "ui/sidebar/focus_point_canvas.h"
#include "ui/sidebar/layout_camera_settings.h"
#include "ui/sidebar/layout_config_panel.h"
#include "ui/sidebar/pill_button.h"
#include "ui/sidebar/sidebar_slider_row.h"
#include "ui/sidebar/sidebar_switch_row.h"
#include "ui/sidebar/symbol_button.h"
#include "ui/sidebar/zoom_config_panel.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

class ZoomPanelTest : public SidebarTest {
public:
    void SetUp() override {
        SidebarTest::SetUp();
        scene->setScenes({zoomBlock(0.5, 2.5, 2.0f, QStringLiteral("A")), zoomBlock(3.0, 4.0, 1.0f, QStringLiteral("B"))});
        viewModel->setSelectedZoomGroupId(QStringLiteral("A"));
        host.resize(320, 700);
        host.show();
    }
    ZoomConfigPanel* panel(qsizetype index = 0) {
        auto* made = new ZoomConfigPanel(*viewModel, index, &host);
        made->resize(320, 700);
        made->show();
        return made;
    }
    TimelineZoomGroup block(qsizetype index = 0) const { return scene->scenes()[index]; }
};

class LayoutPanelTest : public SidebarTest {
public:
    void SetUp() override {
        SidebarTest::SetUp();
        LayoutGroup normal = layoutBlock(0.5, 2.5, LayoutGroupType::Normal, QStringLiteral("L0"));
        normal.cameraConfig = std::make_shared<UserCameraConfig>(CameraPosition::Position::BottomRight, 0.3f, false,
                                                                 QStringLiteral("vertical"), 20.0, false, true);
        LayoutGroup closed = layoutBlock(3.0, 4.0, LayoutGroupType::Closed, QStringLiteral("L1"));
        closed.cameraConfig = normal.cameraConfig->copy();
        scene->setLayoutGroups({normal, closed});
        host.resize(320, 900);
        host.show();
    }
    LayoutConfigPanel* panel(qsizetype index = 0) {
        auto* made = new LayoutConfigPanel(*viewModel, index, &host);
        made->resize(320, 900);
        made->show();
        return made;
    }
    LayoutGroup group(qsizetype index = 0) const { return scene->layoutGroups()[index]; }
};

} // namespace

TEST_F(ZoomPanelTest, ModesRecordAndShowTheCanvas) {
    ZoomConfigPanel* zoom = panel();
    EXPECT_TRUE(zoom->autoButton()->isSelected());
    EXPECT_FALSE(zoom->canvas()->isVisible());
    click(*zoom->autoButton());
    QCoreApplication::processEvents();
    EXPECT_EQ(steps(), 0) << "the mode in force records nothing";

    // The change follows one turn of the event loop after the click.
    click(*zoom->manualButton());
    EXPECT_EQ(steps(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(lastDescription(), QStringLiteral("Set scene at index 0 to manual zoom mode"));
    EXPECT_TRUE(block().isManual);
    EXPECT_TRUE(zoom->manualButton()->isSelected());
    EXPECT_TRUE(zoom->canvas()->isVisible());
    history.undo();
    EXPECT_FALSE(block().isManual);
    EXPECT_FALSE(zoom->canvas()->isVisible());
}

TEST_F(ZoomPanelTest, PresetsAndTheSliderRecordChangesBeyondATolerance) {
    ZoomConfigPanel* zoom = panel();
    EXPECT_EQ(zoom->zoomLabel()->text(), QStringLiteral("zoom: 2.0x"));
    click(*zoom->presetButtons()[2]); // 2x
    EXPECT_EQ(steps(), 0);
    click(*zoom->presetButtons()[3]); // 3x
    EXPECT_EQ(lastDescription(), QStringLiteral("Update scene at index 0 zoom from 2.0 to 3.0"));
    EXPECT_EQ(zoom->zoomLabel()->text(), QStringLiteral("zoom: 3.0x"));
    history.undo();

    SidebarSliderRow* slider = zoom->zoomSlider();
    QSlider* handle = slider->slider();
    handle->setSliderDown(true);
    handle->setValue(slider->positionOf(2.8));
    EXPECT_FLOAT_EQ(block().zoom, 2.8f) << "the block follows the drag";
    EXPECT_EQ(steps(), 0);
    handle->setSliderDown(false);
    EXPECT_EQ(lastDescription(), QStringLiteral("Update scene at index 0 zoom from 2.0 to 2.8"));
    history.undo();
    EXPECT_EQ(block().zoom, 2.0f);
    EXPECT_EQ(handle->value(), slider->positionOf(2.0));

    // A drag that ends within 0.001 of its start records nothing.
    scene->updateSceneZoom(0, 1.0f);
    handle->setSliderDown(true);
    handle->setValue(3);  // 1.0009
    handle->setSliderDown(false);
    EXPECT_EQ(steps(), 0);
    EXPECT_GT(block().zoom, 1.0f);

    // The slider's ends are the zoom's bounds; a key press is one step at once.
    EXPECT_EQ(slider->valueAt(0), 1.0);
    EXPECT_EQ(slider->valueAt(SidebarSliderRow::steps), 4.0);
    handle->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(steps(), 1);
}

// The zoom text, the presets and the slider stand in the column of "Back", under the panel's
// own margins and no others.
TEST_F(ZoomPanelTest, TheSettingsStandInTheColumnOfBack) {
    ZoomConfigPanel* zoom = panel();
    QCoreApplication::processEvents();
    const auto leftOf = [&](const QWidget* widget) { return widget->mapTo(zoom, QPoint(0, 0)).x(); };
    const int column = leftOf(zoom->backButton());
    EXPECT_EQ(leftOf(zoom->zoomLabel()), column);
    EXPECT_EQ(leftOf(zoom->presetButtons().front()), column);
    EXPECT_EQ(leftOf(zoom->zoomSlider()), column);
    // Across the panel's whole width, as wide as its layout leaves.
    const QRect inside = zoom->rect().marginsRemoved(zoom->layout()->contentsMargins());
    EXPECT_EQ(inside.left(), column);
    const QPushButton* last = zoom->presetButtons().back();
    EXPECT_EQ(last->mapTo(zoom, QPoint(last->width(), 0)).x(), inside.right() + 1);
    // The mode buttons follow the 8 below "Back" at the panel's spacing, with no margin above them.
    const int backBottom = zoom->backButton()->mapTo(zoom, QPoint(0, zoom->backButton()->height())).y();
    const int modesTop = zoom->autoButton()->mapTo(zoom, QPoint(0, 0)).y();
    EXPECT_EQ(modesTop - backBottom, 8 + zoom->layout()->spacing());
}

TEST_F(ZoomPanelTest, AnIndexThatNamesNoBlockLeavesOnlyBack) {
    ZoomConfigPanel* zoom = panel(5);
    EXPECT_TRUE(zoom->invalidNote()->isVisible());
    EXPECT_EQ(zoom->invalidNote()->text(), QStringLiteral("Invalid scene index"));
    EXPECT_EQ(zoom->currentZoom(), 2.0f);
    zoom->applyPreset(3.0f);
    zoom->setManual(true);
    EXPECT_EQ(steps(), 0);
    click(*zoom->backButton());
    EXPECT_TRUE(viewModel->selectedZoomGroupId().isEmpty());
    EXPECT_EQ(steps(), 0) << "back records nothing";
}

TEST_F(ZoomPanelTest, DraggingTheFocusPointIsOneStepThatUndoesToNoPoint) {
    scene->updateSceneIsManual(0, true);
    scene->videoConfig()->inputWidth = 1920;
    scene->videoConfig()->inputHeight = 1080;
    ZoomConfigPanel* zoom = panel();
    FocusPointCanvas* canvas = zoom->canvas();
    ASSERT_TRUE(canvas->isVisible());
    EXPECT_EQ(canvas->readoutText(), QStringLiteral("X: 960\nY: 540"));

    const QRectF rect = canvas->canvasRect();
    const QPoint middle = rect.center().toPoint();
    QTest::mousePress(canvas, Qt::LeftButton, {}, middle);
    QTest::mouseMove(canvas, middle + QPoint(4, 4));
    EXPECT_FALSE(block().scalePoint) << "a movement under 10 points starts no drag";
    QTest::mouseMove(canvas, rect.topLeft().toPoint() - QPoint(30, 30));
    ASSERT_TRUE(block().scalePoint) << "the block follows the drag";
    EXPECT_EQ(*block().scalePoint, QPointF(0, 0)) << "beyond the edge the point is pinned to it";
    EXPECT_EQ(canvas->readoutText(), QStringLiteral("X: 0\nY: 0"));
    EXPECT_EQ(steps(), 0);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, rect.topLeft().toPoint() - QPoint(30, 30));
    ASSERT_EQ(steps(), 1);
    EXPECT_EQ(lastDescription(), QStringLiteral("更新场景 0 的缩放中心点"));

    history.undo();
    EXPECT_FALSE(block().scalePoint) << "the block had no point of its own before";
    EXPECT_EQ(canvas->currentPoint(), QPointF(0.5, 0.5));
    history.redo();
    EXPECT_EQ(*block().scalePoint, QPointF(0, 0));

    // An arrow key moves the point a hundredth of the picture: one step, in video pixels.
    canvas->setFocus();
    QTest::keyClick(canvas, Qt::Key_Right);
    EXPECT_EQ(steps(), 2);
    EXPECT_DOUBLE_EQ(block().scalePoint->x(), 19.2);
    EXPECT_EQ(canvas->readoutText(), QStringLiteral("X: 19\nY: 0"));
}

TEST_F(ZoomPanelTest, AStoredPointInVideoPixelsIsDrawnWhereItLies) {
    scene->videoConfig()->inputWidth = 1920;
    scene->videoConfig()->inputHeight = 1080;
    scene->updateSceneIsManual(0, true);
    scene->updateSceneCenter(0, QPointF(1440, 270));
    ZoomConfigPanel* zoom = panel();
    FocusPointCanvas* canvas = zoom->canvas();
    EXPECT_EQ(canvas->currentPoint(), QPointF(0.75, 0.25));
    EXPECT_EQ(canvas->readoutText(), QStringLiteral("X: 1440\nY: 270"));
    // The dot is drawn there: blue at three quarters across, a quarter down.
    const QRectF rect = canvas->canvasRect();
    const QImage drawn = canvas->grab().toImage();
    const QColor dot = drawn.pixelColor((rect.topLeft() + QPointF(0.75 * rect.width(), 0.25 * rect.height()) +
                                         QPointF(3, 3)).toPoint() * drawn.devicePixelRatio());
    EXPECT_GT(dot.blue(), 200) << dot.name().toStdString();
    EXPECT_LT(dot.red(), 60) << dot.name().toStdString();
}

TEST_F(ZoomPanelTest, AVideoWithoutASizeReadsAsFullHd) {
    scene->updateSceneIsManual(0, true);
    scene->videoConfig()->inputWidth = 0;
    ZoomConfigPanel* zoom = panel();
    EXPECT_EQ(zoom->canvas()->readoutText(), QStringLiteral("X: 960\nY: 540"));
    EXPECT_GT(zoom->canvas()->canvasRect().width(), 0);
    EXPECT_LE(zoom->canvas()->height(), 200);
}

TEST_F(LayoutPanelTest, TabsChangeTheModeAndPage) {
    LayoutConfigPanel* layout = panel();
    EXPECT_TRUE(layout->tabButton(LayoutGroupType::Normal)->isSelected());
    EXPECT_TRUE(layout->cameraSettings()->isVisible());
    EXPECT_FALSE(layout->enabledRow()->isVisible());

    // The tab in force records an empty step.
    click(*layout->tabButton(LayoutGroupType::Normal));
    EXPECT_EQ(lastDescription(), QStringLiteral("Update layout type at index 0 from normal to normal"));
    click(*layout->tabButton(LayoutGroupType::Closed));
    EXPECT_EQ(group().layoutType, LayoutGroupType::Closed);
    EXPECT_FALSE(layout->cameraSettings()->isVisible());
    EXPECT_TRUE(layout->enabledRow()->isVisible());
    history.undo();
    EXPECT_TRUE(layout->cameraSettings()->isVisible());

    // The base mode shows the default tab; choosing it records base → normal.
    scene->updateLayoutType(0, LayoutGroupType::Base);
    EXPECT_EQ(layout->selectedTab(), LayoutGroupType::Normal);
    click(*layout->tabButton(LayoutGroupType::Normal));
    EXPECT_EQ(lastDescription(), QStringLiteral("Update layout type at index 0 from base to normal"));
}

TEST_F(LayoutPanelTest, TheSwitchStandsForTheEnabledBlock) {
    LayoutConfigPanel* layout = panel(1);
    SwitchButton* enabled = layout->enabledRow()->switchButton();
    EXPECT_TRUE(enabled->isChecked());
    click(*enabled);
    EXPECT_TRUE(group(1).isDisabled);
    EXPECT_FALSE(enabled->isChecked());
    history.undo();
    EXPECT_TRUE(enabled->isChecked());
    EXPECT_FALSE(group(1).isDisabled);
}

// The switch reads on for an enabled block: its English label names that state. The Chinese
// labels ask "disabled?" as they always have.
TEST_F(LayoutPanelTest, TheSwitchIsLabelledForTheStateItShows) {
    const struct {
        const char* table;
        const char* label;
    } cases[] = {{"en", "Enabled"}, {"zh-Hans", "是否禁用"}, {"zh-Hant", "是否停用"}};
    LocalizationTables texts;
    QCoreApplication::installTranslator(&texts);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        texts.setTableName(QString::fromLatin1(c.table));
        LayoutConfigPanel* layout = panel(1);
        EXPECT_TRUE(layout->enabledRow()->switchButton()->isChecked());
        EXPECT_EQ(layout->enabledRow()->switchButton()->accessibleName(), QString::fromUtf8(c.label));
        delete layout;
    }
    QCoreApplication::removeTranslator(&texts);
}

// Every read of the block's camera settings says on standard output where they come from, and
// the follow switch what it shows.
TEST_F(LayoutPanelTest, CameraSettingsTellWhereTheyAreRead) {
    const QString description = QStringLiteral(
        "UserCameraConfig(position: bottomRight, heightRatio: 0.3, sizeResponsiveToZoom: false, shape: vertical, "
        "cornerRadius: 20, isMirroredHorizontally: false, showCameraVideo: true)");
    EXPECT_EQ(group(0).cameraConfig->description(), description);

    testing::internal::CaptureStdout();
    LayoutCameraSettings valid(*viewModel, 0);
    QStringList lines = QString::fromStdString(testing::internal::GetCapturedStdout()).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains(QStringLiteral("Loading config from layoutGroups[selectedIndex].cameraConfig ") + description));
    EXPECT_TRUE(lines.contains(QStringLiteral("followVideoZoomBinding: false ") + description));
    EXPECT_FALSE(lines.contains(QStringLiteral("No config0, load from default")));

    testing::internal::CaptureStdout();
    LayoutCameraSettings invalid(*viewModel, 2);
    lines = QString::fromStdString(testing::internal::GetCapturedStdout()).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains(QStringLiteral("No config0, load from default")));
    EXPECT_TRUE(lines.contains(QStringLiteral("followVideoZoomBinding: false ") + description));
    EXPECT_TRUE(lines.filter(QStringLiteral("Loading config")).isEmpty());
    for (const QString& line : lines)
        EXPECT_TRUE(line.startsWith(QStringLiteral("No config0")) || line.startsWith(QStringLiteral("followVideoZoomBinding: ")))
            << line.toStdString();

    // A switch read after a change shows the new state.
    click(*valid.followZoomRow()->switchButton());
    testing::internal::CaptureStdout();
    valid.refresh();
    lines = QString::fromStdString(testing::internal::GetCapturedStdout()).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.filter(QStringLiteral("followVideoZoomBinding: true UserCameraConfig(")).size(), 1);
}

TEST_F(LayoutPanelTest, CameraChangesStoreChangedCopiesAsOneStep) {
    LayoutConfigPanel* layout = panel();
    LayoutCameraSettings* camera = layout->cameraSettings();
    const UserCameraConfigPtr original = group(0).cameraConfig;
    const UserCameraConfigPtr saved = scene->currentUserCameraConfig();
    const float savedRatio = saved->heightRatio();

    SidebarSliderRow* size = camera->sizeRow();
    EXPECT_EQ(size->valueText(), QStringLiteral("30%"));
    QSlider* handle = size->slider();
    handle->setSliderDown(true);
    handle->setValue(size->positionOf(1.0));
    EXPECT_EQ(group(0).cameraConfig->heightRatio(), 1.0f) << "the preview follows the drag";
    handle->setSliderDown(false);
    ASSERT_EQ(steps(), 1);
    EXPECT_NE(group(0).cameraConfig, original) << "a copy is stored, the object is not changed";
    EXPECT_EQ(original->heightRatio(), 0.3f);
    EXPECT_EQ(group(1).cameraConfig->heightRatio(), 0.3f);
    EXPECT_EQ(saved->heightRatio(), savedRatio);
    history.undo();
    EXPECT_EQ(group(0).cameraConfig->heightRatio(), 0.3f);
    EXPECT_EQ(size->valueText(), QStringLiteral("30%"));

    // Within 0.001 of the default a reset records nothing; further away it does.
    scene->updateLayoutCameraConfig(0, [&] {
        auto c = original->copy();
        c->setHeightRatio(0.3005f);
        return c;
    }());
    click(*size->resetButton());
    EXPECT_EQ(steps(), 0);

    // Shape: the highlighted one records nothing, another one a step; an unknown name reads
    // as vertical.
    click(*camera->shapePicker()->button(CameraShape::Vertical));
    EXPECT_EQ(steps(), 0);
    click(*camera->shapePicker()->button(CameraShape::Circle));
    EXPECT_EQ(group(0).cameraConfig->shape(), QStringLiteral("circle"));
    history.undo();
    auto odd = original->copy();
    odd->setShape(QStringLiteral("hexagon"));
    scene->updateLayoutCameraConfig(0, odd);
    layout->cameraSettings()->refresh();
    EXPECT_TRUE(camera->shapePicker()->button(CameraShape::Vertical)->isSelected());
    click(*camera->shapePicker()->button(CameraShape::Vertical));
    EXPECT_EQ(group(0).cameraConfig->shape(), QStringLiteral("hexagon"));

    click(*camera->followZoomRow()->switchButton());
    EXPECT_TRUE(group(0).cameraConfig->sizeResponsiveToZoom());
    click(*camera->mirrorRow()->switchButton());
    EXPECT_TRUE(group(0).cameraConfig->isMirroredHorizontally());
    emit camera->positionGrid()->positionClicked(CameraPosition::Position::TopLeft);
    EXPECT_EQ(group(0).cameraConfig->position(), CameraPosition::Position::TopLeft);
    EXPECT_EQ(odd->position(), CameraPosition::Position::BottomRight);
}

TEST_F(LayoutPanelTest, AnIndexThatNamesNoBlockLeavesOnlyBack) {
    LayoutConfigPanel* layout = panel(2);
    EXPECT_TRUE(layout->invalidNote()->isVisible());
    EXPECT_EQ(layout->invalidNote()->text(), QStringLiteral("Invalid layout index"));
    layout->chooseTab(LayoutGroupType::Closed);
    layout->cameraSettings()->sizeRow()->resetButton()->click();
    EXPECT_EQ(steps(), 0);
    viewModel->setSelectedLayoutGroupId(QStringLiteral("L0"));
    click(*layout->backButton());
    EXPECT_TRUE(viewModel->selectedLayoutGroupId().isEmpty());
    EXPECT_EQ(steps(), 0);
}
