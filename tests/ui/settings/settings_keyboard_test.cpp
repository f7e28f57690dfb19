// The settings window for keyboard and screen-reader users: on every page each control is named
// in the interface's language, takes Tab and stands in the focus chain; the shortcut fields say
// which action they set, and the page list reads as a list of its pages.
#include "project/localized_text.h"
#include "support/accessibility_walk.h"
#include "ui/settings/recording_settings_page.h"
#include "ui/settings/settings_page.h"
#include "ui/settings/settings_sidebar.h"
#include "ui/settings/settings_window.h"
#include "ui/settings/shortcut_field.h"
#include "ui/settings/shortcuts_settings_page.h"

#include <QAccessible>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace qv {
namespace {

using test::InterfaceLanguage;

QString nameOf(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

TEST(SettingsKeyboard, EveryPageNamesEveryControlAndReachesItByTab) {
    for (SettingsPage page : allSettingsPages()) {
        SettingsWindow window(pageName(page));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_EQ(window.selectedPage(), page);
        test::expectKeyboardAndNames(window, QStringLiteral("the settings page ") + pageName(page),
                                     {QStringLiteral("GB"), QStringLiteral("ms")});
    }
}

// The page's controls in the order Tab visits them, a compound control (a spin box, a shortcut
// field) once, with where each stands on the page.
QList<std::pair<QWidget*, QRect>> tabStopsOfPage(QWidget& page) {
    QList<std::pair<QWidget*, QRect>> stops;
    QWidget* window = page.window();
    QWidget* next = window->nextInFocusChain();
    for (int steps = 0; next && next != window && steps < 100000; ++steps, next = next->nextInFocusChain()) {
        if (!page.isAncestorOf(next) || !next->isVisibleTo(window) || !next->isEnabled() ||
            !(next->focusPolicy() & Qt::TabFocus))
            continue;
        QWidget* control = next;
        for (QWidget* above = next->parentWidget(); above && above != &page; above = above->parentWidget())
            if (above->focusProxy() == control)
                control = above;
        if (!stops.isEmpty() && stops.last().first == control)
            continue;
        stops.append({control, QRect(control->mapTo(&page, QPoint(0, 0)), control->size())});
    }
    return stops;
}

QString describeStop(const std::pair<QWidget*, QRect>& stop) {
    return QStringLiteral("%1 \"%2\" at %3,%4")
        .arg(QString::fromLatin1(stop.first->metaObject()->className()), nameOf(stop.first))
        .arg(stop.second.x())
        .arg(stop.second.y());
}

// Tab walks every page as it reads: down the page, and along a row from its leading edge.
TEST(SettingsKeyboard, TabFollowsEveryPageFromTopToBottom) {
    const InterfaceLanguage english("en");
    for (SettingsPage page : allSettingsPages()) {
        SCOPED_TRACE(pageName(page).toStdString());
        SettingsWindow window(pageName(page));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(window.pageWidget());
        // The About page has no control of its own.
        const QList<std::pair<QWidget*, QRect>> stops = tabStopsOfPage(*window.pageWidget());
        QStringList order;
        for (const auto& stop : stops)
            order << describeStop(stop);
        for (qsizetype i = 1; i < stops.size(); ++i) {
            const QRect a = stops[i - 1].second;
            const QRect b = stops[i].second;
            const bool oneRow = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) >
                                std::min(a.height(), b.height()) / 2;
            const bool onward = oneRow ? b.left() >= a.left() : b.top() > a.top();
            EXPECT_TRUE(onward) << "Tab goes from " << describeStop(stops[i - 1]).toStdString() << " to "
                                << describeStop(stops[i]).toStdString() << "\nthe order: "
                                << order.join(QStringLiteral("; ")).toStdString();
        }
    }
}

// The storage threshold is named by its row; each shortcut field and its button name the action.
TEST(SettingsKeyboard, TheThresholdAndTheShortcutFieldsSayWhatTheySet) {
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        const InterfaceLanguage shown(language);
        SettingsWindow recording(QStringLiteral("recording"));
        auto* recordingPage = qobject_cast<RecordingSettingsPage*>(recording.pageWidget());
        ASSERT_TRUE(recordingPage);
        EXPECT_EQ(nameOf(recordingPage->thresholdField()), localizedText("storage_warning_threshold"));

        SettingsWindow shortcuts(QStringLiteral("shortcuts"));
        auto* shortcutsPage = qobject_cast<ShortcutsSettingsPage*>(shortcuts.pageWidget());
        ASSERT_TRUE(shortcutsPage);
        const char* const actions[] = {"stop", "pause_resume", "cancel_recording"};
        QSet<QString> names;
        for (int i = 0; i < 3; ++i) {
            const QString field = localizedFormat("shortcut_field_name", {localizedText(actions[i])});
            ShortcutField* recorder = shortcutsPage->recorder(i);
            ASSERT_TRUE(recorder);
            EXPECT_EQ(nameOf(recorder), field);
            // The line within takes the keyboard; a screen reader reads it.
            auto* line = recorder->findChild<QLineEdit*>();
            ASSERT_TRUE(line);
            EXPECT_EQ(nameOf(line), field);
            EXPECT_EQ(nameOf(shortcutsPage->clearButton(i)), localizedFormat("shortcut_clear_name", {localizedText(actions[i])}));
            names << field;
        }
        EXPECT_EQ(names.size(), 3);
    }
}

// The page list reads as a list whose items are the pages, the shown one selected; the arrow
// keys move the selection and the shown page with it.
TEST(SettingsKeyboard, ThePageListReadsAsAListOfThePages) {
    const InterfaceLanguage english("en");
    SettingsWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    SettingsSidebar* sidebar = window.sidebar();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(sidebar);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), localizedText("settings_pages"));
    ASSERT_EQ(list->childCount(), int(allSettingsPages().size()));
    const auto selectedItems = [&] {
        QStringList selected;
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface* item = list->child(i);
            EXPECT_EQ(item->role(), QAccessible::ListItem);
            EXPECT_EQ(list->indexOfChild(item), i);
            EXPECT_EQ(item->parent(), list);
            if (item->state().selected) selected << item->text(QAccessible::Name);
        }
        return selected;
    };
    EXPECT_EQ(selectedItems(), QStringList{localizedText(titleKey(SettingsPage::General))});
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    sidebar->setFocus(Qt::TabFocusReason);
    QTest::keyClick(sidebar, Qt::Key_Down);
    EXPECT_EQ(window.selectedPage(), allSettingsPages()[1]);
    EXPECT_EQ(selectedItems(), QStringList{localizedText(titleKey(allSettingsPages()[1]))});
    ASSERT_TRUE(list->focusChild());
    EXPECT_EQ(list->focusChild()->text(QAccessible::Name), localizedText(titleKey(allSettingsPages()[1])));
    // A row's place is the row's on screen.
    const QRect row = sidebar->rowRect(allSettingsPages()[1]);
    EXPECT_EQ(list->child(1)->rect(), QRect(sidebar->mapToGlobal(row.topLeft()), row.size()));
}

} // namespace
} // namespace qv
