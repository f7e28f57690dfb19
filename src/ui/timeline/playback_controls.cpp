#include "ui/timeline/playback_controls.h"

#include "editing/timeline_view_model.h"
#include "project/localized_text.h"
#include "ui/common/own_keys.h"
#include "ui/common/shortcut_hover_popover.h"
#include "ui/common/text_field_focus_manager.h"
#include "ui/common/text_styles.h"
#include "ui/timeline/timeline_geometry.h"
#include "ui/timeline/timeline_icons.h"
#include "ui/timeline/toolbar_controls.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QToolButton>

#include <cstdio>
#include <iterator>

namespace qv {
namespace {

using ToolbarStyle::controlColor;

QLabel* makeReadout(QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFont(monospacedFont(fixedSizeFont(12, QFont::Medium)));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, controlColor);
    label->setPalette(palette);
    return label;
}

} // namespace

PlaybackControls::PlaybackControls(TimelineViewModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("playbackControls"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(24);

    m_time = makeReadout(this, QStringLiteral("currentTime"));
    QFrame* group = makeToolbarGroup(this, QStringLiteral("transportButtons"));
    auto* buttons = new QHBoxLayout(group);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(24);
    m_start = makeToolbarButton(group, QStringLiteral("jumpToStart"), QStringLiteral("backward.end"));
    m_playPause = makeToolbarButton(group, QStringLiteral("playPause"), QString());
    m_end = makeToolbarButton(group, QStringLiteral("jumpToEnd"), QStringLiteral("forward.end"));
    m_playPauseHover = new ShortcutHoverPopover(*m_playPause, QKeySequence(Qt::Key_Space));
    buttons->addWidget(m_start);
    buttons->addWidget(m_playPause);
    buttons->addWidget(m_end);
    m_duration = makeReadout(this, QStringLiteral("duration"));
    row->addWidget(m_time);
    row->addWidget(group);
    row->addWidget(m_duration);

    connect(m_start, &QToolButton::clicked, &m_model, &TimelineViewModel::seekToStart);
    connect(m_end, &QToolButton::clicked, &m_model, &TimelineViewModel::seekToEnd);
    connect(m_playPause, &QToolButton::clicked, this, &PlaybackControls::togglePlayback);

    // Space in the whole window, with any modifiers held; a focused text field claims the key
    // first, and a text input keeps even the presses it does not type (Ctrl+Space).
    constexpr Qt::KeyboardModifier held[] = {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier,
                                             Qt::MetaModifier};
    QList<QKeySequence> spaces;
    for (int set = 0; set < 1 << std::size(held); ++set) {
        Qt::KeyboardModifiers modifiers;
        for (std::size_t bit = 0; bit < std::size(held); ++bit)
            if (set & (1 << bit))
                modifiers |= held[bit];
        spaces.append(QKeySequence(QKeyCombination(modifiers, Qt::Key_Space)));
    }
    m_space = new QShortcut(this);
    m_space->setKeys(spaces);
    m_space->setContext(Qt::WindowShortcut);
    // Except for a button or a grid the keyboard brought the focus to: Space presses or picks it.
    followKeyboardFocus();
    connect(m_space, &QShortcut::activated, this, [this] {
        if (TextFieldFocusManager::shared().isTextInputFocused())
            return;
        togglePlayback();
        std::puts("Keyboard shortcut: Toggle playback with Space");
        std::fflush(stdout);
    });

    for (const auto signal : {&TimelineViewModel::currentTimeChanged, &TimelineViewModel::durationChanged,
                              &TimelineViewModel::isPlayingChanged})
        connect(&m_model, signal, this, &PlaybackControls::refresh);
    retranslate();
    refresh();
}

void PlaybackControls::togglePlayback() {
    if (m_model.isPlaying())
        m_model.pause();
    else
        m_model.play();
}

void PlaybackControls::refresh() {
    m_time->setText(timeline::formatPlaybackTime(m_model.currentTime()));
    m_duration->setText(timeline::formatPlaybackTime(m_model.duration()));
    m_playPause->setIcon(timelineIcon(m_model.isPlaying() ? QStringLiteral("pause") : QStringLiteral("play"),
                                      controlColor, ToolbarStyle::buttonSymbolSize, devicePixelRatioF()));
}

void PlaybackControls::retranslate() {
    m_playPauseHover->setDescription(localizedText("play_pause"));
    m_start->setToolTip(localizedText("go_to_start"));
    m_end->setToolTip(localizedText("go_to_end"));
    for (QToolButton* button : {m_start, m_end})
        button->setAccessibleName(button->toolTip());
}

void PlaybackControls::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

} // namespace qv
