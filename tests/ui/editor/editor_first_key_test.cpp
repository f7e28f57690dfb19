// The first key typed into an editor that has just opened, with real pointer and key input on a
// display without a window manager: the editor is raised and activated as the application does
// it while the window that had the keyboard (the recording's control bar) goes away, and the
// user clicks a segment and presses C as soon as the timeline shows it.
#include "editing/timeline_view_model.h"
#include "project/app_language.h"
#include "scene/scene3d.h"
#include "ui/editor/editor_window.h"
#include "ui/timeline/timeline_view.h"

#include "export/export_fixture.h"
#include "support/screenshots.h"
#include "support/test_support.h"
#include "support/xtest_input.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace qv {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;

constexpr unsigned cKey = 54; // X11 key code of C's place

// A point of the first video segment on screen at a share of its width, once the timeline lays
// one out, and the time there.
struct SegmentPoint {
    QPoint global;
    double time = 0;
};
std::optional<SegmentPoint> segmentPoint(EditorWindow& window, double share) {
    auto* view = window.findChild<TimelineView*>();
    if (!view || !view->isVisible())
        return std::nullopt;
    for (const TimelineLayout::Block& block : view->layout().blocks)
        if (block.track == TrackType::Video && block.rect.width() > 20)
            return SegmentPoint{
                view->viewport()->mapToGlobal(
                    view->viewportPoint({block.rect.left() + share * block.rect.width(), block.rect.center().y()}).toPoint()),
                block.startTime + share * (block.endTime - block.startTime)};
    return std::nullopt;
}

TEST(EditorFirstKeyTest, TheFirstKeyAfterTheEditorOpensCutsTheClickedSegment) {
    LanguageManager::shared().setSelectedLanguage(AppLanguage::English);
    const QString work = QDir(test::testHome()).filePath(QStringLiteral("first-key"));
    QDir().mkpath(work);
    const QString project = test::makeExportFixtureProject(work);
    test::XTestInput input;
    ASSERT_TRUE(input.isOpen());

    constexpr int rounds = 20;
    int missed = 0;
    for (int round = 0; round < rounds; ++round) {
        // The pointer comes from elsewhere, as from the recorded area, and lands on a new place of
        // the segment each round: a click where Qt last saw the pointer, with no move to it, leaves
        // the timeline's hover playhead where it was, and C then cuts at the old place.
        input.moveTo({1, 1});
        // The window that has the keyboard before the editor opens.
        QWidget bar;
        bar.setWindowTitle(QStringLiteral("Recording Control"));
        bar.resize(120, 300);
        bar.show();
        bar.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&bar));

        QPointer<EditorWindow> editor = new EditorWindow(project, project, QString());
        editor->show();
        editor->raise();
        editor->activateWindow();
        bar.close();
        std::optional<SegmentPoint> segment;
        ASSERT_TRUE(waitUntil(
            [&] {
                return editor->loadState() == EditorWindow::LoadState::loaded &&
                       (segment = segmentPoint(*editor, 0.2 + 0.03 * round)).has_value();
            },
            60s));
        const auto scene = editor->scene();
        ASSERT_EQ(scene->timeline().size(), 1);

        // At once, as a user who sees the segment.
        input.click(segment->global);
        input.pressKeyCodes({cKey});
        if (!waitUntil([&] { return scene->timeline().size() == 2; })) {
            ++missed;
            ADD_FAILURE() << "round " << round << ": the key was not taken; active: " << editor->isActiveWindow()
                          << ", selected: " << editor->timelineViewModel().selectedVideoGroupId().toStdString()
                          << ", playhead: " << editor->timelineViewModel().currentTime();
            test::saveScreenshot(*editor, QStringLiteral("editor_first_key_missed"));
        } else {
            // Under the pointer, to the pixel.
            EXPECT_NEAR(scene->timeline().first().endTime, segment->time, 0.02) << "round " << round;
        }
        editor->markForceClosed();
        editor->close();
        delete editor;
        QApplication::processEvents();
    }
    EXPECT_EQ(missed, 0) << "of " << rounds;
}

} // namespace
} // namespace qv
