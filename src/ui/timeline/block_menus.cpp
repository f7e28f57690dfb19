#include "ui/timeline/block_menus.h"

#include "editing/edit_history_manager.h"
#include "editing/segment_commands.h"
#include "editing/timeline_view_model.h"
#include "editing/zoom_commands.h"
#include "project/localized_text.h"
#include "scene/scene3d.h"
#include "ui/common/named_colors.h"
#include "ui/common/text_field_focus_manager.h"
#include "ui/common/text_styles.h"
#include "ui/timeline/menu_row.h"
#include "ui/timeline/timeline_icons.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QWidgetAction>

#include <cmath>
#include <functional>

namespace qv {
namespace {

// A value item is current when the block's value lies this close to it.
constexpr float currentValueTolerance = 0.01f;

// An entry's symbol stands beside its text as a symbol set in the text's font would: as big as
// the font. The menu's icon column is sized for it too.
class TextSizedSymbols : public QProxyStyle {
public:
    TextSizedSymbols() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_SmallIconSize)
            return textStyleSize(TextStyle::Body);
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

void drawSymbolsAtTextSize(QMenu* menu) {
    auto* style = new TextSizedSymbols;
    style->setParent(menu);
    menu->setStyle(style);
}

QMenu* newBlockMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    drawSymbolsAtTextSize(menu);
    return menu;
}

QIcon menuSymbol(const QString& symbol) {
    return timelineIcon(symbol, textStyleSize(TextStyle::Body));
}

// Answers the keys shown beside an open menu's entries. Qt matches an action's shortcut only
// through a window or widget that shows it, and a context menu's entries have none.
class KeyEquivalents : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* menu = qobject_cast<QMenu*>(watched);
        if (!menu || event->type() != QEvent::KeyPress)
            return false;
        const auto* press = static_cast<QKeyEvent*>(event);
        if (press->modifiers() & ~Qt::KeypadModifier)
            return false;
        // Delete and Backspace both remove.
        const QKeySequence key(press->key() == Qt::Key_Backspace ? Qt::Key_Delete : press->key());
        for (QAction* action : menu->actions()) {
            if (action->shortcut() != key || !action->isVisible())
                continue;
            if (action->isEnabled()) {
                for (QWidget* open = menu; qobject_cast<QMenu*>(open); open = open->parentWidget())
                    open->close();
                action->trigger();
            }
            return true;
        }
        return false;
    }
};

// A key without modifiers, shown beside the entry and answered inside the open menu only:
// the editor owns these keys otherwise.
void setKeyEquivalent(QMenu* menu, QAction* entry, const QKeySequence& key) {
    if (key.isEmpty())
        return;
    entry->setShortcut(key);
    entry->setShortcutContext(Qt::WidgetShortcut);
    entry->setShortcutVisibleInContextMenu(true);
    const QString filterName = QStringLiteral("keyEquivalents");
    if (menu->findChild<QObject*>(filterName, Qt::FindDirectChildrenOnly))
        return;
    auto* filter = new KeyEquivalents(menu);
    filter->setObjectName(filterName);
    menu->installEventFilter(filter);
}

// The current value of a list carries the check mark (a symbol, not a check box: the others
// show nothing).
void markCurrent(QAction* entry, bool isCurrent) {
    entry->setProperty(currentValueProperty, isCurrent);
    if (isCurrent)
        entry->setIcon(menuSymbol(QStringLiteral("checkmark")));
}

QAction* addEntry(QMenu* menu, const char* key, const char* symbol, std::function<void()> action,
                  const QKeySequence& keyEquivalent = {}) {
    QAction* entry = menu->addAction(localizedText(key));
    entry->setObjectName(QString::fromUtf8(key));
    if (symbol)
        entry->setIcon(menuSymbol(QString::fromLatin1(symbol)));
    setKeyEquivalent(menu, entry, keyEquivalent);
    QObject::connect(entry, &QAction::triggered, menu, std::move(action));
    return entry;
}

// A value item: its label, a check mark when current, the value as data.
QAction* addValue(QMenu* menu, const QString& label, float value, bool isCurrent, std::function<void()> action) {
    QAction* entry = menu->addAction(localizedText(label.toUtf8().constData()));
    entry->setObjectName(label);
    entry->setData(double(value));
    markCurrent(entry, isCurrent);
    QObject::connect(entry, &QAction::triggered, menu, std::move(action));
    return entry;
}

// A zoom level's row: the level at the left; at the right, 4 apart, the check mark while it is
// the block's level and the key that picks it, in the secondary colour.
class ZoomLevelRow : public MenuRow {
public:
    ZoomLevelRow(QMenu& menu, QAction& action, bool isCurrent, const QKeySequence& key) : MenuRow(menu, action) {
        auto* level = new QLabel(action.text(), this);
        level->setObjectName(QStringLiteral("levelText"));
        auto* keyLabel = new QLabel(key.toString(QKeySequence::NativeText), this);
        keyLabel->setObjectName(QStringLiteral("keyLabel"));
        keyLabel->setFont(fixedSizeFont(12, QFont::Medium));
        setTextColor(*keyLabel, NamedColor::secondaryText());
        QHBoxLayout* row = makeRowLayout(8);
        row->addWidget(level);
        row->addStretch(1);
        auto* trailing = new QHBoxLayout;
        trailing->setSpacing(4);
        if (isCurrent) {
            // A symbol in the text's font is as big as the font.
            const int side = textStyleSize(TextStyle::Body);
            auto* check = new QLabel(this);
            check->setObjectName(QStringLiteral("checkSymbol"));
            check->setPixmap(timelineIcon(QStringLiteral("checkmark"), NamedColor::primaryText(), side,
                                          menu.devicePixelRatioF()));
            trailing->addWidget(check);
        }
        trailing->addWidget(keyLabel);
        row->addLayout(trailing);
    }
};

QAction* addZoomLevel(QMenu* menu, float level, bool isCurrent, const QKeySequence& keyEquivalent,
                      std::function<void()> action) {
    auto* entry = new QWidgetAction(menu);
    const QString label = QString::asprintf("%.1f", double(level));
    entry->setText(label);
    entry->setObjectName(label);
    entry->setData(double(level));
    entry->setProperty(currentValueProperty, isCurrent);
    entry->setDefaultWidget(new ZoomLevelRow(*menu, *entry, isCurrent, keyEquivalent));
    menu->addAction(entry);
    setKeyEquivalent(menu, entry, keyEquivalent);
    QObject::connect(entry, &QAction::triggered, menu, std::move(action));
    return entry;
}

// The entries of a zoom and a layout block's menus alike: remove (shown with Delete, the key a
// Linux desktop removes with; Backspace works too, and neither typed into a text field removes a
// block), duplicate, and enable or disable.
using BlockOperation = void (TimelineViewModel::*)(qsizetype);
void addBlockEntries(QMenu* menu, const QPointer<TimelineViewModel>& target, qsizetype index, bool isDisabled,
                     BlockOperation remove, BlockOperation duplicate, BlockOperation toggleDisabled) {
    QAction* removeEntry = addEntry(menu, "remove", "trash", [target, index, remove] {
        if (target && !TextFieldFocusManager::shared().isTextFieldFocused())
            (target->*remove)(index);
    }, QKeySequence(Qt::Key_Delete));
    removeEntry->setEnabled(!TextFieldFocusManager::shared().isTextFieldFocused());
    addEntry(menu, "duplicate", "doc.on.doc", [target, index, duplicate] {
        if (target)
            (target->*duplicate)(index);
    });
    addEntry(menu, isDisabled ? "enable" : "disable", isDisabled ? "eye" : "eye.slash", [target, index, toggleDisabled] {
        if (target)
            (target->*toggleDisabled)(index);
    });
}

QMenu* addSubmenu(QMenu* menu, const char* key) {
    QMenu* submenu = menu->addMenu(localizedText(key));
    drawSymbolsAtTextSize(submenu);
    submenu->setObjectName(QString::fromUtf8(key));
    submenu->menuAction()->setObjectName(QString::fromUtf8(key));
    return submenu;
}

bool isCurrent(float value, float level) {
    return std::fabs(value - level) < currentValueTolerance;
}

// "0.25x", "1.0x", "10.0x".
QString speedLabel(float speed) {
    QString text = QString::number(double(speed));
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text + QLatin1Char('x');
}

QString percentLabel(float level) {
    return QStringLiteral("%1%").arg(int(std::lround(level * 100)));
}

} // namespace

QMenu* makeZoomBlockMenu(TimelineViewModel& model, const TimelineZoomGroup& block, qsizetype index, QWidget* parent) {
    QMenu* menu = newBlockMenu(parent);
    QPointer<TimelineViewModel> target(&model);
    const QString id = block.id;

    addBlockEntries(menu, target, index, block.isDisabled, &TimelineViewModel::removeScene,
                    &TimelineViewModel::duplicateScene, &TimelineViewModel::toggleSceneDisabled);
    addEntry(menu, "Split at playhead", "scissors", [target, id] {
        if (target)
            target->cutZoomRange(id, target->currentTime());
    }, QKeySequence(Qt::Key_C));
    menu->addSeparator();

    QMenu* levels = addSubmenu(menu, "change_zoom_level");
    for (int position = 0; position < int(std::size(zoomLevels)); ++position) {
        const float level = zoomLevels[position];
        const QKeySequence key(QString::number((position + 1) % 10));
        addZoomLevel(levels, level, isCurrent(block.zoom, level), key, [target, index, level] {
            if (target)
                target->updateSceneZoom(index, level);
        });
    }
    addEntry(menu, "apply_zoom_to_all", "arrow.triangle.2.circlepath", [target, index] {
        if (target)
            target->applyZoomToAll(index);
    });
    menu->addSeparator();
    addEntry(menu, "disable_all_zoom_ranges", "eye.slash", [target] {
        if (target)
            target->setAllScenesDisabled(true);
    });
    addEntry(menu, "enable_all_zoom_ranges", "eye", [target] {
        if (target)
            target->setAllScenesDisabled(false);
    });
    addEntry(menu, "remove_all_zoom_ranges", "trash.fill", [target] {
        if (!target)
            return;
        const auto scene = target->scene();
        EditHistoryManager* history = target->editHistoryManager();
        if (scene && history)
            history->execute(std::make_shared<RemoveAllZoomRangesCommand>(scene.get(), target, scene->scenes()));
    });
    return menu;
}

QMenu* makeVideoBlockMenu(TimelineViewModel& model, const TimelineGroup& segment, qsizetype index, QWidget* parent) {
    Q_UNUSED(index) // the live timeline is looked up by id, which survives a shrinking timeline
    QMenu* menu = newBlockMenu(parent);
    QPointer<TimelineViewModel> target(&model);
    const QString id = segment.id;
    const auto scene = model.scene();
    const qsizetype liveCount = scene ? scene->timeline().size() : 0;

    QAction* remove = addEntry(menu, "remove", "trash", [target, id] {
        if (target)
            target->toggleTimelineSkip(id);
    }, QKeySequence(Qt::Key_Delete));
    remove->setEnabled(liveCount >= 2);
    addEntry(menu, "Split at playhead", "scissors", [target] {
        if (target)
            target->cutTimeline(target->currentTime());
    }, QKeySequence(Qt::Key_C));
    menu->addSeparator();
    QAction* previous = addEntry(menu, "Merge with previous", "arrowshape.left.fill", [target, id] {
        if (target && target->canMergeWithPrevious(id))
            target->mergeWithPrevious(id);
    });
    previous->setEnabled(model.canMergeWithPrevious(id));
    QAction* next = addEntry(menu, "Merge with next", "arrowshape.right.fill", [target, id] {
        if (target && target->canMergeWithNext(id))
            target->mergeWithNext(id);
    });
    next->setEnabled(model.canMergeWithNext(id));

    QMenu* speeds = addSubmenu(menu, "speed_menu");
    for (const float speed : speedLevels) {
        addValue(speeds, speedLabel(speed), speed, isCurrent(segment.speed, speed), [target, id, speed] {
                     if (!target)
                         return;
                     const auto liveScene = target->scene();
                     EditHistoryManager* history = target->editHistoryManager();
                     if (!liveScene || !history)
                         return;
                     const QList<TimelineGroup> timeline = liveScene->timeline();
                     const auto live = firstIndexOfId(timeline, id);
                     if (!live)
                         return;
                     history->execute(std::make_shared<ChangeTimelineSpeedCommand>(
                         liveScene.get(), target, id, timeline[*live].speed, speed));
                 });
    }
    QMenu* system = addSubmenu(menu, "system_volume");
    QMenu* microphone = addSubmenu(menu, "microphone_volume");
    // A muted source keeps each segment's volume for when it sounds again; its menu says that
    // nothing of it is heard meanwhile.
    const auto markMuted = [](QMenu* volumes, bool muted, const char* mutedKey, const char* symbol) {
        if (!muted)
            return;
        volumes->menuAction()->setIcon(menuSymbol(QString::fromLatin1(symbol)));
        QAction* state = volumes->addAction(menuSymbol(QString::fromLatin1(symbol)), localizedText(mutedKey));
        state->setObjectName(QString::fromUtf8(mutedKey));
        state->setEnabled(false);
        volumes->addSeparator();
    };
    markMuted(system, scene && scene->isSystemAudioMuted(), "System audio muted", "speaker.slash.fill");
    markMuted(microphone, scene && scene->isMicrophoneMuted(), "Microphone muted", "mic.slash.fill");
    for (const float level : volumeLevels) {
        addValue(system, percentLabel(level), level, isCurrent(segment.systemVolume, level), [target, id, level] {
            if (target)
                target->changeTimelineSystemVolume(id, level);
        });
        addValue(microphone, percentLabel(level), level, isCurrent(segment.microphoneVolume, level),
                 [target, id, level] {
                     if (target)
                         target->changeTimelineMicrophoneVolume(id, level);
                 });
    }
    return menu;
}

QMenu* makeLayoutBlockMenu(TimelineViewModel& model, const LayoutGroup& group, qsizetype index, QWidget* parent) {
    QMenu* menu = newBlockMenu(parent);
    QPointer<TimelineViewModel> target(&model);

    QMenu* modes = addSubmenu(menu, "切换布局模式");
    const struct {
        const char* key;
        const char* symbol;
        LayoutGroupType type;
    } modeItems[] = {
        {"default", "video", LayoutGroupType::Normal},
        {"closed", "video.slash", LayoutGroupType::Closed},
        {"fullscreen", "video.fill", LayoutGroupType::Fullscreen},
    };
    for (const auto& item : modeItems) {
        const bool current = group.layoutType == item.type;
        const LayoutGroupType type = item.type;
        QAction* entry = addEntry(modes, item.key, current ? "checkmark" : item.symbol, [target, index, type] {
            if (target)
                target->updateLayoutType(index, type);
        });
        markCurrent(entry, current);
    }
    menu->addSeparator();
    addBlockEntries(menu, target, index, group.isDisabled, &TimelineViewModel::removeLayout,
                    &TimelineViewModel::duplicateLayout, &TimelineViewModel::toggleLayoutDisabled);
    return menu;
}

} // namespace qv
