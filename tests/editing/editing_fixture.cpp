#include "editing_fixture.h"

#include "base/decimal_text.h"
#include "support/test_support.h"

#include <QCoreApplication>

namespace qv::test {

void EditingTest::SetUp() {
    projectDirectory = makeFixtureProject(folder.path());
    scene = Scene3D::forNewRecording(projectDirectory, nullptr, fixtureEnvironment());
    ASSERT_TRUE(scene);
    viewModel = std::make_unique<TimelineViewModel>(scene->timelineDuration(), scene, QStringLiteral("project-id"),
                                                    projectDirectory, std::nullopt);
    viewModel->setEditHistoryManager(&history);
    QObject::connect(viewModel.get(), &TimelineViewModel::changed, [this] { ++modelChanges; });
}

void EditingTest::TearDown() {
    viewModel.reset();
    runQueuedWork();
}

void EditingTest::runQueuedWork() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

RetracedRun::RetracedRun(EditHistoryManager& history, std::function<QString()> shown)
    : m_history(history), m_shown(std::move(shown)), m_states{m_shown()} {}

::testing::AssertionResult RetracedRun::stepped() {
    const qsizetype recorded = m_history.undoStack().size();
    if (recorded == m_position)
        return shows("a refused step");
    if (recorded != m_position + 1)
        return ::testing::AssertionFailure() << "a step recorded " << recorded - m_position << " commands";
    m_states.resize(m_position + 1);
    m_states.append(m_shown());
    ++m_position;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult RetracedRun::undo() {
    if (!m_history.canUndo())
        return ::testing::AssertionSuccess();
    m_history.undo();
    --m_position;
    return shows("an undo");
}

::testing::AssertionResult RetracedRun::redo() {
    if (!m_history.canRedo())
        return ::testing::AssertionSuccess();
    m_history.redo();
    ++m_position;
    return shows("a redo");
}

::testing::AssertionResult RetracedRun::shows(const char* after) const {
    const QString shown = m_shown();
    if (shown == m_states[m_position])
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "after " << after << " at state " << m_position << " the editor shows\n  "
                                         << shown.toStdString() << "\ninstead of\n  "
                                         << m_states[m_position].toStdString();
}

TimelineZoomGroup zoomBlock(double start, double end, float zoom, const QString& id) {
    TimelineZoomGroup block;
    block.startTime = start;
    block.endTime = end;
    block.zoom = zoom;
    block.id = id;
    return block;
}

TimelineGroup segment(double start, double end, double originalStart, double originalEnd, const QString& id,
                      float speed) {
    TimelineGroup group;
    group.startTime = start;
    group.endTime = end;
    group.originalStartTime = originalStart;
    group.originalEndTime = originalEnd;
    group.id = id;
    group.speed = speed;
    return group;
}

LayoutGroup layoutBlock(double start, double end, LayoutGroupType type, const QString& id) {
    LayoutGroup group;
    group.startTime = start;
    group.endTime = end;
    group.layoutType = type;
    group.id = id;
    return group;
}

namespace {

QString span(double start, double end) {
    return QStringLiteral("[%1,%2]").arg(decimalText(start), decimalText(end));
}

} // namespace

QString blocksText(const QList<TimelineZoomGroup>& blocks) {
    QStringList parts;
    for (const TimelineZoomGroup& block : blocks) {
        QString text = span(block.startTime, block.endTime) + QStringLiteral("x") + decimalText(block.zoom);
        if (block.isDisabled)
            text += QStringLiteral(" D");
        if (block.isManual)
            text += QStringLiteral(" M");
        if (block.scalePoint)
            text += QStringLiteral(" @(%1,%2)").arg(decimalText(block.scalePoint->x()), decimalText(block.scalePoint->y()));
        parts.append(text);
    }
    return parts.join(QStringLiteral(" | "));
}

QString segmentsText(const QList<TimelineGroup>& segments) {
    QStringList parts;
    for (const TimelineGroup& group : segments) {
        QString text = span(group.startTime, group.endTime) + QStringLiteral("<") +
                       span(group.originalStartTime, group.originalEndTime) + QStringLiteral("x") +
                       decimalText(group.speed);
        if (group.microphoneVolume != 1 || group.systemVolume != 1)
            text += QStringLiteral(" mic %1 sys %2").arg(decimalText(group.microphoneVolume), decimalText(group.systemVolume));
        parts.append(text);
    }
    return parts.join(QStringLiteral(" | "));
}

QString layoutsText(const QList<LayoutGroup>& groups) {
    QStringList parts;
    for (const LayoutGroup& group : groups)
        parts.append(span(group.startTime, group.endTime) + layoutGroupTypeNames.text(group.layoutType) +
                     (group.isDisabled ? QStringLiteral(" D") : QString()));
    return parts.join(QStringLiteral(" | "));
}

template <class Group>
QStringList ids(const QList<Group>& groups) {
    QStringList result;
    for (const Group& group : groups)
        result.append(group.id);
    return result;
}

QStringList idsOf(const QList<TimelineZoomGroup>& blocks) { return ids(blocks); }
QStringList idsOf(const QList<TimelineGroup>& segments) { return ids(segments); }
QStringList idsOf(const QList<LayoutGroup>& groups) { return ids(groups); }

} // namespace qv::test
