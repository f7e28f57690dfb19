#include "editing/zoom_commands.h"
#include "editing_fixture.h"
#include "support/test_support.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

using namespace qv;
using namespace qv::test;

namespace {

class ZoomCommands : public EditingTest {
public:
    void SetUp() override {
        EditingTest::SetUp();
        TimelineZoomGroup b = zoomBlock(2.0, 3.5, 2.0f, QStringLiteral("B"));
        b.isDisabled = true;
        b.isManual = true;
        b.scalePoint = QPointF(0.25, 0.75);
        scene->setScenes({zoomBlock(0.5, 1.5, 1.5f, QStringLiteral("A")), b, zoomBlock(4.0, 5.5, 3.0f, QStringLiteral("C"))});
    }

    TimelineZoomGroup block(qsizetype index) const { return scene->scenes()[index]; }

    // What the zoom track shows: the blocks' ranges and settings, and their ids.
    QString shownBlocks() const {
        return blocksText(scene->scenes()) + QStringLiteral(" ids ") + idsOf(scene->scenes()).join(u',');
    }

    void addScene(double startTime, double length) {
        history.execute(std::make_shared<AddSceneCommand>(scene.get(), viewModel.get(), startTime, length, 2.5f));
    }
    // A block's move or resize, as the end of the drag records it.
    void moveScene(qsizetype index, double startTime, double endTime) {
        viewModel->updateSceneEnd(index, block(index).startTime, block(index).endTime, startTime, endTime);
    }
};

const QString initialBlocks = QStringLiteral("[0.5,1.5]x1.5 | [2.0,3.5]x2.0 D M @(0.25,0.75) | [4.0,5.5]x3.0");

} // namespace

// Each command runs on the blocks A [0.5, 1.5] ×1.5, B [2, 3.5] ×2 (disabled, manual, focus
// point) and C [4, 5.5] ×3: execute gives the listed blocks, undo the initial ones with their
// ids, redo the listed ones again.
TEST_F(ZoomCommands, ExecuteUndoAndRedo) {
    using Make = std::function<EditCommandPtr(ZoomCommands&)>;
    const struct {
        Make make;
        const char* description;
        const char* blocks;
    } cases[] = {
        {[](ZoomCommands& t) { return std::make_shared<AddSceneCommand>(t.scene.get(), t.viewModel.get(), 3.6, 0.4, 2.5f); },
         "Add scene at time 3.6",
         "[0.5,1.5]x1.5 | [2.0,3.5]x2.0 D M @(0.25,0.75) | [3.6,4.0]x2.5 | [4.0,5.5]x3.0"},
        {[](ZoomCommands& t) {
             return std::make_shared<RemoveSceneCommand>(t.scene.get(), t.viewModel.get(), 1, t.block(1));
         },
         "Remove scene at index 1", "[0.5,1.5]x1.5 | [4.0,5.5]x3.0"},
        {[](ZoomCommands& t) {
             return std::make_shared<ToggleSceneDisabledCommand>(t.scene.get(), t.viewModel.get(), 0, true, false);
         },
         "Disable scene at index 0", "[0.5,1.5]x1.5 D | [2.0,3.5]x2.0 D M @(0.25,0.75) | [4.0,5.5]x3.0"},
        {[](ZoomCommands& t) {
             return std::make_shared<ToggleSceneDisabledCommand>(t.scene.get(), t.viewModel.get(), 1, false, true);
         },
         "Enable scene at index 1", "[0.5,1.5]x1.5 | [2.0,3.5]x2.0 M @(0.25,0.75) | [4.0,5.5]x3.0"},
        {[](ZoomCommands& t) {
             return std::make_shared<UpdateSceneZoomCommand>(t.scene.get(), t.viewModel.get(), 2, 3.0f, 1.25f);
         },
         "Update scene at index 2 zoom from 3.0 to 1.25",
         "[0.5,1.5]x1.5 | [2.0,3.5]x2.0 D M @(0.25,0.75) | [4.0,5.5]x1.25"},
        {[](ZoomCommands& t) {
             return std::make_shared<ToggleAllScenesDisabledCommand>(t.scene.get(), t.viewModel.get(),
                                                                     QList<bool>{false, true, false}, true);
         },
         "Disable all scenes", "[0.5,1.5]x1.5 D | [2.0,3.5]x2.0 D M @(0.25,0.75) | [4.0,5.5]x3.0 D"},
        {[](ZoomCommands& t) {
             return std::make_shared<ToggleAllScenesDisabledCommand>(t.scene.get(), t.viewModel.get(),
                                                                     QList<bool>{false, true, false}, false);
         },
         "Enable all scenes", "[0.5,1.5]x1.5 | [2.0,3.5]x2.0 M @(0.25,0.75) | [4.0,5.5]x3.0"},
        {[](ZoomCommands& t) {
             return std::make_shared<UpdateSceneEndCommand>(t.scene.get(), t.viewModel.get(), 0, 0.5, 1.5, 0.75, 1.8);
         },
         "Update scene at index 0", "[0.75,1.8]x1.5 | [2.0,3.5]x2.0 D M @(0.25,0.75) | [4.0,5.5]x3.0"},
        {[](ZoomCommands& t) {
             return std::make_shared<UpdateSceneIsManualCommand>(t.scene, t.viewModel.get(), 0, false, true);
         },
         "Set scene at index 0 to manual zoom mode",
         "[0.5,1.5]x1.5 M | [2.0,3.5]x2.0 D M @(0.25,0.75) | [4.0,5.5]x3.0"},
        {[](ZoomCommands& t) {
             return std::make_shared<UpdateSceneIsManualCommand>(t.scene, t.viewModel.get(), 1, true, false);
         },
         "Set scene at index 1 to auto zoom mode", "[0.5,1.5]x1.5 | [2.0,3.5]x2.0 D @(0.25,0.75) | [4.0,5.5]x3.0"},
        {[](ZoomCommands& t) {
             return std::make_shared<UpdateSceneCenterCommand>(t.scene, t.viewModel.get(), 1, QPointF(0.25, 0.75),
                                                               QPointF(0.5, 0.125));
         },
         "更新场景 1 的缩放中心点", "[0.5,1.5]x1.5 | [2.0,3.5]x2.0 D M @(0.5,0.125) | [4.0,5.5]x3.0"},
        // A's first point: undo leaves it without a point again.
        {[](ZoomCommands& t) {
             return std::make_shared<UpdateSceneCenterCommand>(t.scene, t.viewModel.get(), 0, t.block(0).scalePoint,
                                                               QPointF(0.5, 0.5));
         },
         "更新场景 0 的缩放中心点", "[0.5,1.5]x1.5 @(0.5,0.5) | [2.0,3.5]x2.0 D M @(0.25,0.75) | [4.0,5.5]x3.0"},
        {[](ZoomCommands& t) {
             return std::make_shared<DuplicateSceneCommand>(t.scene.get(), t.viewModel.get(), 1, 3.5, 5.0);
         },
         "Duplicate scene at index 1",
         "[0.5,1.5]x1.5 | [2.0,3.5]x2.0 D M @(0.25,0.75) | [3.5,5.0]x2.0 | [4.0,5.5]x3.0"},
        {[](ZoomCommands& t) {
             return std::make_shared<ApplyZoomToAllCommand>(t.scene.get(), t.viewModel.get(), 1, 2.0f,
                                                            QList<float>{1.5f, 2.0f, 3.0f});
         },
         "Apply zoom 2.0 to all scenes", "[0.5,1.5]x2.0 | [2.0,3.5]x2.0 D M @(0.25,0.75) | [4.0,5.5]x2.0"},
        {[](ZoomCommands& t) {
             return std::make_shared<RemoveAllZoomRangesCommand>(t.scene.get(), t.viewModel.get(), t.scene->scenes());
         },
         "Remove all zoom ranges", ""},
        {[](ZoomCommands& t) {
             return std::make_shared<CutZoomRangeCommand>(t.scene.get(), t.viewModel.get(), QStringLiteral("B"), 2.75,
                                                          t.block(1));
         },
         "Cut zoom range at time 2.75",
         "[0.5,1.5]x1.5 | [2.0,2.75]x2.0 D M @(0.25,0.75) | [2.75,3.5]x2.0 D M @(0.25,0.75) | [4.0,5.5]x3.0"},
    };
    const QStringList initialIds = idsOf(scene->scenes());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        ASSERT_EQ(blocksText(scene->scenes()), initialBlocks);
        const EditCommandPtr command = c.make(*this);
        EXPECT_EQ(command->description(), QString::fromUtf8(c.description));
        history.execute(command);
        EXPECT_EQ(blocksText(scene->scenes()), QString::fromLatin1(c.blocks));
        history.undo();
        EXPECT_EQ(blocksText(scene->scenes()), initialBlocks);
        EXPECT_EQ(idsOf(scene->scenes()), initialIds);
        history.redo();
        EXPECT_EQ(blocksText(scene->scenes()), QString::fromLatin1(c.blocks));
        history.undo();
        runQueuedWork();
    }
}

TEST_F(ZoomCommands, AnAddedBlockExistsAtOnceSoUndoAndRedoEachActOnce) {
    const auto add = std::make_shared<AddSceneCommand>(scene.get(), viewModel.get(), 3.6, 0.4, 2.5f);
    history.execute(add);
    EXPECT_FALSE(add->sceneId().isEmpty());
    history.undo(); // before the event loop ran
    EXPECT_EQ(blocksText(scene->scenes()), initialBlocks);
    history.redo();
    runQueuedWork();
    EXPECT_EQ(scene->scenes().size(), 4);
}

TEST_F(ZoomCommands, RemovingAndUndoingBringsBackTheWholeBlock) {
    const TimelineZoomGroup removed = block(1);
    history.execute(std::make_shared<RemoveSceneCommand>(scene.get(), viewModel.get(), 1, removed));
    history.undo();
    EXPECT_EQ(block(1), removed); // id, disabled and manual flags, focus point
}

TEST_F(ZoomCommands, AToggleToTheStateTheBlockHasChangesNothingButRefreshes) {
    int changes = 0;
    QObject::connect(scene.get(), &Scene3D::scenesChanged, [&] { ++changes; });
    const int before = modelChanges;
    history.execute(std::make_shared<ToggleSceneDisabledCommand>(scene.get(), viewModel.get(), 1, true, false));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(modelChanges, before + 1);
    runQueuedWork(); // the refresh at the playhead
    EXPECT_EQ(modelChanges, before + 2);
}

TEST_F(ZoomCommands, DisablingAllWithoutBlocksStillTellsTheTimeline) {
    scene->setScenes({});
    const int before = modelChanges;
    history.execute(std::make_shared<ToggleAllScenesDisabledCommand>(scene.get(), viewModel.get(), QList<bool>{}, true));
    history.undo();
    EXPECT_EQ(modelChanges, before + 2);
    EXPECT_TRUE(scene->scenes().isEmpty());
}

TEST_F(ZoomCommands, ACutOfABlockThatIsGoneFailsAndCannotBeUndone) {
    const auto cut = std::make_shared<CutZoomRangeCommand>(scene.get(), viewModel.get(), QStringLiteral("B"), 2.75, block(1));
    scene->removeScene(1);
    testing::internal::CaptureStdout();
    history.execute(cut);
    history.undo();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("Failed to execute zoom range cut\n"), std::string::npos) << output;
    EXPECT_NE(output.find("Cannot undo zoom range cut: missing zoom range IDs\n"), std::string::npos) << output;
    EXPECT_EQ(history.redoStack().size(), 1);
}

TEST_F(ZoomCommands, ACutReportsItsStepsAndARedoBringsBackTheSameHalves) {
    const auto cut = std::make_shared<CutZoomRangeCommand>(scene.get(), viewModel.get(), QStringLiteral("B"), 2.75, block(1));
    testing::internal::CaptureStdout();
    history.execute(cut);
    const QString firstHalf = cut->firstZoomRangeId();
    history.undo();
    history.redo();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(output, "Zoom range cut executed successfully\nExecuted command: Cut zoom range at time 2.75\n"
                      "Zoom range cut undone successfully\nUndid command: Cut zoom range at time 2.75\n"
                      "Zoom range cut executed successfully\nRedid command: Cut zoom range at time 2.75\n");
    EXPECT_EQ(cut->firstZoomRangeId(), firstHalf);
    EXPECT_EQ(idsOf(scene->scenes())[1], firstHalf);
}

TEST_F(ZoomCommands, RemovingAllFromAnEmptyListUndoesToAnEmptyList) {
    scene->setScenes({});
    history.execute(std::make_shared<RemoveAllZoomRangesCommand>(scene.get(), viewModel.get(), scene->scenes()));
    history.undo();
    EXPECT_TRUE(scene->scenes().isEmpty());
}

namespace {

QList<QPointF> positions(const QList<PointTSWithVelocity>& path) {
    QList<QPointF> result;
    for (const PointTSWithVelocity& point : path)
        result.append(QPointF(point.x, point.y));
    return result;
}

} // namespace

// A zoom given to all blocks moves the camera path of every block, the first one included.
TEST_F(ZoomCommands, ApplyingAZoomToAllRecomputesThePathOfEveryBlock) {
    int installed = 0;
    QObject::connect(scene.get(), &Scene3D::cameraMoveDataChanged, [&] { ++installed; });
    const auto recompute = [&](const std::function<void()>& start) {
        const int before = installed;
        start();
        EXPECT_TRUE(waitUntil([&] { return installed > before; }));
        return positions(scene->cameraMoveData());
    };
    scene->setScenes({zoomBlock(0.5, 2.5, 1.2f, QStringLiteral("A")), zoomBlock(3.0, 5.5, 3.0f, QStringLiteral("C"))});
    const auto before = recompute([&] { scene->scheduleCameraPathUpdate(0); });
    const auto after = recompute([&] {
        history.execute(std::make_shared<ApplyZoomToAllCommand>(scene.get(), viewModel.get(), 1, 3.0f,
                                                                QList<float>{1.2f, 3.0f}));
    });
    const double fps = scene->videoConfig()->renderFps;
    const auto firstBlock = [&](const QList<QPointF>& path) { return path.mid(qsizetype(0.5 * fps), qsizetype(2 * fps)); };
    ASSERT_EQ(before.size(), after.size());
    EXPECT_NE(firstBlock(after), firstBlock(before));
}

// Steps made one after another, undone all and redone all: each undo shows the blocks before
// its step and each redo the blocks after it, ids included, also when a later step names a
// block that an earlier add, copy or cut made.
TEST_F(ZoomCommands, EveryRedoBringsBackWhatItsUndoTookBack) {
    using Step = std::function<void(ZoomCommands&)>;
    const auto add = [](double start, double length) -> Step {
        return [=](ZoomCommands& t) { t.addScene(start, length); };
    };
    const auto move = [](qsizetype index, double start, double end) -> Step {
        return [=](ZoomCommands& t) { t.moveScene(index, start, end); };
    };
    const auto cut = [](qsizetype index, double time) -> Step {
        return [=](ZoomCommands& t) { t.viewModel->cutZoomRange(t.block(index).id, time); };
    };
    const auto zoom = [](qsizetype index, float factor) -> Step {
        return [=](ZoomCommands& t) { t.viewModel->updateSceneZoom(index, factor); };
    };
    const auto duplicate = [](qsizetype index) -> Step {
        return [=](ZoomCommands& t) { t.viewModel->duplicateScene(index); };
    };
    const auto remove = [](qsizetype index) -> Step {
        return [=](ZoomCommands& t) { t.viewModel->removeScene(index); };
    };
    const Step disableAll = [](ZoomCommands& t) { t.viewModel->setAllScenesDisabled(true); };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"an add and a resize of the added block", {add(3.6, 0.4), move(2, 3.55, 3.9)}},
        {"an add and a cut of the added block", {remove(2), add(4.0, 2.0), cut(2, 5.0)}},
        {"an add, a move of the added block and its removal", {remove(2), add(4.0, 1.0), move(2, 4.5, 5.5), remove(2)}},
        {"a cut and a cut of its second half", {cut(1, 2.5), cut(2, 3.0)}},
        {"a cut and a cut of its first half", {cut(2, 5.0), cut(2, 4.5)}},
        {"a cut, a zoom of a half and a cut of the other", {cut(2, 5.0), zoom(3, 1.25f), cut(2, 4.5)}},
        {"a copy and a zoom and a cut of the copy", {remove(2), duplicate(1), zoom(2, 1.25f), cut(2, 4.25)}},
        {"a copy and a resize of the copy", {remove(2), duplicate(1), move(2, 3.75, 5.5)}},
        {"two cuts and all disabled", {cut(1, 2.5), cut(3, 5.0), disableAll}},
    };
    const QList<TimelineZoomGroup> initial = scene->scenes();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        history.clearHistory();
        scene->setScenes(initial);
        RetracedRun run(history, [this] { return shownBlocks(); });
        for (const Step& step : c.steps) {
            const qsizetype before = history.undoStack().size();
            step(*this);
            ASSERT_EQ(history.undoStack().size(), before + 1) << "a step was refused";
            ASSERT_TRUE(run.stepped());
        }
        while (history.canUndo())
            ASSERT_TRUE(run.undo());
        EXPECT_EQ(blocksText(scene->scenes()), initialBlocks);
        while (history.canRedo())
            ASSERT_TRUE(run.redo());
    }
}

// A long seeded mix of zoom block edits, undos and redos, kept as the timeline keeps them (no
// block over another), retraces the states recorded on the way.
TEST_F(ZoomCommands, ARandomRunOfEditsUndosAndRedosRetracesItsStates) {
    const QList<TimelineZoomGroup> initial = scene->scenes();
    const double duration = viewModel->duration();
    for (const unsigned seed : {1u, 7u, 42u, 2024u}) {
        SCOPED_TRACE(seed);
        history.clearHistory();
        scene->setScenes(initial);
        std::mt19937 random(seed);
        const auto pick = [&random](qsizetype count) {
            return qsizetype(std::uniform_int_distribution<qsizetype>(0, count - 1)(random));
        };
        const auto time = [&random](double from, double to) {
            return std::round(std::uniform_real_distribution<double>(from, to)(random) * 20) / 20;
        };
        // The free span around block `index`: from the end of the one before to the start of the next.
        const auto room = [&](qsizetype index) {
            const QList<TimelineZoomGroup> blocks = scene->scenes();
            return std::pair(index > 0 ? blocks[index - 1].endTime : 0.0,
                             index + 1 < blocks.size() ? blocks[index + 1].startTime : duration);
        };
        RetracedRun run(history, [this] { return shownBlocks(); });
        for (int step = 0; step < 300; ++step) {
            SCOPED_TRACE(step);
            const qsizetype count = scene->scenes().size();
            const qsizetype index = count > 0 ? pick(count) : -1;
            switch (pick(14)) {
            case 0: {
                const double start = time(0, duration - 0.5);
                const double length = std::min(time(0.5, 2.0), duration - start);
                const QList<TimelineZoomGroup> blocks = scene->scenes();
                const bool free = std::none_of(blocks.cbegin(), blocks.cend(), [&](const TimelineZoomGroup& b) {
                    return b.startTime < start + length && start < b.endTime;
                });
                if (free)
                    addScene(start, length);
                break;
            }
            case 1:
                viewModel->removeScene(index);
                break;
            case 2:
                viewModel->toggleSceneDisabled(index);
                break;
            case 3: {
                const float zooms[] = {1.25f, 1.5f, 2.0f, 3.0f};
                viewModel->updateSceneZoom(index, zooms[pick(4)]);
                break;
            }
            case 4:
                if (index >= 0) {
                    const auto [from, to] = room(index);
                    const double start = time(from, to), end = time(from, to);
                    if (std::abs(end - start) >= 0.1)
                        moveScene(index, std::min(start, end), std::max(start, end));
                }
                break;
            case 5:
                viewModel->duplicateScene(index);
                break;
            case 6:
                if (index >= 0)
                    viewModel->cutZoomRange(block(index).id, time(block(index).startTime, block(index).endTime));
                break;
            case 7:
                viewModel->applyZoomToAll(index);
                break;
            case 8:
                viewModel->setAllScenesDisabled(pick(2) == 0);
                break;
            case 9:
                if (index >= 0)
                    history.execute(std::make_shared<UpdateSceneCenterCommand>(
                        scene, viewModel.get(), index, block(index).scalePoint, QPointF(pick(5) * 100, pick(5) * 100)));
                break;
            case 10:
            case 11:
                ASSERT_TRUE(run.undo());
                continue;
            default:
                ASSERT_TRUE(run.redo());
                continue;
            }
            ASSERT_TRUE(run.stepped());
        }
    }
}
