#include "timeline_fixture.h"

#include "project/localization_tables.h"
#include "support/screenshots.h"
#include "ui/common/text_field_focus_manager.h"
#include "ui/common/named_colors.h"
#include "ui/common/text_styles.h"
#include "ui/timeline/block_menus.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QTest>
#include <QWidgetAction>

#include <functional>
#include <memory>
#include <optional>

using namespace qv;
using namespace qv::test;

namespace {

class BlockMenusTest : public TimelineTest {
public:
    std::unique_ptr<QMenu> zoomMenu(qsizetype index) {
        return std::unique_ptr<QMenu>(makeZoomBlockMenu(*viewModel, scene->scenes()[index], index));
    }
    std::unique_ptr<QMenu> videoMenu(qsizetype index) {
        return std::unique_ptr<QMenu>(makeVideoBlockMenu(*viewModel, scene->timeline()[index], index));
    }
    std::unique_ptr<QMenu> layoutMenu(qsizetype index) {
        return std::unique_ptr<QMenu>(makeLayoutBlockMenu(*viewModel, scene->layoutGroups()[index], index));
    }
    // The value items of a submenu that carry the check mark.
    static QStringList checked(QMenu& menu, const QString& submenu) {
        QStringList names;
        for (QAction* action : findEntry(menu, submenu)->menu()->actions()) {
            if (action->property(currentValueProperty).toBool())
                names.append(action->objectName());
        }
        return names;
    }
};

} // namespace

TEST_F(BlockMenusTest, ZoomMenuEntries) {
    auto menu = zoomMenu(1);
    EXPECT_EQ(entryNames(*menu),
              QStringList({"remove", "duplicate", "disable", "Split at playhead", "-", "change_zoom_level",
                           "apply_zoom_to_all", "-", "disable_all_zoom_ranges", "enable_all_zoom_ranges",
                           "remove_all_zoom_ranges"}));
    EXPECT_EQ(findEntry(*menu, "remove")->shortcut(), QKeySequence(Qt::Key_Delete));
    EXPECT_EQ(findEntry(*menu, "Split at playhead")->shortcut(), QKeySequence(Qt::Key_C));
    EXPECT_EQ(entryNames(*findEntry(*menu, "change_zoom_level")->menu()),
              QStringList({"1.0", "1.2", "1.4", "1.6", "1.8", "2.0", "2.2", "2.4", "2.6", "3.0"}));
    EXPECT_EQ(findEntry(*menu, "change_zoom_level/2.6")->shortcut(), QKeySequence(Qt::Key_9));
    EXPECT_EQ(findEntry(*menu, "change_zoom_level/3.0")->shortcut(), QKeySequence(Qt::Key_0));

    // A disabled block offers "enable".
    viewModel->toggleSceneDisabled(1);
    EXPECT_NE(findEntry(*zoomMenu(1), "enable"), nullptr);

    // "remove" stands aside while a text field has the keyboard focus.
    TextFieldFocusManager::shared().setTextFieldFocused(true);
    EXPECT_FALSE(findEntry(*zoomMenu(1), "remove")->isEnabled());
    TextFieldFocusManager::shared().setTextFieldFocused(false);
    EXPECT_TRUE(findEntry(*zoomMenu(1), "remove")->isEnabled());
}

TEST_F(BlockMenusTest, ZoomLevelCheckMark) {
    const struct {
        float zoom;
        QStringList checked;
    } cases[] = {{2.0f, {"2.0"}}, {2.004f, {"2.0"}}, {2.8f, {}}, {1.0f, {"1.0"}}};
    for (const auto& c : cases) {
        QList<TimelineZoomGroup> blocks = scene->scenes();
        blocks[1].zoom = c.zoom;
        scene->setScenes(blocks);
        auto menu = zoomMenu(1);
        EXPECT_EQ(checked(*menu, "change_zoom_level"), c.checked) << c.zoom;
    }
}

// Each zoom level is a row: the level at the left and, at the right edge, the check mark on the
// block's level followed 4 apart by the key that picks it, smaller and in the secondary colour.
TEST_F(BlockMenusTest, ZoomLevelRowsShowTheLevelThenTheCheckAndTheKey) {
    auto menu = zoomMenu(1); // the block's zoom is 2.0
    QMenu* levels = findEntry(*menu, QStringLiteral("change_zoom_level"))->menu();
    levels->popup(QPoint(300, 20));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(levels));
    const QStringList keys{"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
    ASSERT_EQ(levels->actions().size(), keys.size());
    std::optional<int> keysRight;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        QAction* entry = levels->actions()[i];
        SCOPED_TRACE(entry->objectName().toStdString());
        auto* drawn = qobject_cast<QWidgetAction*>(entry);
        ASSERT_NE(drawn, nullptr);
        QWidget* row = drawn->defaultWidget();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->geometry(), levels->actionGeometry(entry));
        auto* level = row->findChild<QLabel*>(QStringLiteral("levelText"));
        auto* key = row->findChild<QLabel*>(QStringLiteral("keyLabel"));
        auto* check = row->findChild<QLabel*>(QStringLiteral("checkSymbol"));
        ASSERT_TRUE(level && key);
        EXPECT_EQ(level->text(), entry->objectName());
        EXPECT_EQ(key->text(), keys[i]);
        EXPECT_EQ(entry->shortcut(), QKeySequence(keys[i]));

        EXPECT_LT(level->geometry().left(), 12);
        EXPECT_LT(level->geometry().right(), key->geometry().left());
        // The keys stand at the right edge, one under another.
        EXPECT_GE(key->geometry().right(), row->width() - 16);
        if (!keysRight)
            keysRight = key->geometry().right();
        EXPECT_EQ(key->geometry().right(), *keysRight);
        EXPECT_NEAR(key->geometry().center().y(), level->geometry().center().y(), 1);

        EXPECT_EQ(key->palette().color(QPalette::WindowText), NamedColor::secondaryText());
        EXPECT_EQ(key->font().pixelSize(), 12);
        EXPECT_EQ(key->font().weight(), QFont::Medium);
        EXPECT_EQ(level->palette().color(QPalette::WindowText), levels->palette().color(QPalette::WindowText));

        const bool current = entry->objectName() == QStringLiteral("2.0");
        ASSERT_EQ(check != nullptr, current);
        if (current) {
            EXPECT_TRUE(check->isVisible());
            EXPECT_GT(check->geometry().left(), level->geometry().right());
            EXPECT_EQ(key->geometry().left() - (check->geometry().right() + 1), 4);
            EXPECT_NEAR(check->geometry().center().y(), key->geometry().center().y(), 1);
        }
    }
    levels->close();
}

TEST_F(BlockMenusTest, ZoomMenuEntriesBecomeOneCommandEach) {
    viewModel->setCurrentTime(3);
    const struct {
        const char* entry;
        const char* description; // empty: refused, nothing recorded
        const char* blocks;
    } cases[] = {
        {"change_zoom_level/3.0", "Update scene at index 1 zoom from 2.0 to 3.0",
         "[0.5,1.5]x1.5 | [2.0,4.0]x3.0 | [5.0,5.8]x1.2"},
        {"disable", "Disable scene at index 1", "[0.5,1.5]x1.5 | [2.0,4.0]x2.0 D | [5.0,5.8]x1.2"},
        {"Split at playhead", "Cut zoom range at time 3.0",
         "[0.5,1.5]x1.5 | [2.0,3.0]x2.0 | [3.0,4.0]x2.0 | [5.0,5.8]x1.2"},
        {"apply_zoom_to_all", "Apply zoom 2.0 to all scenes", "[0.5,1.5]x2.0 | [2.0,4.0]x2.0 | [5.0,5.8]x2.0"},
        {"disable_all_zoom_ranges", "Disable all scenes",
         "[0.5,1.5]x1.5 D | [2.0,4.0]x2.0 D | [5.0,5.8]x1.2 D"},
        {"remove_all_zoom_ranges", "Remove all zoom ranges", ""},
        {"remove", "Remove scene at index 1", "[0.5,1.5]x1.5 | [5.0,5.8]x1.2"},
        {"duplicate", "", "[0.5,1.5]x1.5 | [2.0,4.0]x2.0 | [5.0,5.8]x1.2"}, // 2 s do not fit before 5
    };
    const QString before = blocksText(scene->scenes());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        const qsizetype commands = history.undoStack().size();
        auto menu = zoomMenu(1);
        QAction* entry = findEntry(*menu, QString::fromUtf8(c.entry));
        ASSERT_NE(entry, nullptr);
        entry->trigger();
        EditingTest::runQueuedWork();
        EXPECT_EQ(blocksText(scene->scenes()), QString::fromLatin1(c.blocks));
        if (*c.description) {
            EXPECT_EQ(history.undoStack().size(), commands + 1);
            EXPECT_EQ(lastCommand(), QString::fromLatin1(c.description));
            history.undo();
            EditingTest::runQueuedWork();
        } else {
            EXPECT_EQ(history.undoStack().size(), commands);
        }
        EXPECT_EQ(blocksText(scene->scenes()), before);
    }
}

TEST_F(BlockMenusTest, VideoMenuEntriesAndWhatTheyAllow) {
    auto menu = videoMenu(0);
    EXPECT_EQ(entryNames(*menu), QStringList({"remove", "Split at playhead", "-", "Merge with previous",
                                              "Merge with next", "speed_menu", "system_volume",
                                              "microphone_volume"}));
    EXPECT_EQ(findEntry(*menu, "speed_menu")->menu()->actions().size(), 15);
    EXPECT_EQ(entryNames(*findEntry(*menu, "system_volume")->menu()),
              QStringList({"0%", "10%", "20%", "25%", "30%", "40%", "50%", "60%", "70%", "75%", "80%", "90%",
                           "100%"}));
    EXPECT_TRUE(findEntry(*menu, "remove")->isEnabled());
    EXPECT_FALSE(findEntry(*menu, "Merge with previous")->isEnabled()); // the first segment
    EXPECT_TRUE(findEntry(*menu, "Merge with next")->isEnabled());      // V1 and V2 meet in the recording
    EXPECT_FALSE(findEntry(*videoMenu(1), "Merge with next")->isEnabled());

    // Merging is offered only where it would be accepted.
    const struct {
        const char* name;
        TimelineGroup second;
        bool mergeable;
    } neighbours[] = {
        {"touching on the timeline and in the recording", segment(2.005, 6, 2, 6, "V2"), true},
        {"0.02 s apart", segment(2.02, 6, 2.02, 6, "V2"), false},
        {"a cut-out stretch between them in the recording", segment(2, 6, 3, 7, "V2"), false},
        {"another speed", segment(2, 6, 2, 10, "V2", 2.0f), false},
    };
    for (const auto& c : neighbours) {
        scene->setTimeline({segment(0, 2, 0, 2, "V1"), c.second});
        EXPECT_EQ(findEntry(*videoMenu(1), "Merge with previous")->isEnabled(), c.mergeable) << c.name;
        EXPECT_EQ(findEntry(*videoMenu(0), "Merge with next")->isEnabled(), c.mergeable) << c.name;
    }

    // One segment: nothing to remove, still something to split.
    scene->setTimeline({segment(0, 6, 0, 6, "V1")});
    auto single = videoMenu(0);
    EXPECT_FALSE(findEntry(*single, "remove")->isEnabled());
    EXPECT_TRUE(findEntry(*single, "Split at playhead")->isEnabled());
}

TEST_F(BlockMenusTest, VideoValueCheckMarks) {
    const struct {
        float speed, system, microphone;
        QStringList speedChecked, systemChecked, microphoneChecked;
    } cases[] = {
        {1.005f, 0.25f, 1.0f, {"1.0x"}, {"25%"}, {"100%"}},
        {1.02f, 0.3f, 0.0f, {}, {"30%"}, {"0%"}},
        {10.0f, 0.33f, 0.75f, {"10.0x"}, {}, {"75%"}},
    };
    for (const auto& c : cases) {
        TimelineGroup first = segment(0, 2, 0, 2, "V1", c.speed);
        first.systemVolume = c.system;
        first.microphoneVolume = c.microphone;
        scene->setTimeline({first, segment(2, 6, 2, 6, "V2")});
        auto menu = videoMenu(0);
        EXPECT_EQ(checked(*menu, "speed_menu"), c.speedChecked) << c.speed;
        EXPECT_EQ(checked(*menu, "system_volume"), c.systemChecked) << c.system;
        EXPECT_EQ(checked(*menu, "microphone_volume"), c.microphoneChecked) << c.microphone;
    }
}

// A muted source's volume menu says so above the segment's own volume, which still applies
// once the source is unmuted.
TEST_F(BlockMenusTest, AMutedSourceSaysSoInItsVolumeMenu) {
    const QStringList levels{"0%", "10%", "20%", "25%", "30%", "40%", "50%", "60%", "70%", "75%", "80%", "90%", "100%"};
    scene->setIsMicrophoneMuted(true);
    auto menu = videoMenu(0);
    EXPECT_EQ(entryNames(*findEntry(*menu, "microphone_volume")->menu()), QStringList({"Microphone muted", "-"}) + levels);
    EXPECT_FALSE(findEntry(*menu, "microphone_volume/Microphone muted")->isEnabled());
    EXPECT_FALSE(findEntry(*menu, "microphone_volume")->icon().isNull());
    EXPECT_EQ(entryNames(*findEntry(*menu, "system_volume")->menu()), levels);
    EXPECT_TRUE(findEntry(*menu, "system_volume")->icon().isNull());
    EXPECT_EQ(checked(*menu, "microphone_volume"), QStringList({"100%"}));
    findEntry(*menu, "microphone_volume/50%")->trigger();
    EXPECT_EQ(lastCommand(), QStringLiteral("Change timeline microphone volume for segment V1 from 1.0 to 0.5"));

    scene->setIsMicrophoneMuted(false);
    scene->setIsSystemAudioMuted(true);
    menu = videoMenu(0);
    EXPECT_EQ(entryNames(*findEntry(*menu, "microphone_volume")->menu()), levels);
    EXPECT_EQ(entryNames(*findEntry(*menu, "system_volume")->menu()), QStringList({"System audio muted", "-"}) + levels);
}

TEST_F(BlockMenusTest, VideoMenuEntriesBecomeOneCommandEach) {
    viewModel->setCurrentTime(4); // in V2, whichever menu is open
    const struct {
        qsizetype segment;
        const char* entry;
        const char* description;
    } cases[] = {
        {0, "remove", "Skip timeline segment V1"},
        {0, "Split at playhead", "Cut timeline at time 4.0"},
        {0, "Merge with next", "Merge timeline segments V1 and V2"},
        {1, "Merge with previous", "Merge timeline segments V1 and V2"},
        {0, "speed_menu/2.0x", "Change timeline speed for segment V1 from 1.0x to 2.0x"},
        {0, "speed_menu/1.0x", "Change timeline speed for segment V1 from 1.0x to 1.0x"}, // still a step
        {1, "system_volume/25%", "Change timeline system volume for segment V2 from 1.0 to 0.25"},
        {1, "microphone_volume/0%", "Change timeline microphone volume for segment V2 from 1.0 to 0.0"},
    };
    const QString before = segmentsText(scene->timeline());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        const qsizetype commands = history.undoStack().size();
        auto menu = videoMenu(c.segment);
        QAction* entry = findEntry(*menu, QString::fromUtf8(c.entry));
        ASSERT_NE(entry, nullptr);
        entry->trigger();
        EditingTest::runQueuedWork();
        EXPECT_EQ(history.undoStack().size(), commands + 1);
        EXPECT_EQ(lastCommand(), QString::fromLatin1(c.description));
        history.undo();
        EditingTest::runQueuedWork();
        EXPECT_EQ(segmentsText(scene->timeline()), before);
    }
    // A volume item changes that one volume of that one segment.
    findEntry(*videoMenu(1), "microphone_volume/0%")->trigger();
    EXPECT_EQ(segmentsText(scene->timeline()), QStringLiteral("[0.0,2.0]<[0.0,2.0]x1.0 | [2.0,6.0]<[2.0,6.0]x1.0 mic 0.0 sys 1.0"));
}

TEST_F(BlockMenusTest, LayoutMenuEntries) {
    auto menu = layoutMenu(1);
    EXPECT_EQ(entryNames(*menu), QStringList({"切换布局模式", "-", "remove", "duplicate", "disable"}));
    EXPECT_EQ(entryNames(*findEntry(*menu, "切换布局模式")->menu()),
              QStringList({"default", "closed", "fullscreen"}));
    EXPECT_EQ(checked(*menu, "切换布局模式"), QStringList({"closed"}));

    scene->setLayoutGroups({layoutBlock(1, 3, LayoutGroupType::Base, "L1")});
    EXPECT_EQ(checked(*layoutMenu(0), "切换布局模式"), QStringList());

    const qsizetype commands = history.undoStack().size();
    findEntry(*layoutMenu(0), "切换布局模式/fullscreen")->trigger();
    EditingTest::runQueuedWork();
    EXPECT_EQ(lastCommand(), QStringLiteral("Update layout type at index 0 from base to fullscreen"));
    findEntry(*layoutMenu(0), "disable")->trigger();
    EditingTest::runQueuedWork();
    EXPECT_EQ(lastCommand(), QStringLiteral("Disable layout at index 0"));
    EXPECT_NE(findEntry(*layoutMenu(0), "enable"), nullptr);
    EXPECT_EQ(history.undoStack().size(), commands + 2);

    TextFieldFocusManager::shared().setTextFieldFocused(true);
    auto focused = layoutMenu(0);
    EXPECT_FALSE(findEntry(*focused, "remove")->isEnabled());
    findEntry(*focused, "remove")->trigger(); // a shortcut that slipped through does nothing
    EXPECT_EQ(scene->layoutGroups().size(), 1);
    TextFieldFocusManager::shared().setTextFieldFocused(false);
}

// The block menus as a user sees them, in English and in Simplified Chinese: every entry reads
// its text in the language, an entry that cannot act is greyed, and in each list of values the
// block's own value, and it alone, carries the check mark.
TEST_F(BlockMenusTest, MenusReadTheirEntriesAndMarkTheBlocksValue) {
    struct Shown {
        const char* name;
        std::function<std::unique_ptr<QMenu>()> make;
        const char* submenu;
        const char* current;  // the value the block has
        const char* disabled; // an entry that cannot act, or none
    };
    const Shown menus[] = {
        {"timeline_menu_zoom_block", [&] { return zoomMenu(1); }, "change_zoom_level", "2.0", nullptr},
        {"timeline_menu_video_block", [&] { return videoMenu(0); }, "speed_menu", "1.0x", "Merge with previous"},
        {"timeline_menu_layout_block", [&] { return layoutMenu(1); }, "切换布局模式", "closed", nullptr},
    };
    const auto darkest = [](const QImage& picture, const QRect& area) {
        int darkest = 255;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                darkest = std::min(darkest, qGray(picture.pixel(x, y)));
        return darkest;
    };
    // A value drawn by the menu has its check mark in the icon column, left of the text; a zoom
    // level's row of its own has it between the level and the key.
    const auto iconArea = [](QMenu& open, QAction* entry) {
        const QRect row = open.actionGeometry(entry);
        auto* drawn = qobject_cast<QWidgetAction*>(entry);
        if (!drawn)
            return QRect(row.left(), row.top(), 26, row.height());
        const QWidget* own = drawn->defaultWidget();
        const QRect level = own->findChild<QLabel*>(QStringLiteral("levelText"))->geometry();
        const QRect key = own->findChild<QLabel*>(QStringLiteral("keyLabel"))->geometry();
        return QRect(level.right() + 1, key.top(), key.left() - level.right() - 1, key.height()).translated(own->pos());
    };
    const auto textArea = [](QMenu& open, QAction* entry) {
        const QRect row = open.actionGeometry(entry);
        return qobject_cast<QWidgetAction*>(entry) ? row : row.adjusted(28, 0, 0, 0);
    };
    const auto ink = [](const QColor& c) { return qGray(c.rgb()) < 160; };
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        LocalizationTables texts;
        texts.setTableName(QString::fromLatin1(language));
        QCoreApplication::installTranslator(&texts);
        const QHash<QString, QString>& table = LocalizationTables::table(QString::fromLatin1(language));
        QImage checkMark; // as the first list shows it
        for (const Shown& shown : menus) {
            SCOPED_TRACE(shown.name);
            std::unique_ptr<QMenu> menu = shown.make();
            QMenu* submenu = findEntry(*menu, QString::fromUtf8(shown.submenu))->menu();
            for (QMenu* open : {menu.get(), submenu}) {
                open->popup(open == menu.get() ? QPoint(20, 20) : QPoint(300, 20));
                ASSERT_TRUE(QTest::qWaitForWindowExposed(open));
                const QImage picture = grabbed(*open);
                const QString name = QString::fromLatin1(shown.name) + (open == submenu ? QStringLiteral("_submenu") : QString());
                saveScreenshot(picture, language == std::string("en") ? name : name + QStringLiteral("_zh_hans"));
                if (open == submenu) {
                    QAction* current = findEntry(*submenu, QString::fromUtf8(shown.current));
                    ASSERT_TRUE(current);
                    const QImage mark = picture.copy(iconArea(*open, current));
                    if (!qobject_cast<QWidgetAction*>(current)) {
                        if (checkMark.isNull())
                            checkMark = mark;
                        EXPECT_EQ(mark, checkMark) << "no check mark on " << shown.current;
                    }
                    EXPECT_GT(countPixels(mark, mark.rect(), ink), 10) << "no check mark on " << shown.current;
                }
                for (QAction* entry : open->actions()) {
                    if (entry->isSeparator())
                        continue;
                    const QString key = entry->objectName();
                    SCOPED_TRACE(key.toStdString());
                    if (table.contains(key)) {
                        EXPECT_EQ(entry->text(), table.value(key));
                    }
                    EXPECT_GT(countPixels(picture, textArea(*open, entry), ink), 10) << "no text";
                    const bool greyed = shown.disabled && key == QString::fromUtf8(shown.disabled);
                    EXPECT_EQ(entry->isEnabled(), !greyed);
                    EXPECT_EQ(darkest(picture, textArea(*open, entry)) > 100, greyed) << "greyed";
                    if (open != submenu)
                        continue;
                    if (key != QString::fromUtf8(shown.current)) {
                        const QImage mark = picture.copy(iconArea(*open, entry));
                        if (qobject_cast<QWidgetAction*>(entry)) {
                            EXPECT_EQ(countPixels(mark, mark.rect(), ink), 0) << "a check mark on another value";
                        } else {
                            EXPECT_NE(mark, checkMark) << "a check mark on another value";
                        }
                    }
                }
                open->close();
            }
        }
        QCoreApplication::removeTranslator(&texts);
    }
}

// The keys shown beside the entries act in the open menu (a submenu's while it is open),
// without modifiers; a greyed entry's key does nothing.
TEST_F(BlockMenusTest, TheKeysBesideTheEntriesActInTheOpenMenu) {
    viewModel->setCurrentTime(3);
    const struct {
        const char* name;
        std::function<std::unique_ptr<QMenu>()> make;
        const char* submenu; // opened first, or none
        Qt::Key key;
        const char* description; // empty: nothing recorded
    } cases[] = {
        {"C splits the zoom block", [&] { return zoomMenu(1); }, nullptr, Qt::Key_C, "Cut zoom range at time 3.0"},
        {"Delete removes the zoom block", [&] { return zoomMenu(1); }, nullptr, Qt::Key_Delete,
         "Remove scene at index 1"},
        {"Backspace removes it too", [&] { return zoomMenu(1); }, nullptr, Qt::Key_Backspace,
         "Remove scene at index 1"},
        {"0 picks 3.0", [&] { return zoomMenu(1); }, "change_zoom_level", Qt::Key_0,
         "Update scene at index 1 zoom from 2.0 to 3.0"},
        {"C splits the segment", [&] { return videoMenu(1); }, nullptr, Qt::Key_C, "Cut timeline at time 3.0"},
        {"X is no entry's key", [&] { return videoMenu(1); }, nullptr, Qt::Key_X, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype commands = history.undoStack().size();
        std::unique_ptr<QMenu> menu = c.make();
        menu->popup(QPoint(20, 20));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
        QMenu* open = menu.get();
        if (c.submenu) {
            open = findEntry(*menu, QString::fromLatin1(c.submenu))->menu();
            open->popup(QPoint(300, 20));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(open));
        }
        QTest::keyClick(open, c.key);
        EditingTest::runQueuedWork();
        if (!*c.description) {
            EXPECT_EQ(history.undoStack().size(), commands);
            continue;
        }
        ASSERT_EQ(history.undoStack().size(), commands + 1);
        EXPECT_EQ(lastCommand(), QString::fromLatin1(c.description));
        EXPECT_FALSE(menu->isVisible());
        history.undo();
        EditingTest::runQueuedWork();
    }

    // One segment left: "remove" is greyed, and so is its key.
    scene->setTimeline({scene->timeline().first()});
    std::unique_ptr<QMenu> menu = videoMenu(0);
    menu->popup(QPoint(20, 20));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
    QTest::keyClick(menu.get(), Qt::Key_Delete);
    EditingTest::runQueuedWork();
    EXPECT_EQ(scene->timeline().size(), 1);
    EXPECT_TRUE(history.undoStack().isEmpty());
}

// An entry's symbol stands beside its text as big as the text, in every block menu and submenu:
// the menu sizes its symbol column for that, and draws each symbol that big.
TEST_F(BlockMenusTest, EverySymbolIsAsBigAsTheText) {
    const int body = textStyleSize(TextStyle::Body);
    scene->setIsMicrophoneMuted(true);
    // The rows of ink of a picture's area: how tall what is drawn there stands.
    const auto inkHeight = [](const QImage& picture, const QRect& area, const std::function<bool(const QColor&)>& ink) {
        int top = -1;
        int bottom = -1;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (ink(picture.pixelColor(x, y))) {
                    if (top < 0)
                        top = y;
                    bottom = y;
                    break;
                }
        return top < 0 ? 0 : bottom - top + 1;
    };
    const struct {
        const char* name;
        std::function<std::unique_ptr<QMenu>()> make;
    } menus[] = {
        {"zoom", [&] { return zoomMenu(1); }},
        {"video", [&] { return videoMenu(0); }},
        {"layout", [&] { return layoutMenu(1); }},
    };
    int symbols = 0;
    for (const auto& shown : menus) {
        SCOPED_TRACE(shown.name);
        std::unique_ptr<QMenu> menu = shown.make();
        QList<QMenu*> open{menu.get()};
        for (QAction* entry : menu->actions())
            if (entry->menu())
                open.append(entry->menu());
        for (QMenu* each : open) {
            SCOPED_TRACE(each->objectName().toStdString());
            EXPECT_EQ(QFontInfo(each->font()).pixelSize(), body);
            EXPECT_EQ(each->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, each), body);
            each->popup(QPoint(20, 20));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(each));
            const QImage picture = grabbed(*each);
            const qreal ratio = picture.devicePixelRatio();
            for (QAction* entry : each->actions()) {
                if (entry->icon().isNull() || qobject_cast<QWidgetAction*>(entry))
                    continue;
                SCOPED_TRACE(entry->objectName().toStdString());
                ++symbols;
                EXPECT_TRUE(entry->icon().availableSizes().contains(QSize(body, body))) << "scaled from another size";
                if (!entry->isEnabled())
                    continue;
                // Drawn as the symbol is at the text's size: as tall as that picture's ink. The
                // column stands inside the menu's frame, which the first row touches.
                const QRect row = each->actionGeometry(entry);
                const QRect column(QPointF(QPointF(row.left() + 2, row.top() + 2) * ratio).toPoint(),
                                   QSizeF(QSizeF(22, row.height() - 4) * ratio).toSize());
                const auto ink = [](const QColor& c) { return qGray(c.rgb()) < 160; };
                const int drawn = inkHeight(picture, column, ink);
                // The symbol alone at the text's size, on the menu's ground.
                QImage alone(QSize(body, body) * ratio, QImage::Format_ARGB32);
                alone.fill(each->palette().color(QPalette::Window));
                QPainter painter(&alone);
                painter.drawPixmap(0, 0, entry->icon().pixmap(QSize(body, body) * ratio));
                painter.end();
                const int expected = inkHeight(alone, alone.rect(), ink);
                EXPECT_NEAR(drawn, expected, 1.0 * ratio) << "drawn " << drawn << ", the symbol at the text's size " << expected;
            }
            each->close();
        }
    }
    EXPECT_GE(symbols, 15);
}
