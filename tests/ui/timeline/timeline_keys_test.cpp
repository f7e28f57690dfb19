#include "timeline_fixture.h"

#include "ui/common/text_field_focus_manager.h"
#include "ui/timeline/playback_controls.h"
#include "ui/timeline/scissors_cursor.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace qv;
using namespace qv::test;

namespace {

// A window with a text field and the transport, as the editor has them.
class TimelineKeysTest : public TimelineTest {
public:
    void SetUp() override {
        TimelineTest::SetUp();
        window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window.get());
        field = new QLineEdit(window.get());
        other = new QLineEdit(window.get());
        controls = new PlaybackControls(*viewModel, window.get());
        column->addWidget(field);
        column->addWidget(other);
        column->addWidget(controls);
        TextFieldFocusManager::shared().track(field);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override {
        window.reset();
        TextFieldFocusManager::shared().setTextFieldFocused(false);
        TimelineTest::TearDown();
    }

    std::unique_ptr<QWidget> window;
    QLineEdit* field = nullptr;
    QLineEdit* other = nullptr; // a field nobody registered
    PlaybackControls* controls = nullptr;
};

} // namespace

TEST_F(TimelineKeysTest, TheFocusFlagFollowsARegisteredField) {
    other->setFocus();
    EXPECT_FALSE(TextFieldFocusManager::shared().isTextFieldFocused());
    field->setFocus();
    EXPECT_TRUE(TextFieldFocusManager::shared().isTextFieldFocused());
    other->setFocus(); // not registered
    EXPECT_FALSE(TextFieldFocusManager::shared().isTextFieldFocused());
    field->setFocus();
    delete field; // gone while focused: no focus-out comes
    field = nullptr;
    EXPECT_FALSE(TextFieldFocusManager::shared().isTextFieldFocused());
}

// Space toggles with or without modifiers held; a field keeps every Space, typed or not.
TEST_F(TimelineKeysTest, SpaceTogglesPlaybackUnlessTheUserTypes) {
    const Qt::KeyboardModifiers modifiers[] = {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier,
                                               Qt::ControlModifier | Qt::ShiftModifier};
    window->setFocus();
    ASSERT_FALSE(TextFieldFocusManager::shared().isTextFieldFocused());
    const auto printed = [] {
        return QString::fromStdString(testing::internal::GetCapturedStdout()).split(u'\n', Qt::SkipEmptyParts);
    };
    const QString toggled = QStringLiteral("Keyboard shortcut: Toggle playback with Space");
    for (const Qt::KeyboardModifiers held : modifiers) {
        testing::internal::CaptureStdout();
        QTest::keyClick(window.get(), Qt::Key_Space, held);
        EXPECT_TRUE(viewModel->isPlaying()) << held.toInt();
        QTest::keyClick(window.get(), Qt::Key_Space, held);
        EXPECT_FALSE(viewModel->isPlaying()) << held.toInt();
        EXPECT_EQ(printed().filter(QStringLiteral("Keyboard shortcut")), QStringList(2, toggled)) << held.toInt();
    }

    // Typing into a field inserts the space and leaves playback alone.
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("a b"));
    EXPECT_EQ(field->text(), QStringLiteral("a b"));
    EXPECT_FALSE(viewModel->isPlaying());
    other->setFocus();
    QTest::keyClicks(other, QStringLiteral("c d"));
    EXPECT_EQ(other->text(), QStringLiteral("c d"));
    EXPECT_FALSE(viewModel->isPlaying());
    testing::internal::CaptureStdout();
    for (QLineEdit* typing : {field, other})
        for (const Qt::KeyboardModifiers held : modifiers) {
            typing->setFocus();
            QTest::keyClick(typing, Qt::Key_Space, held);
            EXPECT_FALSE(viewModel->isPlaying()) << held.toInt();
        }
    EXPECT_TRUE(printed().filter(QStringLiteral("Keyboard shortcut")).isEmpty());
}

TEST(ScissorsCursor, ACentredQuarterTurnedPictureEachTime) {
    const QCursor first = makeScissorsCursor();
    const QCursor second = makeScissorsCursor();
    EXPECT_EQ(first.shape(), Qt::BitmapCursor);
    EXPECT_EQ(first.pixmap().size(), QSize(32, 32));
    EXPECT_EQ(first.hotSpot(), QPoint(16, 16));
    EXPECT_EQ(first.pixmap().toImage(), second.pixmap().toImage());
    // The 24-point symbol leaves a margin: the corners stay clear.
    const QImage image = first.pixmap().toImage();
    for (const QPoint corner : {QPoint(0, 0), QPoint(31, 0), QPoint(0, 31), QPoint(31, 31)})
        EXPECT_EQ(qAlpha(image.pixel(corner)), 0);
    int opaque = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            opaque += qAlpha(image.pixel(x, y)) > 0;
    EXPECT_GT(opaque, 60);
}
