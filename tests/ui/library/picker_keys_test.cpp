// The built-in pickers driven from the real keyboard: Tab reaches the swatches, the scroll view
// follows the focus ring, so Return always chooses a swatch the user can see.

#include "library_panels_fixture.h"

#include "support/screenshots.h"
#include "support/test_support.h"
#include "support/xtest_input.h"
#include "ui/library/built_in_background_pickers.h"
#include "ui/library/swatch_grid.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <functional>

#include <X11/keysym.h>

using namespace qv;
using namespace qv::test;

namespace {

class PickerKeysTest : public LibraryPanelsTest {};

// Whether the view shows the whole of the cell, its focus ring's margin included.
bool showsCell(const BuiltInBackgroundPicker& picker, int index) {
    const QRect ring = SwatchGrid::cellRect(index).adjusted(-2, -2, 2, 2);
    const QRect shown(QPoint(0, picker.verticalScrollBar()->value()), picker.viewport()->size());
    return shown.contains(ring);
}

} // namespace

TEST_F(PickerKeysTest, TheViewFollowsTheFocusedSwatchDownAndBack) {
    struct Case {
        const char* name;
        std::function<BuiltInBackgroundPicker*(TimelineViewModel&)> make;
        std::function<QString(const Scene3D&)> value;
    };
    const Case cases[] = {
        {"solid colours", [](TimelineViewModel& m) { return new SolidColorSelector(m); },
         [](const Scene3D& s) { return s.solidColorName(); }},
        {"gradients", [](TimelineViewModel& m) { return new GradientSelector(m); },
         [](const Scene3D& s) { return s.gradientStyleName(); }},
    };
    XTestInput keyboard;
    ASSERT_TRUE(keyboard.isOpen()) << "no XTest on this display";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<BuiltInBackgroundPicker> picker(c.make(*model));
        show(*picker);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // The first Tab is on the swatches: the view around them is no stop of its own, which
        // would take the arrows to scroll and show no focus.
        keyboard.key(XK_Tab);
        ASSERT_TRUE(waitUntil([&] { return picker->grid().hasFocus(); }))
            << "Tab went to " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
        // No scroll bar takes the grid's width; the rows still scroll.
        EXPECT_FALSE(picker->verticalScrollBar()->isVisible());
        ASSERT_GT(picker->verticalScrollBar()->maximum(), 0);

        // Tab lands on the chosen swatch; from there down to the last row, a key at a time: the
        // focused swatch is in sight at every step.
        const int cells = int(picker->grid().cells().size());
        int focused = int(picker->values().indexOf(c.value(*scene)));
        ASSERT_GE(focused, 0);
        ASSERT_EQ(picker->grid().focusedAccessibleCell(), focused);
        while (focused + SwatchGrid::columns < cells) {
            keyboard.key(XK_Down);
            focused += SwatchGrid::columns;
            ASSERT_TRUE(waitUntil([&] { return showsCell(*picker, focused); }))
                << "swatch " << focused << " is out of sight";
        }
        EXPECT_GT(picker->verticalScrollBar()->value(), 0);
        saveScreenshot(*window, QStringLiteral("library_picker_keys_bottom_") + QString::fromLatin1(c.name).replace(' ', '_'));
        keyboard.key(XK_Return);
        ASSERT_TRUE(waitUntil([&] { return c.value(*scene) == picker->values()[focused]; }))
            << "Return did not choose the swatch in sight";

        // And back up to the first.
        while (focused >= SwatchGrid::columns) {
            keyboard.key(XK_Up);
            focused -= SwatchGrid::columns;
            ASSERT_TRUE(waitUntil([&] { return showsCell(*picker, focused); }))
                << "swatch " << focused << " is out of sight";
        }
        EXPECT_EQ(picker->verticalScrollBar()->value(), 0);
    }
}
