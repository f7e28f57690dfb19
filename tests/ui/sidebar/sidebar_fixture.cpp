#include "sidebar_fixture.h"

#include "ui/sidebar/sidebar_slider_row.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QSlider>

namespace qv::test {

void SidebarTest::TearDown() {
    qDeleteAll(host.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    // Pages replaced during the test go before the model they point at.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EditingTest::TearDown();
}

void SidebarTest::useProject(const SceneFixtureOptions& options) {
    projectDirectory = makeFixtureProject(folder.path(), options);
    scene = Scene3D::forNewRecording(projectDirectory, nullptr, fixtureEnvironment());
    ASSERT_TRUE(scene);
    viewModel->setScene(scene);
}

QString SidebarTest::lastDescription() const {
    return history.undoStack().isEmpty() ? QString() : history.undoStack().last()->description();
}

void SidebarTest::drag(SidebarSliderRow& row, double value) {
    QSlider* slider = row.slider();
    slider->setSliderDown(true);
    slider->setValue(row.positionOf(value));
    slider->setSliderDown(false);
}

void SidebarTest::click(QAbstractButton& button) {
    button.click();
}

} // namespace qv::test
