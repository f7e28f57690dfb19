// Camera overlay, screen, background, cursor and audio commands on a fixture scene.

#include "editing/appearance_commands.h"
#include "editing/audio_commands.h"
#include "editing/camera_commands.h"
#include "editing/zoom_commands.h"
#include "editing_fixture.h"

#include <functional>

using namespace qv;
using namespace qv::test;

namespace {

using Make = std::function<EditCommandPtr(const std::shared_ptr<Scene3D>&, TimelineViewModel*)>;

QString text(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
QString text(double value) { return QString::number(value); }

class SettingCommands : public EditingTest {};

} // namespace

TEST_F(SettingCommands, DescriptionsReadExactly) {
    const auto mirror = [](bool value) {
        return [value](const std::shared_ptr<Scene3D>& s, TimelineViewModel* vm) -> EditCommandPtr {
            return std::make_shared<CameraMirrorCommand>(s.get(), vm, !value, value);
        };
    };
    using Position = CameraPosition::Position;
    const struct {
        Make make;
        const char* description;
    } cases[] = {
        {[](auto s, auto vm) { return std::make_shared<CameraVisibilityCommand>(s.get(), vm, false, true); }, "显示摄像头"},
        {[](auto s, auto vm) { return std::make_shared<CameraVisibilityCommand>(s.get(), vm, true, false); }, "隐藏摄像头"},
        {[](auto s, auto vm) { return std::make_shared<CameraSizeCommand>(s.get(), vm, 0.3f, 0.5f); },
         "调整摄像头大小从 0.3 到 0.5"},
        {[](auto s, auto vm) { return std::make_shared<CameraCornerRadiusCommand>(s.get(), vm, 20.0, 12.5); },
         "调整相机圆角从 20.0 到 12.5"},
        {[](auto s, auto vm) { return std::make_shared<CameraResponsiveToZoomCommand>(s.get(), vm, false, true); },
         "启用摄像头响应缩放"},
        {[](auto s, auto vm) { return std::make_shared<CameraResponsiveToZoomCommand>(s.get(), vm, true, false); },
         "禁用摄像头响应缩放"},
        {[](auto s, auto vm) {
             return std::make_shared<CameraShapeCommand>(s.get(), vm, QStringLiteral("circle"), QStringLiteral("square"));
         },
         "更改摄像头形状从 circle 到 square"},
        {[](auto s, auto vm) {
             return std::make_shared<CameraPositionCommand>(s.get(), vm, Position::TopLeft, Position::BottomRight);
         },
         "更改摄像头位置"},
        // No translations are installed in tests: the key is the text.
        {mirror(true), "enable_camera_horizontal_mirror"},
        {mirror(false), "disable_camera_horizontal_mirror"},
        {[](auto s, auto) { return std::make_shared<CameraShadowSizeCommand>(s.get(), 10.0, 20.0); },
         "Change camera shadow size from 10.0 to 20.0"},
        {[](auto s, auto) { return std::make_shared<CameraShadowOpacityCommand>(s.get(), 0.3, 0.45); },
         "Change camera shadow opacity from 0.3 to 0.45"},
        {[](auto s, auto) { return std::make_shared<CameraShadowBlurCommand>(s.get(), 4.0, 8.5); },
         "Change camera shadow blur from 4.0 to 8.5"},
        {[](auto s, auto) { return std::make_shared<ShadowSizeCommand>(s.get(), 20.0, 4.0); },
         "Change shadow size from 20.0 to 4.0"},
        {[](auto s, auto) { return std::make_shared<ShadowOpacityCommand>(s.get(), 0.3, 0.7); },
         "Change shadow opacity from 0.3 to 0.7"},
        {[](auto s, auto) { return std::make_shared<ShadowBlurCommand>(s.get(), 1.0, 2.0); },
         "Change shadow blur from 1.0 to 2.0"},
        {[](auto s, auto) { return std::make_shared<CornerRadiusCommand>(s.get(), 4.0, 16.0); },
         "Change corner radius from 4.0 to 16.0"},
        {[](auto s, auto) { return std::make_shared<ScreenScaleCommand>(s.get(), 0.8, 0.1 + 0.2); },
         "Change screen scale from 0.8 to 0.30000000000000004"},
        {[](auto s, auto) {
             return std::make_shared<BackgroundTypeCommand>(s.get(), BackgroundType::Wallpaper, BackgroundType::Custom);
         },
         "Change background type from Wallpaper to Custom"},
        {[](auto s, auto) {
             return std::make_shared<WallpaperCommand>(s.get(), QStringLiteral("custom_1"), QStringLiteral("custom_2"));
         },
         "Change wallpaper from custom_1 to custom_2"},
        {[](auto s, auto) {
             return std::make_shared<GradientCommand>(s.get(), QStringLiteral("45:EC4899-0|EF4444-100"),
                                                      QStringLiteral("90:000000-0|FFFFFF-100"));
         },
         "Change gradient from 45:EC4899-0|EF4444-100 to 90:000000-0|FFFFFF-100"},
        {[](auto s, auto) {
             return std::make_shared<SolidColorCommand>(s.get(), QStringLiteral("#FFD966"), QStringLiteral("#000000"));
         },
         "Change solid color from #FFD966 to #000000"},
        {[](auto s, auto) {
             return std::make_shared<CustomBackgroundSelectionCommand>(s.get(), BackgroundType::Gradient,
                                                                       QStringLiteral("abc"), std::nullopt);
         },
         "Change custom background to none"},
        {[](auto s, auto) {
             return std::make_shared<CustomBackgroundSelectionCommand>(s.get(), BackgroundType::Gradient, std::nullopt,
                                                                       QStringLiteral("abc"));
         },
         "Change custom background to abc"},
        {[](auto s, auto) { return std::make_shared<CursorVisibilityCommand>(s.get(), false, true); }, "Hide cursor"},
        {[](auto s, auto) { return std::make_shared<CursorVisibilityCommand>(s.get(), true, false); }, "Show cursor"},
        {[](auto s, auto) { return std::make_shared<CursorScaleCommand>(s.get(), 2.0, 3.5); },
         "Change cursor scale from 2.0 to 3.5"},
        {[](auto s, auto) {
             return std::make_shared<ForcedCursorTypeCommand>(s.get(), std::nullopt, CursorType(CursorType::Kind::Arrow));
         },
         "Change forced cursor type from none to arrow"},
        {[](auto s, auto) {
             return std::make_shared<ForcedCursorTypeCommand>(s.get(), CursorType::custom(QStringLiteral("c_123")),
                                                              std::nullopt);
         },
         "Change forced cursor type from c_123 to none"},
        {[](auto s, auto) { return std::make_shared<RotationIntensityCommand>(s.get(), 0.3f, 4.0f); },
         "Change rotation intensity from 0.3 to 4.0"},
        {[](auto s, auto vm) { return std::make_shared<MicrophoneMuteCommand>(s, vm, false, true); }, "Mute microphone"},
        {[](auto s, auto vm) { return std::make_shared<MicrophoneMuteCommand>(s, vm, true, false); }, "Unmute microphone"},
        {[](auto s, auto vm) { return std::make_shared<SystemAudioMuteCommand>(s, vm, false, true); }, "Mute system audio"},
        {[](auto s, auto vm) { return std::make_shared<SystemAudioMuteCommand>(s, vm, true, false); },
         "Unmute system audio"},
        {[](auto s, auto vm) {
             return std::make_shared<ChangeTimelineMicrophoneVolumeCommand>(s, vm, QStringLiteral("S"), 1.0f, 0.5f);
         },
         "Change timeline microphone volume for segment S from 1.0 to 0.5"},
        {[](auto s, auto vm) {
             return std::make_shared<ChangeTimelineSystemVolumeCommand>(s, vm, QStringLiteral("S"), 0.7f, 0.0f);
         },
         "Change timeline system volume for segment S from 0.7 to 0.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.make(scene, viewModel.get())->description(), QString::fromUtf8(c.description));
}

// Each command is built from the scene's current value, as the panels build them, and runs
// through the history: execute, undo and redo, each followed by a look at the value it changes.
TEST_F(SettingCommands, ExecuteUndoAndRedoWriteTheirValues) {
    using Read = std::function<QString(Scene3D&)>;
    const auto camera = [](Scene3D& s) { return s.currentUserCameraConfig(); };
    const struct {
        const char* name;
        Make make;
        Read read;
        const char* newValue;
    } cases[] = {
        {"camera size",
         [=](auto s, auto vm) {
             return std::make_shared<CameraSizeCommand>(s.get(), vm, camera(*s)->heightRatio(), 0.45f);
         },
         [=](Scene3D& s) { return text(double(camera(s)->heightRatio())); }, "0.45"},
        {"camera corner radius",
         [=](auto s, auto vm) {
             return std::make_shared<CameraCornerRadiusCommand>(s.get(), vm, camera(*s)->cornerRadius(), 7.5);
         },
         [=](Scene3D& s) { return text(camera(s)->cornerRadius()); }, "7.5"},
        {"camera visibility",
         [=](auto s, auto vm) {
             return std::make_shared<CameraVisibilityCommand>(s.get(), vm, camera(*s)->showCameraVideo(),
                                                              !camera(*s)->showCameraVideo());
         },
         [=](Scene3D& s) { return text(camera(s)->showCameraVideo()); }, "false"},
        {"camera shape",
         [=](auto s, auto vm) {
             return std::make_shared<CameraShapeCommand>(s.get(), vm, camera(*s)->shape(), QStringLiteral("square"));
         },
         [=](Scene3D& s) { return camera(s)->shape(); }, "square"},
        {"camera position",
         [=](auto s, auto vm) {
             return std::make_shared<CameraPositionCommand>(s.get(), vm, camera(*s)->position(),
                                                            CameraPosition::Position::TopRight);
         },
         [=](Scene3D& s) { return cameraAnchorNames.text(camera(s)->position()); }, "topRight"},
        {"camera mirror",
         [=](auto s, auto vm) {
             return std::make_shared<CameraMirrorCommand>(s.get(), vm, camera(*s)->isMirroredHorizontally(), true);
         },
         [=](Scene3D& s) { return text(camera(s)->isMirroredHorizontally()); }, "true"},
        {"camera responsive",
         [=](auto s, auto vm) {
             return std::make_shared<CameraResponsiveToZoomCommand>(s.get(), vm, camera(*s)->sizeResponsiveToZoom(),
                                                                    false);
         },
         [=](Scene3D& s) { return text(camera(s)->sizeResponsiveToZoom()); }, "false"},
        {"camera shadow size",
         [](auto s, auto) { return std::make_shared<CameraShadowSizeCommand>(s.get(), s->cameraShadowSize(), 33.0); },
         [](Scene3D& s) { return text(s.cameraShadowSize()); }, "33"},
        {"shadow opacity",
         [](auto s, auto) { return std::make_shared<ShadowOpacityCommand>(s.get(), s->shadowOpacity(), 0.25); },
         [](Scene3D& s) { return text(s.shadowOpacity()); }, "0.25"},
        {"corner radius",
         [](auto s, auto) { return std::make_shared<CornerRadiusCommand>(s.get(), s->cornerRadius(), 12.0); },
         [](Scene3D& s) { return text(s.cornerRadius()); }, "12"},
        {"screen scale", [](auto s, auto) { return std::make_shared<ScreenScaleCommand>(s.get(), s->scale(), 0.6); },
         [](Scene3D& s) { return text(s.scale()); }, "0.6"},
        {"background type",
         [](auto s, auto) {
             return std::make_shared<BackgroundTypeCommand>(s.get(), s->backgroundType(), BackgroundType::Color);
         },
         [](Scene3D& s) { return backgroundTypeNames.text(s.backgroundType()); }, "Color"},
        {"wallpaper",
         [](auto s, auto) {
             return std::make_shared<WallpaperCommand>(s.get(), s->wallpaperName(), QStringLiteral("custom_3"));
         },
         [](Scene3D& s) { return s.wallpaperName(); }, "custom_3"},
        {"solid color",
         [](auto s, auto) {
             return std::make_shared<SolidColorCommand>(s.get(), s->solidColorName(), QStringLiteral("#123456"));
         },
         [](Scene3D& s) { return s.solidColorName(); }, "#123456"},
        {"gradient",
         [](auto s, auto) {
             return std::make_shared<GradientCommand>(s.get(), s->gradientStyleName(),
                                                      QStringLiteral("90:000000-0|FFFFFF-100"));
         },
         [](Scene3D& s) { return s.gradientStyleName(); }, "90:000000-0|FFFFFF-100"},
        {"cursor scale",
         [](auto s, auto) { return std::make_shared<CursorScaleCommand>(s.get(), s->mouseBaseScale(), 3.5); },
         [](Scene3D& s) { return text(s.mouseBaseScale()); }, "3.5"},
        {"forced cursor",
         [](auto s, auto) {
             return std::make_shared<ForcedCursorTypeCommand>(s.get(), s->forcedCursorType(),
                                                              CursorType(CursorType::Kind::IBeam));
         },
         [](Scene3D& s) { return s.forcedCursorType() ? s.forcedCursorType()->rawValue() : QStringLiteral("none"); },
         "iBeam"},
        {"rotation intensity",
         [](auto s, auto) {
             return std::make_shared<RotationIntensityCommand>(s.get(), s->rotationIntensity(), 2.5f);
         },
         [](Scene3D& s) { return text(double(s.rotationIntensity())); }, "2.5"},
        {"cursor visibility",
         [](auto s, auto) { return std::make_shared<CursorVisibilityCommand>(s.get(), s->isCursorHidden(), true); },
         [](Scene3D& s) { return text(s.isCursorHidden()); }, "true"},
        {"custom background",
         [](auto s, auto) {
             return std::make_shared<CustomBackgroundSelectionCommand>(s.get(), s->backgroundType(),
                                                                       s->customBackgroundId(), QStringLiteral("abc"));
         },
         [](Scene3D& s) {
             return backgroundTypeNames.text(s.backgroundType()) + QLatin1Char(' ') +
                    s.customBackgroundId().value_or(QStringLiteral("none"));
         },
         "Custom abc"},
        {"microphone mute",
         [](auto s, auto vm) { return std::make_shared<MicrophoneMuteCommand>(s, vm, s->isMicrophoneMuted(), true); },
         [](Scene3D& s) { return text(s.isMicrophoneMuted()); }, "true"},
        {"system audio mute",
         [](auto s, auto vm) { return std::make_shared<SystemAudioMuteCommand>(s, vm, s->isSystemAudioMuted(), true); },
         [](Scene3D& s) { return text(s.isSystemAudioMuted()); }, "true"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString original = c.read(*scene);
        const QString changed = QString::fromLatin1(c.newValue);
        ASSERT_NE(original, changed);
        history.execute(c.make(scene, viewModel.get()));
        EXPECT_EQ(c.read(*scene), changed);
        history.undo();
        EXPECT_EQ(c.read(*scene), original);
        history.redo();
        EXPECT_EQ(c.read(*scene), changed);
        history.undo();
    }
}

TEST_F(SettingCommands, CameraConfigurationChangesReachTheFrameAtThePlayhead) {
    // Layout blocks off: the saved configuration is what the overlay shows.
    scene->setLayoutGroups({});
    viewModel->setCurrentTime(1.0);
    const auto config = scene->currentUserCameraConfig();
    const int before = modelChanges;
    history.execute(std::make_shared<CameraSizeCommand>(scene.get(), viewModel.get(), config->heightRatio(), 0.5f));
    EXPECT_EQ(config->heightRatio(), 0.5f);
    EXPECT_EQ(modelChanges, before); // the refresh is queued
    runQueuedWork();
    EXPECT_EQ(modelChanges, before + 1);
    EXPECT_EQ(scene->currentPlaybackTime(), 1.0);
    EXPECT_EQ(scene->cameraHeightRatio(), 0.5f);
    // Undo writes the old ratio into the same configuration object.
    history.undo();
    EXPECT_EQ(scene->currentUserCameraConfig(), config);
    EXPECT_NE(config->heightRatio(), 0.5f);
}

TEST_F(SettingCommands, AShadowCommandWithTheCurrentValueRedrawsNothing) {
    int redraws = 0;
    QObject::connect(scene.get(), &Scene3D::redrawRequested, [&] { ++redraws; });
    history.execute(std::make_shared<ShadowSizeCommand>(scene.get(), scene->shadowSize(), scene->shadowSize()));
    EXPECT_EQ(redraws, 0);
    history.execute(std::make_shared<ShadowSizeCommand>(scene.get(), scene->shadowSize(), scene->shadowSize() + 5));
    EXPECT_GT(redraws, 0);
}

// "Show cursor" always refreshes the cursor's look: a node that went out of step with the
// setting is shown again, although the cursor was never hidden.
TEST_F(SettingCommands, ShowingAShownCursorShowsItsShapeAgain) {
    scene->setForcedCursorType(CursorType(CursorType::Kind::Touch));
    scene->update(0);
    const SceneNodePtr touch = scene->cursorNodes().value(CursorType::Kind::Touch);
    ASSERT_TRUE(touch);
    ASSERT_FALSE(scene->isCursorHidden());
    ASSERT_FALSE(touch->hidden);
    touch->hidden = true;
    int redraws = 0;
    QObject::connect(scene.get(), &Scene3D::redrawRequested, [&] { ++redraws; });
    history.execute(std::make_shared<CursorVisibilityCommand>(scene.get(), false, false));
    EXPECT_FALSE(touch->hidden);
    EXPECT_EQ(scene->mouseNode(), touch);
    EXPECT_GT(redraws, 0);
}

TEST_F(SettingCommands, UndoingACustomBackgroundBringsBackTheKindInForceBefore) {
    scene->setBackgroundType(BackgroundType::Gradient);
    history.execute(std::make_shared<CustomBackgroundSelectionCommand>(scene.get(), BackgroundType::Gradient,
                                                                       std::nullopt, std::nullopt));
    EXPECT_EQ(scene->backgroundType(), BackgroundType::Custom);
    EXPECT_EQ(scene->customBackgroundId(), std::nullopt);
    history.undo();
    EXPECT_EQ(scene->backgroundType(), BackgroundType::Gradient);
}

TEST_F(SettingCommands, MutingKeepsTheSegmentVolumesSoUnmutingSoundsAgain) {
    scene->setTimeline({segment(0, 3, 0, 3, QStringLiteral("A")), segment(3, 6, 3, 6, QStringLiteral("B"))});
    scene->setSegmentMicrophoneVolume(QStringLiteral("A"), 0.5f);
    const QString volumes = segmentsText(scene->timeline());
    int modelNotices = modelChanges;

    history.execute(std::make_shared<MicrophoneMuteCommand>(scene, viewModel.get(), false, true));
    EXPECT_TRUE(scene->isMicrophoneMuted());
    EXPECT_EQ(segmentsText(scene->timeline()), volumes);
    EXPECT_EQ(modelChanges, ++modelNotices);

    // A second command unmutes: the flag clears and every segment sounds at its own volume.
    history.execute(std::make_shared<MicrophoneMuteCommand>(scene, viewModel.get(), true, false));
    EXPECT_FALSE(scene->isMicrophoneMuted());
    EXPECT_EQ(segmentsText(scene->timeline()), volumes);

    // Undoing the mute does not undo edits of the table made after it.
    history.undo();
    history.execute(std::make_shared<ChangeTimelineSystemVolumeCommand>(scene, viewModel.get(), QStringLiteral("B"),
                                                                        1.0f, 0.25f));
    history.undo();
    history.redo();
    EXPECT_EQ(segmentsText(scene->timeline()),
              QStringLiteral("[0.0,3.0]<[0.0,3.0]x1.0 mic 0.5 sys 1.0 | [3.0,6.0]<[3.0,6.0]x1.0 mic 1.0 sys 0.25"));
}

// Undoing a system-audio mute writes the segment table that sounds again, as saved records,
// before the history's own trace; the microphone's mute writes nothing of the kind.
TEST_F(SettingCommands, UndoingASystemAudioMuteTracesTheSegmentsThatSoundAgain) {
    TimelineGroup quiet = segment(3, 6, 3, 6, QStringLiteral("B"));
    quiet.systemVolume = 0.5f;
    scene->setTimeline({segment(0, 3, 0, 3, QStringLiteral("A")), quiet});
    const QString records =
        QStringLiteral("[{\"end_time\":3,\"id\":\"A\",\"is_skipped\":false,\"microphone_volume\":1,"
                       "\"original_end_time\":3,\"original_start_time\":0,\"speed\":1,\"start_time\":0,"
                       "\"system_volume\":1,\"type\":\"TIMELINE\"},"
                       "{\"end_time\":6,\"id\":\"B\",\"is_skipped\":false,\"microphone_volume\":1,"
                       "\"original_end_time\":6,\"original_start_time\":3,\"speed\":1,\"start_time\":3,"
                       "\"system_volume\":0.5,\"type\":\"TIMELINE\"}]");
    const auto output = [](const std::function<void()>& step) {
        testing::internal::CaptureStdout();
        step();
        return QString::fromStdString(testing::internal::GetCapturedStdout());
    };

    EXPECT_EQ(output([&] {
                  history.execute(std::make_shared<SystemAudioMuteCommand>(scene, viewModel.get(), false, true));
              }),
              QStringLiteral("Executed command: Mute system audio\n"));
    EXPECT_EQ(output([&] { history.undo(); }),
              QStringLiteral("undo ") + records + QStringLiteral("\nUndid command: Mute system audio\n"));
    EXPECT_FALSE(scene->isSystemAudioMuted());
    // Redoing and undoing the unmuting command trace the same way.
    history.redo();
    EXPECT_EQ(output([&] {
                  history.execute(std::make_shared<SystemAudioMuteCommand>(scene, viewModel.get(), true, false));
                  history.undo();
              }),
              QStringLiteral("Executed command: Unmute system audio\nundo ") + records +
                  QStringLiteral("\nUndid command: Unmute system audio\n"));
    EXPECT_TRUE(scene->isSystemAudioMuted());

    history.execute(std::make_shared<MicrophoneMuteCommand>(scene, viewModel.get(), false, true));
    EXPECT_EQ(output([&] { history.undo(); }), QStringLiteral("Undid command: Mute microphone\n"));
}

TEST_F(SettingCommands, SegmentVolumesChangeAndComeBack) {
    scene->setTimeline({segment(0, 3, 0, 3, QStringLiteral("A")), segment(3, 6, 3, 6, QStringLiteral("B"))});
    history.execute(std::make_shared<ChangeTimelineMicrophoneVolumeCommand>(scene, viewModel.get(), QStringLiteral("B"),
                                                                            1.0f, 0.5f));
    EXPECT_EQ(segmentsText(scene->timeline()),
              QStringLiteral("[0.0,3.0]<[0.0,3.0]x1.0 | [3.0,6.0]<[3.0,6.0]x1.0 mic 0.5 sys 1.0"));
    history.undo();
    EXPECT_EQ(segmentsText(scene->timeline()), QStringLiteral("[0.0,3.0]<[0.0,3.0]x1.0 | [3.0,6.0]<[3.0,6.0]x1.0"));
    // An id no segment has changes nothing, and the timeline still hears of it.
    const int before = modelChanges;
    history.execute(std::make_shared<ChangeTimelineSystemVolumeCommand>(scene, viewModel.get(), QStringLiteral("X"),
                                                                        1.0f, 0.0f));
    EXPECT_EQ(segmentsText(scene->timeline()), QStringLiteral("[0.0,3.0]<[0.0,3.0]x1.0 | [3.0,6.0]<[3.0,6.0]x1.0"));
    EXPECT_EQ(modelChanges, before + 1);
}

TEST_F(SettingCommands, CommandsWhoseSceneIsGoneAreRecordedAndDoNothing) {
    const EditCommandPtr shadow = std::make_shared<ShadowSizeCommand>(scene.get(), 1.0, 2.0);
    const EditCommandPtr size = std::make_shared<CameraSizeCommand>(scene.get(), viewModel.get(), 0.3f, 0.4f);
    QPointer<Scene3D> watched = scene.get();
    scene.reset();
    ASSERT_TRUE(watched.isNull());
    history.execute(shadow);
    history.execute(size);
    history.undo();
    runQueuedWork();
    EXPECT_EQ(history.undoStack().size(), 1);
    EXPECT_EQ(history.redoStack().size(), 1);
    EXPECT_EQ(shadow->description(), QStringLiteral("Change shadow size from 1.0 to 2.0"));
}

TEST_F(SettingCommands, AudioCommandsKeepTheirSceneAlive) {
    QPointer<Scene3D> watched = scene.get();
    history.execute(std::make_shared<MicrophoneMuteCommand>(scene, viewModel.get(), false, true));
    scene.reset();
    ASSERT_FALSE(watched.isNull());
    history.undo();
    EXPECT_FALSE(watched->isMicrophoneMuted());
    history.clearHistory();
    EXPECT_TRUE(watched.isNull());
}

TEST_F(SettingCommands, CommandsThatHoldTheSceneRefuseANullOne) {
    const std::shared_ptr<Scene3D> none;
    TimelineViewModel* vm = viewModel.get();
    const std::function<void()> makes[] = {
        [&] { MicrophoneMuteCommand(none, vm, false, true); },
        [&] { SystemAudioMuteCommand(none, vm, false, true); },
        [&] { ChangeTimelineMicrophoneVolumeCommand(none, vm, QStringLiteral("S"), 1.0f, 0.5f); },
        [&] { ChangeTimelineSystemVolumeCommand(none, vm, QStringLiteral("S"), 1.0f, 0.5f); },
        [&] { UpdateSceneIsManualCommand(none, vm, 0, false, true); },
        [&] { UpdateSceneCenterCommand(none, vm, 0, QPointF(1, 2), QPointF(3, 4)); },
    };
    for (const auto& make : makes)
        EXPECT_THROW(make(), std::invalid_argument);
}
