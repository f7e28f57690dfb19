#pragma once

#include "editing/edit_history_manager.h"
#include "editing/timeline_view_model.h"
#include "scene/scene3d.h"
#include "scene/scene_fixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

// Readable QStrings in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace qv::test {

// An editor's parts on a recorded fixture project (6 s screen video with camera, events and
// cursors): the scene, its timeline view model and the window's edit history, wired as the
// editor window wires them. Counts the view model's change signals.
class EditingTest : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // Runs the work queued on the main thread (deferred refreshes).
    static void runQueuedWork();

    QTemporaryDir folder;
    QString projectDirectory;
    std::shared_ptr<Scene3D> scene;
    EditHistoryManager history;
    std::unique_ptr<TimelineViewModel> viewModel;
    int modelChanges = 0;
};

// Follows a run of edits, undos and redos through a history that starts empty, against the
// states it went through (`shown`: what the editor shows). An undo must show the state before
// the step it takes back, a redo the state after it; a new step drops what could be redone.
class RetracedRun {
public:
    RetracedRun(EditHistoryManager& history, std::function<QString()> shown);

    // After a step was tried: records the state it made, or checks that a refused step (one
    // that recorded no command) changed nothing.
    ::testing::AssertionResult stepped();
    // Undoes or redoes when there is something to, and checks the state.
    ::testing::AssertionResult undo();
    ::testing::AssertionResult redo();

private:
    ::testing::AssertionResult shows(const char* after) const;

    EditHistoryManager& m_history;
    std::function<QString()> m_shown;
    QStringList m_states;
    qsizetype m_position = 0; // m_states[m_position] is shown now
};

// Records building blocks.
TimelineZoomGroup zoomBlock(double start, double end, float zoom, const QString& id);
TimelineGroup segment(double start, double end, double originalStart, double originalEnd, const QString& id,
                      float speed = 1);
LayoutGroup layoutBlock(double start, double end, LayoutGroupType type, const QString& id);

// Compact texts of lists, for comparing whole lists in tables.
// Zoom: "[0.5,1.5]x1.5" with " D" (disabled), " M" (manual), " @(x,y)" (focus point).
QString blocksText(const QList<TimelineZoomGroup>& blocks);
// Segments: "[0.0,2.0]<[0.0,2.0]x1.0" with the volumes " mic 0.5 sys 1.0" when not 1.
QString segmentsText(const QList<TimelineGroup>& segments);
// Layouts: "[0.5,1.5]normal" with " D" when disabled.
QString layoutsText(const QList<LayoutGroup>& groups);
QStringList idsOf(const QList<TimelineZoomGroup>& blocks);
QStringList idsOf(const QList<TimelineGroup>& segments);
QStringList idsOf(const QList<LayoutGroup>& groups);

} // namespace qv::test
