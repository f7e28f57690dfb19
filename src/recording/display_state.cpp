#include "recording/display_state.h"

#include "recording/window_registry.h"

#include <QCoreApplication>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace qv {

DisplayInfo DisplayInfo::fromPlatformDisplay(const PlatformDisplay& display) {
    const double scale = display.scaleFactor > 0 ? display.scaleFactor : 1.0;
    DisplayInfo info;
    info.id = display.id;
    info.name = QStringLiteral("Display ") + display.id;
    info.resolution = QSizeF(display.geometry.width() / scale, display.geometry.height() / scale);
    info.refreshRate = display.refreshRate > 0 ? display.refreshRate : 60;
    info.isMain = display.isPrimary;
    info.scale = scale;
    info.geometry = display.geometry;
    return info;
}

DisplayState& DisplayState::shared() {
    static DisplayState* state = new DisplayState(QCoreApplication::instance());
    return *state;
}

DisplayState::DisplayState(QObject* parent) : QObject(parent) {}

namespace {

bool launcherIsOpen() {
    const WindowRegistry* windows = WindowRegistry::shared();
    return windows && windows->hasWindow(WindowRegistry::mainWindow);
}

std::optional<QString> launcherDisplay() {
    const WindowRegistry* windows = WindowRegistry::shared();
    return windows ? windows->displayIdOfWindow(WindowRegistry::mainWindow) : std::nullopt;
}

} // namespace

void DisplayState::setSelectedDisplay(const std::optional<DisplayInfo>& display) {
    ++m_choices;
    select(display);
}

void DisplayState::select(const std::optional<DisplayInfo>& display) {
    if (m_selectedDisplay == display)
        return;
    m_selectedDisplay = display;
    emit selectedDisplayChanged();
}

QFuture<void> DisplayState::refreshDisplays(Choice choice) {
    // On a busy machine the list may come long after it was asked for, when the launcher that
    // asked has closed for a recording and another stands elsewhere, or the user has chosen.
    const quint64 choicesBefore = m_choices;
    const bool launcherWasOpen = launcherIsOpen();
    const std::optional<QString> launcherWasOn = launcherDisplay();
    return QtConcurrent::run([xDisplay = m_xDisplay] { return X11DisplayList::displays(xDisplay); })
        .then(this, [this, choice, choicesBefore, launcherWasOpen, launcherWasOn](const Expected<QList<PlatformDisplay>>& displays) {
            if (!displays) {
                m_error = Error{QString::fromLatin1(displayErrorDomain), int(DisplayError::unknown), displays.error().message};
                emit errorChanged();
                return;
            }
            QList<DisplayInfo> infos;
            for (const PlatformDisplay& display : *displays)
                infos.append(DisplayInfo::fromPlatformDisplay(display));
            applyDisplays(infos, m_choices == choicesBefore ? choice : Choice::keep, launcherWasOpen, launcherWasOn);
        });
}

void DisplayState::applyDisplays(const QList<DisplayInfo>& displays, Choice choice) {
    applyDisplays(displays, choice, launcherIsOpen(), launcherDisplay());
}

void DisplayState::applyDisplays(const QList<DisplayInfo>& displays, Choice choice, bool launcherOpen,
                                 const std::optional<QString>& launcherOn) {
    if (m_availableDisplays != displays) {
        m_availableDisplays = displays;
        emit availableDisplaysChanged();
    }
    if (choice == Choice::keep && m_selectedDisplay) {
        const QString id = m_selectedDisplay->id;
        const auto kept = std::find_if(displays.cbegin(), displays.cend(), [&](const DisplayInfo& display) { return display.id == id; });
        if (kept != displays.cend()) {
            select(*kept);
            return;
        }
    }
    std::optional<DisplayInfo> chosen;
    if (launcherOpen) {
        const auto found = std::find_if(displays.cbegin(), displays.cend(),
                                        [&](const DisplayInfo& display) { return launcherOn == display.id; });
        if (found != displays.cend())
            chosen = *found;
    } else {
        const auto found = std::find_if(displays.cbegin(), displays.cend(), [](const DisplayInfo& display) { return display.isMain; });
        if (found != displays.cend())
            chosen = *found;
    }
    select(chosen);
}

} // namespace qv
