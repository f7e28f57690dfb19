// The watermarks page as a keyboard and a screen reader meet it: every control named in the
// interface's language in each state of the page, a preset's buttons named by their preset, the
// focus kept on a row when a preset goes, and Tab through the page the way it reads.
#include "watermark_panels_fixture.h"

#include "support/accessibility_walk.h"
#include "support/test_support.h"
#include "ui/common/own_keys.h"
#include "ui/common/switch_button.h"
#include "ui/library/custom_watermarks_panel.h"
#include "ui/library/inline_watermark_panel.h"
#include "ui/library/watermark_drop_zone.h"
#include "ui/library/watermark_grid.h"
#include "ui/library/watermark_presets_section.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace qv;
using namespace qv::test;

namespace {

QString spoken(QWidget& control) {
    return QAccessible::queryAccessibleInterface(&control)->text(QAccessible::Name);
}

std::string presetNames(const WatermarkPositionPresetManager& presets) {
    QStringList names;
    for (const WatermarkPositionPreset& preset : presets.presets())
        names << preset.name;
    return names.join(QStringLiteral(", ")).toStdString();
}

// The presets outlive a test: each starts without any.
void forgetPresets(WatermarkPositionPresetManager& presets) {
    while (!presets.presets().isEmpty())
        presets.deletePreset(presets.presets().first().id);
}

} // namespace

// The drop zone of an empty library is a button named by its title; the name field of a preset
// and its check and cross are named; each preset's buttons name the preset. In English and in
// Chinese, with nothing else the walk finds.
TEST_F(WatermarkPanelsTest, EachStateOfThePageNamesItsControlsInTheLanguage) {
    forgetPresets(*presets);
    CustomWatermarksPanel panel(*model, *watermarks, *presets);
    show(panel);
    ASSERT_TRUE(panel.placementPanel().dropZone().isVisible());
    expectKeyboardAndNames(*window, QStringLiteral("the drop zone"));
    {
        // One of its own: pressed, the page's would open the file dialog.
        WatermarkDropZone zone;
        bool asked = false;
        QObject::connect(&zone, &WatermarkDropZone::clicked, [&] { asked = true; });
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&zone);
        EXPECT_EQ(read->role(), QAccessible::Button);
        for (const auto& [language, name] : {std::pair{"en", "Upload Watermark"}, std::pair{"zh-Hans", "上传水印"}}) {
            InterfaceLanguage shown(language);
            EXPECT_EQ(read->text(QAccessible::Name), QString::fromUtf8(name)) << language;
        }
        ASSERT_TRUE(read->actionInterface());
        read->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_TRUE(asked);
    }

    uploadThroughButton(panel, {image(QStringLiteral("logo.png"), Qt::darkCyan, {100, 100})});
    WatermarkPresetsSection& section = panel.placementPanel().presetsSection();
    section.beginPresetNameEntry();
    section.nameField().setText(QStringLiteral("Alpha"));
    expectKeyboardAndNames(*window, QStringLiteral("naming a preset"));
    {
        InterfaceLanguage chinese("zh-Hans");
        EXPECT_EQ(spoken(section.nameField()), QStringLiteral("预设名称"));
        EXPECT_EQ(spoken(section.confirmButton()), QStringLiteral("保存预设"));
        EXPECT_EQ(spoken(section.cancelButton()), QStringLiteral("取消"));
    }
    section.submitName();
    presets->addPreset(QStringLiteral("Beta"), {0.2, 0.8}, 1.5, 16.0 / 9.0);
    expectKeyboardAndNames(*window, QStringLiteral("two presets"), {QStringLiteral("Alpha"), QStringLiteral("Beta")});
    ASSERT_EQ(section.applyButtons().size(), 2);
    const std::pair<const char*, QStringList> rows[] = {
        {"en", {"Apply Alpha", "Delete Alpha", "Apply Beta", "Delete Beta"}},
        {"zh-Hans", {"应用“Alpha”", "删除“Alpha”", "应用“Beta”", "删除“Beta”"}}};
    for (const auto& [language, names] : rows) {
        InterfaceLanguage shown(language);
        QStringList read;
        for (qsizetype k = 0; k < section.applyButtons().size(); ++k)
            read << spoken(*section.applyButtons()[k]) << spoken(*section.deleteButtons()[k]);
        EXPECT_EQ(read, names) << language;
    }
}

// Whichever way a preset's row goes, the focus it held goes to the same button of the row now
// in its place, else of the row before, else to the save button; a row that stays keeps it.
TEST_F(WatermarkPanelsTest, APresetThatGoesHandsTheFocusToTheNextRowThePreviousOrTheSaveButton) {
    forgetPresets(*presets);
    CustomWatermarksPanel panel(*model, *watermarks, *presets);
    show(panel);
    uploadThroughButton(panel, {image(QStringLiteral("logo.png"), Qt::darkCyan, {100, 100})});
    for (const char* name : {"Alpha", "Beta", "Gamma"})
        presets->addPreset(QString::fromLatin1(name), {0.5, 0.5}, 1.0, 16.0 / 9.0);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    WatermarkPresetsSection& section = panel.placementPanel().presetsSection();
    const auto focused = [] {
        return QApplication::focusWidget() ? spoken(*QApplication::focusWidget()).toStdString() : std::string();
    };

    section.deleteButtons()[1]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(section.deleteButtons()[1], Qt::Key_Space);
    EXPECT_EQ(presetNames(*presets), "Alpha, Gamma");
    EXPECT_EQ(focused(), "Delete Gamma") << "Space on a middle row";

    presets->addPreset(QStringLiteral("Delta"), {0.5, 0.5}, 1.0, 16.0 / 9.0);
    EXPECT_EQ(focused(), "Delete Gamma") << "a preset added";

    QTest::mouseClick(section.deleteButtons()[2], Qt::LeftButton);
    EXPECT_EQ(presetNames(*presets), "Alpha, Gamma");
    EXPECT_EQ(focused(), "Delete Gamma") << "a click on the last row";

    section.applyButtons()[0]->setFocus(Qt::TabFocusReason);
    presets->deletePreset(presets->presets()[0].id); // as another editor window does
    EXPECT_EQ(focused(), "Apply Gamma") << "the focused row deleted elsewhere";

    QTest::mouseClick(section.deleteButtons()[0], Qt::LeftButton);
    EXPECT_TRUE(presets->presets().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), &section.saveButton()) << "no row left";

    // A name given or dropped hands the keyboard back to the save button, never on to a preset's
    // Apply, where the next Space would move the watermark.
    presets->addPreset(QStringLiteral("Alpha"), {0.5, 0.5}, 1.0, 16.0 / 9.0);
    for (const bool given : {true, false}) {
        SCOPED_TRACE(given ? "a name given with Return" : "the name dropped with the cross");
        section.saveButton().clearFocus(); // Tab comes to it
        section.saveButton().setFocus(Qt::TabFocusReason);
        QTest::keyClick(&section.saveButton(), Qt::Key_Space);
        ASSERT_TRUE(section.nameField().isVisible());
        EXPECT_TRUE(hasKeyboardFocus(section.nameField()));
        QTest::keyClicks(&section.nameField(), QStringLiteral("Beta"));
        if (given) {
            QTest::keyClick(&section.nameField(), Qt::Key_Return);
        } else {
            section.cancelButton().setFocus(Qt::TabFocusReason);
            QTest::keyClick(&section.cancelButton(), Qt::Key_Space);
        }
        EXPECT_EQ(QApplication::focusWidget(), &section.saveButton()) << focused();
        EXPECT_TRUE(hasKeyboardFocus(section.saveButton()));
    }
}

// Tab goes through the page as it reads, from the switch through the images, the corners, the
// sliders and the save button to the presets, and on to what follows the page: with the drop
// zone, after an upload placed a new image, after another image was chosen and after a preset
// was added.
TEST_F(WatermarkPanelsTest, TabFollowsThePageFromTopToBottom) {
    forgetPresets(*presets);
    CustomWatermarksPanel panel(*model, *watermarks, *presets);
    show(panel);
    QPushButton after(QStringLiteral("After the page"));
    window->layout()->addWidget(&after);
    QApplication::processEvents();
    EXPECT_EQ(tabOrderFaults(panel), "") << "the drop zone";

    uploadThroughButton(panel, {image(QStringLiteral("logo.png"), Qt::darkCyan, {100, 100}),
                                image(QStringLiteral("mark.png"), Qt::darkRed, {100, 100})});
    ASSERT_TRUE(panel.placementPanel().watermark());
    QApplication::processEvents();
    EXPECT_EQ(tabOrderFaults(panel), "") << "an uploaded image placed";

    const QString other = panel.shownWatermarks()[0].id == panel.placementPanel().watermark()->id
                              ? panel.shownWatermarks()[1].id
                              : panel.shownWatermarks()[0].id;
    panel.selectWatermark(other);
    ASSERT_EQ(panel.placementPanel().watermark()->id, other);
    QApplication::processEvents();
    EXPECT_EQ(tabOrderFaults(panel), "") << "another image chosen";

    presets->addPreset(QStringLiteral("Alpha"), {0.5, 0.5}, 1.0, 16.0 / 9.0);
    QApplication::processEvents();
    EXPECT_EQ(tabOrderFaults(panel), "") << "a preset added";
    // The stops that matter most, in the page's order.
    QList<QWidget*> expected{&panel.enableSwitch(), &panel.uploadButton(), &panel.grid()};
    for (WatermarkCorner corner : {WatermarkCorner::TopLeft, WatermarkCorner::TopRight, WatermarkCorner::BottomLeft,
                                   WatermarkCorner::BottomRight})
        expected << &panel.placementPanel().cornerButton(corner);
    WatermarkPresetsSection& section = panel.placementPanel().presetsSection();
    expected << &section.saveButton() << section.applyButtons()[0] << section.deleteButtons()[0] << &after;
    QList<QWidget*> visited;
    for (QWidget* widget = expected[0]; widget && visited.size() < 100; widget = widget->nextInFocusChain())
        if (expected.contains(widget) && !visited.contains(widget))
            visited << widget;
        else if (visited.contains(widget))
            break;
    EXPECT_EQ(visited, expected);
}

// A name another preset has is saved as it is, without a word: both are listed, and deleting
// one leaves the other.
TEST_F(WatermarkPanelsTest, APresetNameInUseMakesASecondPresetOfThatName) {
    forgetPresets(*presets);
    CustomWatermarksPanel panel(*model, *watermarks, *presets);
    show(panel);
    uploadThroughButton(panel, {image(QStringLiteral("logo.png"), Qt::darkCyan, {100, 100})});
    WatermarkPresetsSection& section = panel.placementPanel().presetsSection();
    for (const WatermarkCorner corner : {WatermarkCorner::TopLeft, WatermarkCorner::BottomRight}) {
        panel.placementPanel().selectCorner(corner);
        section.beginPresetNameEntry();
        section.nameField().setText(QStringLiteral("Alpha"));
        section.submitName();
    }
    ASSERT_EQ(presetNames(*presets), "Alpha, Alpha");
    EXPECT_NE(presets->presets()[0].position, presets->presets()[1].position);
    ASSERT_EQ(section.deleteButtons().size(), 2);
    const QString second = presets->presets()[1].id;
    section.deleteButtons()[0]->click();
    ASSERT_EQ(presets->presets().size(), 1);
    EXPECT_EQ(presets->presets()[0].id, second);
    EXPECT_EQ(section.applyButtons().size(), 1);
}

// An upload through the drop zone by keyboard fills the library and the drop zone goes: the
// keyboard goes on with the new image in the grid, not out of the page.
TEST_F(WatermarkPanelsTest, AnUploadThroughTheDropZoneLeavesTheKeyboardOnTheNewImage) {
    CustomWatermarksPanel panel(*model, *watermarks, *presets);
    show(panel);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    InlineWatermarkPanel& placement = panel.placementPanel();
    ASSERT_TRUE(placement.dropZone().isVisible());
    placement.dropZone().setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(placement.dropZone().hasFocus());
    uploadThroughDropZone(placement, {image(QStringLiteral("logo.png"), Qt::darkCyan, {100, 100})});
    ASSERT_TRUE(waitUntil([&] { return panel.grid().isVisible() && panel.grid().watermarks().size() == 1; }));
    EXPECT_TRUE(waitUntil([&] { return panel.grid().hasFocus(); }))
        << "the keyboard is on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
}
