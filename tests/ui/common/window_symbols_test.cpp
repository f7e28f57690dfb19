// Every window's symbols against the texts beside them, in English and Chinese: a symbol in a
// row with texts is as big as one of them (a label's, a field's, its own button's), and a
// button's or a menu entry's symbol as big as its own text, unless the window's design gives
// that symbol a size of its own. Found generically: labels showing a picture, buttons with an
// icon, menu entries with one, and the widgets that paint a symbol beside their text and say
// how big (their "symbolSize").
#include "application_windows.h"
#include "window_fit_project.h"

#include "editing/timeline_view_model.h"
#include "project/app_language.h"
#include "recording/permission_manager.h"
#include "recording/record_engine.h"
#include "scene/scene3d.h"
#include "shell/window_manager.h"
#include "support/screenshots.h"
#include "support/test_support.h"
#include "ui/account/login_window.h"
#include "ui/common/text_styles.h"
#include "ui/editor/editor_layout.h"
#include "ui/editor/editor_title_bar.h"
#include "ui/editor/editor_window.h"
#include "ui/editor/export_button.h"
#include "ui/editor/export_options_sheet.h"
#include "ui/recorder/area_control_bar.h"
#include "ui/recorder/launcher_window.h"
#include "ui/recorder/permission_window.h"
#include "ui/recorder/recording_control_bar.h"
#include "ui/recorder/update_notification_window.h"
#include "ui/settings/developer_panel.h"
#include "ui/settings/settings_window.h"
#include "ui/sidebar/edit_sidebar.h"
#include "ui/sidebar/sidebar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <functional>

namespace qv {
namespace {

using namespace std::chrono_literals;

int textSize(const QWidget& widget) {
    return QFontInfo(widget.font()).pixelSize();
}

// The size of the text a label or a field beside a symbol shows; none for anything else (another
// button's text is its own).
std::optional<int> shownTextSize(const QWidget& widget) {
    if (const auto* label = qobject_cast<const QLabel*>(&widget))
        return label->text().isEmpty() ? std::nullopt : std::optional(textSize(widget));
    if (qobject_cast<const QLineEdit*>(&widget))
        return textSize(widget);
    return std::nullopt;
}

// The layout that holds the widget itself, searched from its parent's.
QLayout* holderOf(QLayout& layout, const QWidget& widget) {
    if (layout.indexOf(&widget) >= 0)
        return &layout;
    for (int i = 0; i < layout.count(); ++i)
        if (QLayout* inner = layout.itemAt(i)->layout())
            if (QLayout* found = holderOf(*inner, widget))
                return found;
    return nullptr;
}

// The sizes of the texts standing in the same row as the widget.
QList<int> textsBeside(const QWidget& widget) {
    QList<int> sizes;
    QWidget* parent = widget.parentWidget();
    if (!parent || !parent->layout())
        return sizes;
    const auto* row = qobject_cast<const QBoxLayout*>(holderOf(*parent->layout(), widget));
    if (!row || (row->direction() != QBoxLayout::LeftToRight && row->direction() != QBoxLayout::RightToLeft))
        return sizes;
    for (int i = 0; i < row->count(); ++i)
        if (const QWidget* other = row->itemAt(i)->widget())
            if (const std::optional<int> size = shownTextSize(*other))
                sizes.append(*size);
    return sizes;
}

// One symbol and the texts it is held against.
struct Symbol {
    const QObject* object;
    QSize size;
    QList<int> texts;
};

// The symbols of a window, or of a part of one (a menu's row), leaving out the windows in it.
QList<Symbol> symbolsOf(QWidget& root) {
    QList<Symbol> symbols;
    QList<QWidget*> widgets = root.findChildren<QWidget*>();
    widgets.prepend(&root);
    for (QWidget* widget : widgets) {
        if (widget->window() != root.window())
            continue;
        if (const auto* label = qobject_cast<const QLabel*>(widget);
            label && label->text().isEmpty() && !label->pixmap().isNull()) {
            symbols.append({label, label->pixmap().deviceIndependentSize().toSize(), textsBeside(*label)});
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget); button && !button->icon().isNull()) {
            const auto* tool = qobject_cast<const QToolButton*>(button);
            const bool textShown = !button->text().isEmpty() &&
                                   (!tool || tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon);
            symbols.append({button, button->icon().actualSize(button->iconSize()),
                            textShown ? QList<int>{textSize(*button)} : textsBeside(*button)});
        } else if (const QVariant painted = widget->property("symbolSize"); painted.isValid() && painted.toInt() > 0) {
            symbols.append({widget, QSize(painted.toInt(), painted.toInt()), {textSize(*widget)}});
        }
    }
    // The entries of the menus the window's buttons open: a plain entry's symbol before its
    // text, a row of its own held as the window's rows are.
    for (QMenu* menu : root.findChildren<QMenu*>()) {
        for (QAction* action : menu->actions()) {
            if (auto* row = qobject_cast<QWidgetAction*>(action); row && row->defaultWidget()) {
                for (const Symbol& symbol : symbolsOf(*row->defaultWidget()))
                    symbols.append(symbol);
            } else if (!action->icon().isNull() && !action->text().isEmpty()) {
                const int side = menu->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, menu);
                symbols.append({action, action->icon().actualSize(QSize(side, side)), {textSize(*menu)}});
            }
        }
    }
    return symbols;
}

// A symbol whose size the window's design gives: it keeps that size whatever stands beside it.
struct GivenSize {
    std::function<bool(const QObject&)> is;
    int size;
    const char* what;
};

bool named(const QObject& object, const char* name) {
    return object.objectName() == QLatin1String(name);
}

// Whether an object lies in the one named so (a menu's row in the menu of a named button).
bool within(const QObject& object, const char* name) {
    for (const QObject* up = object.parent(); up; up = up->parent())
        if (named(*up, name))
            return true;
    return false;
}

struct Window {
    const char* name;
    // Opens the window (or brings it to the state to see) and calls `check` for each state.
    std::function<void(const std::function<void(QWidget&, const QString&)>& check)> open;
    QList<GivenSize> given;
};

// The application's own icon beside its name: a picture, not a symbol set in a text's font.
GivenSize applicationIcon(int size) {
    return {[](const QObject& o) { return named(o, "applicationIcon"); }, size, "the application's icon"};
}

class WindowSymbolsTest : public ::testing::TestWithParam<AppLanguage> {
protected:
    void SetUp() override {
        LanguageManager::shared().setSelectedLanguage(GetParam());
        test::installApplicationWindows();
    }

    void TearDown() override {
        test::closeApplicationWindows();
        LanguageManager::shared().setSelectedLanguage(AppLanguage::English);
    }

    static QString language() { return rawValue(GetParam()); }

    // Holds every symbol of the window as it stands against its texts.
    static void expectSymbolsAsBigAsTheirTexts(QWidget& window, const QString& name, const QList<GivenSize>& given) {
        SCOPED_TRACE(name.toStdString());
        QApplication::processEvents();
        test::saveScreenshot(window, QStringLiteral("window_symbols_%1_%2").arg(name, language()));
        int held = 0;
        for (const Symbol& symbol : symbolsOf(window)) {
            const QString where = test::describeControl(symbol.object);
            const auto fixed = std::find_if(given.begin(), given.end(), [&](const GivenSize& g) { return g.is(*symbol.object); });
            if (fixed != given.end()) {
                EXPECT_EQ(symbol.size, QSize(fixed->size, fixed->size)) << where.toStdString() << ", " << fixed->what;
                ++held;
                continue;
            }
            if (symbol.texts.isEmpty())
                continue; // a symbol with no text beside it
            ++held;
            EXPECT_EQ(symbol.size.width(), symbol.size.height()) << where.toStdString();
            QStringList texts;
            for (int size : symbol.texts)
                texts << QString::number(size);
            EXPECT_TRUE(symbol.texts.contains(symbol.size.height()))
                << where.toStdString() << " is " << symbol.size.width() << "x" << symbol.size.height()
                << " beside texts of " << texts.join(QStringLiteral(", ")).toStdString() << " pixels";
        }
        RecordProperty(name.toStdString(), held);
    }

    QTemporaryDir m_work;
};

const QList<Window>& windows() {
    static const QList<Window> all{
        {"launcher",
         [](const auto& check) {
             WindowManager::shared().showMainWindow();
             QWidget* launcher = WindowManager::shared().window(WindowRegistry::mainWindow);
             ASSERT_TRUE(launcher && QTest::qWaitForWindowExposed(launcher));
             check(*launcher, QStringLiteral("launcher"));
         },
         {{[](const QObject& o) { return qobject_cast<const MainButton*>(&o) != nullptr; }, MainButton::symbolSize(),
           "the main button's symbol, 18"},
          {[](const QObject& o) { return named(o, "webButton") || named(o, "settingsButton"); }, 20,
           "the header's globe and gear, 20"},
          applicationIcon(24)}},
        {"area_bar",
         [](const auto& check) {
             AreaControlBar bar(600, 450);
             bar.show();
             ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
             check(bar, QStringLiteral("area_bar"));
         },
         {}},
        {"control_bar",
         [](const auto& check) {
             RecordingControlBar bar(QStringLiteral("00:00:00"), RecordEngine::shared());
             bar.show();
             ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
             check(bar, QStringLiteral("control_bar"));
         },
         {}},
        {"permissions",
         [](const auto& check) {
             PermissionWindow window(PermissionManager::shared());
             window.show();
             ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
             check(window, QStringLiteral("permissions"));
         },
         {{[](const QObject& o) { return named(o, "restartButton"); }, textStyleSize(TextStyle::Title2),
           "the restart symbol, in the title-2 font"}}},
        {"update",
         [](const auto& check) {
             UpdateNotificationWindow window;
             window.show();
             ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
             check(window, QStringLiteral("update"));
         },
         {}},
        {"settings",
         [](const auto& check) {
             WindowManager::shared().showSettings(std::nullopt);
             auto* settings = qobject_cast<SettingsWindow*>(WindowManager::shared().window(WindowRegistry::settingsWindow));
             ASSERT_TRUE(settings && QTest::qWaitForWindowExposed(settings));
             for (SettingsPage page : allSettingsPages()) {
                 settings->setSelectedPage(page);
                 check(*settings, QStringLiteral("settings_") + pageName(page));
             }
             DeveloperPanel panel(settings);
             panel.show();
             ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
             check(panel, QStringLiteral("developer_panel"));
         },
         {}},
        {"sign_in",
         [](const auto& check) {
             LoginWindow window(nullptr, false);
             window.show();
             ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
             check(window, QStringLiteral("sign_in_qr"));
             window.showPhoneSignIn();
             ASSERT_TRUE(window.phoneView() && QTest::qWaitForWindowExposed(window.phoneView()));
             check(window, QStringLiteral("sign_in_phone"));
         },
         {applicationIcon(32)}},
    };
    return all;
}

TEST_P(WindowSymbolsTest, EverySymbolIsAsBigAsTheTextBesideIt) {
    for (const Window& window : windows()) {
        SCOPED_TRACE(window.name);
        window.open([&](QWidget& shown, const QString& name) { expectSymbolsAsBigAsTheirTexts(shown, name, window.given); });
    }
}

// The editor with its sidebar's pages, the zoom and layout blocks' panels, the watermark
// library's panels and the export sheet.
TEST_P(WindowSymbolsTest, EveryEditorSymbolIsAsBigAsTheTextBesideIt) {
    const QList<GivenSize> given{
        // The track menu's button and its rows' checks.
        {[](const QObject& o) { return named(o, "trackVisibility"); }, 14, "the track button's symbol, 14"},
        {[](const QObject& o) { return named(o, "checkSymbol") && within(o, "trackVisibility"); }, 16,
         "a track row's check, 16"},
        // The back controls of the block panels.
        {[](const QObject& o) { return named(o, "backButton"); }, 12, "the back control's chevron, 12"},
        // The pencil after the project's name.
        {[](const QObject& o) { return named(o, "editProjectNameButton"); }, 10, "the name's pencil, 10"},
    };
    const QString directory = test::makeWindowFitProject(m_work.path());
    WindowManager::shared().openProjectWindow(directory, std::nullopt);
    QPointer<EditorWindow> editor =
        qobject_cast<EditorWindow*>(WindowManager::shared().window(WindowManager::projectIdentifier(directory)));
    ASSERT_TRUE(editor);
    ASSERT_TRUE(test::waitUntil([&] { return editor->loadState() == EditorWindow::LoadState::loaded; }, 60s));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    auto* sidebar = editor->findChild<Sidebar*>();
    ASSERT_TRUE(sidebar && sidebar->tabs());
    TimelineViewModel& model = editor->timelineViewModel();
    const std::shared_ptr<Scene3D> scene = model.scene();
    ASSERT_TRUE(scene);
    scene->setMemberWatermarkEnabled(true);
    for (SidebarTab tab : sidebarTabs) {
        sidebar->tabs()->selectTab(tab);
        expectSymbolsAsBigAsTheirTexts(*editor, QStringLiteral("editor_") + QString::fromLatin1(rawName(tab)), given);
    }

    TimelineZoomGroup zoom;
    zoom.startTime = 0.2;
    zoom.endTime = 1.5;
    zoom.zoom = 2.0f;
    zoom.id = QStringLiteral("zoom");
    scene->setScenes({zoom});
    model.setSelectedZoomGroupId(zoom.id);
    ASSERT_TRUE(test::waitUntil([&] { return sidebar->zoomPanel() != nullptr; }, 5s));
    expectSymbolsAsBigAsTheirTexts(*editor, QStringLiteral("editor_zoom_block"), given);
    model.setSelectedZoomGroupId(QString());
    LayoutGroup layout;
    layout.startTime = 0.2;
    layout.endTime = 1.5;
    layout.layoutType = LayoutGroupType::Normal;
    layout.id = QStringLiteral("layout");
    scene->setLayoutGroups({layout});
    model.setSelectedLayoutGroupId(layout.id);
    ASSERT_TRUE(test::waitUntil([&] { return sidebar->layoutPanel() != nullptr; }, 5s));
    expectSymbolsAsBigAsTheirTexts(*editor, QStringLiteral("editor_layout_block"), given);
    model.setSelectedLayoutGroupId(QString());

    ExportButton& exportButton = editor->editorLayout()->titleBar().exportButton();
    exportButton.click();
    ExportOptionsSheet* sheet = exportButton.sheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    expectSymbolsAsBigAsTheirTexts(*sheet, QStringLiteral("export_sheet"), given);
    sheet->reject();
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowSymbolsTest, ::testing::Values(AppLanguage::English, AppLanguage::Chinese),
                         [](const ::testing::TestParamInfo<AppLanguage>& info) {
                             return info.param == AppLanguage::English ? std::string("English") : std::string("Chinese");
                         });

} // namespace
} // namespace qv
