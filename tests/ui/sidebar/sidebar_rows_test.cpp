#include "sidebar_fixture.h"

#include "ui/sidebar/background_panel.h"
#include "ui/sidebar/camera_panel.h"
#include "ui/sidebar/cursor_panel.h"
#include "ui/sidebar/pill_button.h"
#include "ui/sidebar/sidebar_slider_row.h"

#include <QSlider>

#include <functional>

using namespace qv;
using namespace qv::test;

namespace {

using RowOf = std::function<SidebarSliderRow*(SidebarTest&)>;

RowOf backgroundRow(int index) {
    return [index](SidebarTest& t) { return (new BackgroundPanel(*t.viewModel, &t.host))->rows()[index]; };
}
RowOf cursorSize = [](SidebarTest& t) { return (new CursorPanel(*t.viewModel, &t.host))->sizeRow(); };
RowOf cursorRotation = [](SidebarTest& t) { return (new CursorPanel(*t.viewModel, &t.host))->rotationRow(); };
RowOf cameraSize = [](SidebarTest& t) { return (new CameraPanel(*t.viewModel, &t.host))->sizeRow(); };
RowOf cameraCorner = [](SidebarTest& t) { return (new CameraPanel(*t.viewModel, &t.host))->cornerRadiusRow(); };
RowOf cameraShadow(int index) {
    return [index](SidebarTest& t) { return (new CameraPanel(*t.viewModel, &t.host))->shadowRows()[index]; };
}

using Set = std::function<void(Scene3D&, double)>;
using Get = std::function<double(Scene3D&)>;

struct RowCase {
    const char* name;
    RowOf row;
    Set set;
    Get get;
    double start;
    double target;
    const char* dragDescription;
    const char* targetText;
    const char* startText;
    double defaultValue;
    const char* resetDescription;
};

template <class T>
Set setter(void (Scene3D::*set)(T)) {
    return [set](Scene3D& s, double v) { (s.*set)(T(v)); };
}
template <class T>
Get getter(T (Scene3D::*get)() const) {
    return [get](Scene3D& s) { return double((s.*get)()); };
}

const RowCase rowCases[] = {
    {"shadow size", backgroundRow(0), setter(&Scene3D::setShadowSize), getter(&Scene3D::shadowSize), 0.3, 0.7,
     "Change shadow size from 0.3 to 0.7", "70%", "30%", 0.3, "Change shadow size from 0.7 to 0.3"},
    {"shadow opacity", backgroundRow(1), setter(&Scene3D::setShadowOpacity), getter(&Scene3D::shadowOpacity), 0.25,
     0.6, "Change shadow opacity from 0.25 to 0.6", "60%", "25%", 0.5, "Change shadow opacity from 0.6 to 0.5"},
    {"shadow blur", backgroundRow(2), setter(&Scene3D::setShadowBlur), getter(&Scene3D::shadowBlur), 0.4, 0.9,
     "Change shadow blur from 0.4 to 0.9", "90%", "40%", 0.4, "Change shadow blur from 0.9 to 0.4"},
    {"corner radius", backgroundRow(3), setter(&Scene3D::setCornerRadius), getter(&Scene3D::cornerRadius), 12, 40,
     "Change corner radius from 12.0 to 40.0", "40", "12", 0, "Change corner radius from 40.0 to 0.0"},
    {"screen size", backgroundRow(4), setter(&Scene3D::setScale), getter(&Scene3D::scale), 0.8, 0.9,
     "Change screen scale from 0.8 to 0.9", "0.90", "0.80", 1.0, "Change screen scale from 0.9 to 1.0"},
    {"cursor size", cursorSize, setter(&Scene3D::setMouseBaseScale), getter(&Scene3D::mouseBaseScale), 3.0, 8.0,
     "Change cursor scale from 3.0 to 8.0", "8.0", "3.0", 2.0, "Change cursor scale from 8.0 to 2.0"},
    {"rotation", cursorRotation, setter(&Scene3D::setRotationIntensity), getter(&Scene3D::rotationIntensity), 0.0,
     1.5707963267948966, "Change rotation intensity from 0.0 to 1.5707964", "90°", "0°", double(0.39269906f),
     "Change rotation intensity from 1.5707964 to 0.39269906"},
    {"camera shadow opacity", cameraShadow(0), setter(&Scene3D::setCameraShadowOpacity),
     getter(&Scene3D::cameraShadowOpacity), 0.5, 0.8, "Change camera shadow opacity from 0.5 to 0.8", "80%", "50%",
     0.5, "Change camera shadow opacity from 0.8 to 0.5"},
    {"camera shadow blur", cameraShadow(1), setter(&Scene3D::setCameraShadowBlur), getter(&Scene3D::cameraShadowBlur),
     0.1, 0.2, "Change camera shadow blur from 0.1 to 0.2", "20%", "10%", 0.4,
     "Change camera shadow blur from 0.2 to 0.4"},
    {"camera shadow size", cameraShadow(2), setter(&Scene3D::setCameraShadowSize), getter(&Scene3D::cameraShadowSize),
     0.3, 0.0, "Change camera shadow size from 0.3 to 0.0", "0%", "30%", 0.3,
     "Change camera shadow size from 0.0 to 0.3"},
    {"camera size", cameraSize,
     [](Scene3D& s, double v) { s.currentUserCameraConfig()->setHeightRatio(float(v)); },
     [](Scene3D& s) { return double(s.currentUserCameraConfig()->heightRatio()); }, double(0.57f), 1.0,
     "调整摄像头大小从 0.57 到 1.0", "100%", "57%", double(0.3f), "调整摄像头大小从 1.0 到 0.3"},
    {"camera corner radius", cameraCorner,
     [](Scene3D& s, double v) { s.currentUserCameraConfig()->setCornerRadius(v); },
     [](Scene3D& s) { return s.currentUserCameraConfig()->cornerRadius(); }, 20.7, 30, "调整相机圆角从 20.7 到 30.0",
     "30", "20", 20, "调整相机圆角从 30.0 到 20.0"},
};

} // namespace

// Each row: a drag moves the scene live and records one step from its start to its end; undo
// brings value, slider and text back; reset records one step to the default, and nothing when
// the value is the default already; a key press is a step of its own.
TEST_F(SidebarTest, EverySliderRowRecordsOneStepPerGestureAndResets) {
    for (const RowCase& c : rowCases) {
        SCOPED_TRACE(c.name);
        history.clearHistory();
        c.set(*scene, c.start);
        SidebarSliderRow* row = c.row(*this);
        EXPECT_EQ(row->valueText(), QString::fromUtf8(c.startText));

        QSlider* slider = row->slider();
        slider->setSliderDown(true);
        slider->setValue(row->positionOf(c.target));
        EXPECT_NEAR(c.get(*scene), c.target, 1e-6) << "the scene follows the drag";
        EXPECT_EQ(steps(), 0) << "nothing is recorded during the drag";
        slider->setSliderDown(false);
        ASSERT_EQ(steps(), 1);
        EXPECT_EQ(lastDescription(), QString::fromUtf8(c.dragDescription));
        EXPECT_EQ(row->valueText(), QString::fromUtf8(c.targetText));

        history.undo();
        runQueuedWork();
        EXPECT_EQ(c.get(*scene), c.start);
        EXPECT_EQ(row->valueText(), QString::fromUtf8(c.startText));
        EXPECT_EQ(slider->value(), row->positionOf(c.start));
        history.redo();

        click(*row->resetButton());
        ASSERT_EQ(steps(), 2);
        EXPECT_EQ(lastDescription(), QString::fromUtf8(c.resetDescription));
        EXPECT_EQ(c.get(*scene), c.defaultValue);
        click(*row->resetButton());
        EXPECT_EQ(steps(), 2) << "a reset at the default records nothing";

        slider->triggerAction(slider->value() == slider->maximum() ? QAbstractSlider::SliderSingleStepSub
                                                                   : QAbstractSlider::SliderSingleStepAdd);
        EXPECT_EQ(steps(), 3) << "a key press records at once";
        history.undo();
        EXPECT_EQ(c.get(*scene), c.defaultValue) << "and undoes to the value before it";
        qDeleteAll(host.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    }
}

TEST_F(SidebarTest, ADragThatEndsWhereItBeganRecordsOnlyOnTheCameraConfiguration) {
    const struct {
        const char* name;
        RowOf row;
        qsizetype expectedSteps;
    } cases[] = {
        {"shadow size", backgroundRow(0), 0},
        {"cursor size", cursorSize, 0},
        {"camera shadow blur", cameraShadow(1), 0},
        // The camera's own sliders record every drag, an unchanged one as an empty step.
        {"camera size", cameraSize, 1},
        {"camera corner radius", cameraCorner, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        history.clearHistory();
        SidebarSliderRow* row = c.row(*this);
        QSlider* slider = row->slider();
        const int start = slider->value();
        slider->setSliderDown(true);
        slider->setValue(start == 0 ? 10 : 0);
        slider->setValue(start);
        slider->setSliderDown(false);
        EXPECT_EQ(steps(), c.expectedSteps);
        // A release without a press records nothing.
        emit slider->sliderReleased();
        EXPECT_EQ(steps(), c.expectedSteps);
        qDeleteAll(host.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    }
}

TEST_F(SidebarTest, TheCardsDefaultsFollowTheKindOfCapture) {
    const struct {
        StreamType streamType;
        int row;
        double start;
        const char* resetDescription;
    } cases[] = {
        {StreamType::Screen, 3, 12, "Change corner radius from 12.0 to 0.0"},
        {StreamType::Screen, 4, 0.8, "Change screen scale from 0.8 to 1.0"},
        {StreamType::Window, 3, 0, "Change corner radius from 0.0 to 4.0"},
        {StreamType::Window, 4, 1.0, "Change screen scale from 1.0 to 0.8"},
        {StreamType::Area, 3, 0, "Change corner radius from 0.0 to 4.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resetDescription);
        useProject({c.streamType, false});
        history.clearHistory();
        if (c.row == 3)
            scene->setCornerRadius(c.start);
        else
            scene->setScale(c.start);
        SidebarSliderRow* row = backgroundRow(c.row)(*this);
        click(*row->resetButton());
        EXPECT_EQ(lastDescription(), QString::fromUtf8(c.resetDescription));
        qDeleteAll(host.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    }
}

TEST_F(SidebarTest, ASliderPositionNeverRequantisesTheStoredValue) {
    scene->setShadowSize(0.30001);
    SidebarSliderRow* row = backgroundRow(0)(*this);
    // The handle sits on the nearest step, the value stays: reset still sees 0.30001.
    EXPECT_EQ(row->slider()->value(), 3000);
    EXPECT_EQ(scene->shadowSize(), 0.30001);
    click(*row->resetButton());
    EXPECT_EQ(lastDescription(), QStringLiteral("Change shadow size from 0.30001 to 0.3"));
}
