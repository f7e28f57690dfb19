#include "editing/layout_commands.h"
#include "editing_fixture.h"

#include <functional>

using namespace qv;
using namespace qv::test;

namespace {

// L0 [0.5, 1.5] normal with a configuration of its own, L1 [2, 3] closed and disabled,
// L2 [4, 5] fullscreen.
class LayoutCommands : public EditingTest {
public:
    void SetUp() override {
        EditingTest::SetUp();
        ownConfig = scene->currentUserCameraConfig()->copy();
        ownConfig->setHeightRatio(0.6f);
        LayoutGroup first = layoutBlock(0.5, 1.5, LayoutGroupType::Normal, QStringLiteral("L0"));
        first.cameraConfig = ownConfig;
        LayoutGroup second = layoutBlock(2, 3, LayoutGroupType::Closed, QStringLiteral("L1"));
        second.isDisabled = true;
        second.cameraConfig = scene->currentUserCameraConfig();
        LayoutGroup third = layoutBlock(4, 5, LayoutGroupType::Fullscreen, QStringLiteral("L2"));
        third.cameraConfig = scene->currentUserCameraConfig();
        scene->setLayoutGroups({first, second, third});
    }

    LayoutGroup group(qsizetype index) const { return scene->layoutGroups()[index]; }

    UserCameraConfigPtr ownConfig;
};

const QString initialLayouts = QStringLiteral("[0.5,1.5]normal | [2.0,3.0]closed D | [4.0,5.0]fullscreen");

} // namespace

TEST_F(LayoutCommands, ExecuteUndoAndRedo) {
    using Make = std::function<EditCommandPtr(LayoutCommands&)>;
    const struct {
        Make make;
        const char* description;
        const char* layouts;
    } cases[] = {
        {[](LayoutCommands& t) {
             return std::make_shared<AddLayoutCommand>(t.scene.get(), t.viewModel.get(), 3.0, 0.8,
                                                       LayoutGroupType::Fullscreen);
         },
         "Add layout at time 3.0",
         "[0.5,1.5]normal | [2.0,3.0]closed D | [3.0,3.8]fullscreen | [4.0,5.0]fullscreen"},
        {[](LayoutCommands& t) {
             return std::make_shared<UpdateLayoutEndCommand>(t.scene.get(), t.viewModel.get(), 0, 0.5, 1.5, 2.0, 4.5);
         },
         "Update layout at index 0 time from (0.5, 1.5) to (2.0, 4.5)",
         "[2.0,4.5]normal | [2.0,3.0]closed D | [4.0,5.0]fullscreen"},
        {[](LayoutCommands& t) {
             return std::make_shared<UpdateLayoutTypeCommand>(t.scene.get(), t.viewModel.get(), 2,
                                                              LayoutGroupType::Fullscreen, LayoutGroupType::Base);
         },
         "Update layout type at index 2 from fullscreen to base",
         "[0.5,1.5]normal | [2.0,3.0]closed D | [4.0,5.0]base"},
        {[](LayoutCommands& t) {
             return std::make_shared<RemoveLayoutCommand>(t.scene.get(), t.viewModel.get(), 1, t.group(1));
         },
         "Remove layout at index 1", "[0.5,1.5]normal | [4.0,5.0]fullscreen"},
        {[](LayoutCommands& t) {
             return std::make_shared<DuplicateLayoutCommand>(t.scene.get(), t.viewModel.get(), 0, 1.5, 2.0, t.group(0));
         },
         "Duplicate layout at index 0",
         "[0.5,1.5]normal | [1.5,2.0]normal | [2.0,3.0]closed D | [4.0,5.0]fullscreen"},
        {[](LayoutCommands& t) {
             return std::make_shared<ToggleLayoutDisabledCommand>(t.scene.get(), t.viewModel.get(), 1, true, false);
         },
         "Enable layout at index 1", "[0.5,1.5]normal | [2.0,3.0]closed | [4.0,5.0]fullscreen"},
        {[](LayoutCommands& t) {
             return std::make_shared<ToggleLayoutDisabledCommand>(t.scene.get(), t.viewModel.get(), 2, false, true);
         },
         "Disable layout at index 2", "[0.5,1.5]normal | [2.0,3.0]closed D | [4.0,5.0]fullscreen D"},
        {[](LayoutCommands& t) {
             return std::make_shared<UpdateLayoutCameraConfigCommand>(t.scene.get(), t.viewModel.get(), 0,
                                                                      t.group(0).cameraConfig, t.ownConfig->copy());
         },
         "保存摄像头配置到布局块 0", "[0.5,1.5]normal | [2.0,3.0]closed D | [4.0,5.0]fullscreen"},
    };
    const QStringList initialIds = idsOf(scene->layoutGroups());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        ASSERT_EQ(layoutsText(scene->layoutGroups()), initialLayouts);
        const EditCommandPtr command = c.make(*this);
        EXPECT_EQ(command->description(), QString::fromUtf8(c.description));
        history.execute(command);
        EXPECT_EQ(layoutsText(scene->layoutGroups()), QString::fromLatin1(c.layouts));
        const QStringList executedIds = idsOf(scene->layoutGroups());
        history.undo();
        EXPECT_EQ(layoutsText(scene->layoutGroups()), initialLayouts);
        EXPECT_EQ(idsOf(scene->layoutGroups()), initialIds);
        EXPECT_EQ(group(0).cameraConfig, ownConfig);
        history.redo();
        EXPECT_EQ(layoutsText(scene->layoutGroups()), QString::fromLatin1(c.layouts));
        // A redone block is the one first made, so a selection by id survives undo and redo.
        EXPECT_EQ(idsOf(scene->layoutGroups()), executedIds);
        history.undo();
        runQueuedWork();
    }
}

TEST_F(LayoutCommands, NewBlocksShareTheSavedConfiguration) {
    const auto add = std::make_shared<AddLayoutCommand>(scene.get(), viewModel.get(), 3.0, 0.8, LayoutGroupType::Normal);
    const auto duplicate = std::make_shared<DuplicateLayoutCommand>(scene.get(), viewModel.get(), 0, 1.5, 2.0, group(0));
    history.execute(add);
    history.execute(duplicate);
    for (const LayoutGroup& added : scene->layoutGroups()) {
        if (added.id == add->layoutId() || added.id == duplicate->duplicatedLayoutId()) {
            EXPECT_EQ(added.cameraConfig, scene->currentUserCameraConfig());
        }
    }
    // Undo finds the added block by its id although a block came before it since.
    history.undo();
    history.undo();
    EXPECT_EQ(layoutsText(scene->layoutGroups()), initialLayouts);
}

TEST_F(LayoutCommands, RemovingAndUndoingPutsTheBlockBackWhole) {
    const LayoutGroup removed = group(1);
    history.execute(std::make_shared<RemoveLayoutCommand>(scene.get(), viewModel.get(), 1, removed));
    history.undo();
    EXPECT_EQ(group(1).id, QStringLiteral("L1"));
    EXPECT_TRUE(group(1).isDisabled);
    EXPECT_EQ(group(1).cameraConfig, removed.cameraConfig);
}

TEST_F(LayoutCommands, UndoOfARemovalAfterTheListShrankAppends) {
    const auto remove = std::make_shared<RemoveLayoutCommand>(scene.get(), viewModel.get(), 2, group(2));
    history.execute(remove);
    scene->removeLayoutGroup(0);
    scene->removeLayoutGroup(0);
    history.undo();
    EXPECT_EQ(layoutsText(scene->layoutGroups()), QStringLiteral("[4.0,5.0]fullscreen"));
}

TEST_F(LayoutCommands, ATypeChangeToTheSameTypeRefreshesThePlayhead) {
    viewModel->setCurrentTime(4.5);
    const int before = modelChanges;
    history.execute(std::make_shared<UpdateLayoutTypeCommand>(scene.get(), viewModel.get(), 2, LayoutGroupType::Fullscreen,
                                                              LayoutGroupType::Fullscreen));
    runQueuedWork();
    EXPECT_EQ(modelChanges, before + 1);
    EXPECT_EQ(scene->currentPlaybackTime(), 4.5);
    EXPECT_EQ(scene->cameraLayoutMode(), LayoutGroupType::Fullscreen);
}

TEST_F(LayoutCommands, UndoOfACameraConfigurationSaysSo) {
    const auto command = std::make_shared<UpdateLayoutCameraConfigCommand>(scene.get(), viewModel.get(), 0, ownConfig,
                                                                           ownConfig->copy());
    history.execute(command);
    EXPECT_NE(group(0).cameraConfig, ownConfig);
    testing::internal::CaptureStdout();
    history.undo();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Undo update layout camera config\nUndid command: 保存摄像头配置到布局块 0\n");
}

TEST_F(LayoutCommands, ClearingTheSelectionCanBeUndone) {
    const struct {
        const char* zoom;
        const char* layout;
        const char* video;
    } cases[] = {{"Z", "", ""}, {"", "L", ""}, {"", "", "V"}, {"", "", ""}};
    for (const auto& c : cases) {
        viewModel->setSelectedZoomGroupId(QString::fromLatin1(c.zoom));
        viewModel->setSelectedLayoutGroupId(QString::fromLatin1(c.layout));
        viewModel->setSelectedVideoGroupId(QString::fromLatin1(c.video));
        testing::internal::CaptureStdout();
        viewModel->clearSelection();
        EXPECT_TRUE(viewModel->selectedZoomGroupId().isEmpty());
        EXPECT_TRUE(viewModel->selectedLayoutGroupId().isEmpty());
        EXPECT_TRUE(viewModel->selectedVideoGroupId().isEmpty());
        history.undo();
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Execute clear selection\nExecuted command: Clear selection\nUndo clear selection\n"
                  "Undid command: Clear selection\n");
        EXPECT_EQ(viewModel->selectedZoomGroupId(), QString::fromLatin1(c.zoom));
        EXPECT_EQ(viewModel->selectedLayoutGroupId(), QString::fromLatin1(c.layout));
        EXPECT_EQ(viewModel->selectedVideoGroupId(), QString::fromLatin1(c.video));
    }
}
