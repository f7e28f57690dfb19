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

void DisplayState::setSelectedDisplay(const std::optional<DisplayInfo>& display) {
    if (m_selectedDisplay == display)
        return;
    m_selectedDisplay = display;
    emit selectedDisplayChanged();
}

QFuture<void> DisplayState::refreshDisplays(Choice choice) {
    return QtConcurrent::run([xDisplay = m_xDisplay] { return X11DisplayList::displays(xDisplay); })
        .then(this, [this, choice](const Expected<QList<PlatformDisplay>>& displays) {
            if (!displays) {
                m_error = Error{QString::fromLatin1(displayErrorDomain), int(DisplayError::unknown), displays.error().message};
                emit errorChanged();
                return;
            }
            QList<DisplayInfo> infos;
            for (const PlatformDisplay& display : *displays)
                infos.append(DisplayInfo::fromPlatformDisplay(display));
            applyDisplays(infos, choice);
        });
}

void DisplayState::applyDisplays(const QList<DisplayInfo>& displays, Choice choice) {
    if (m_availableDisplays != displays) {
        m_availableDisplays = displays;
        emit availableDisplaysChanged();
    }
    if (choice == Choice::keep && m_selectedDisplay) {
        const QString id = m_selectedDisplay->id;
        const auto kept = std::find_if(displays.cbegin(), displays.cend(), [&](const DisplayInfo& display) { return display.id == id; });
        if (kept != displays.cend()) {
            setSelectedDisplay(*kept);
            return;
        }
    }
    std::optional<DisplayInfo> chosen;
    const WindowRegistry* windows = WindowRegistry::shared();
    if (windows && windows->hasWindow(WindowRegistry::mainWindow)) {
        const std::optional<QString> launcherDisplay = windows->displayIdOfWindow(WindowRegistry::mainWindow);
        const auto found = std::find_if(displays.cbegin(), displays.cend(),
                                        [&](const DisplayInfo& display) { return launcherDisplay == display.id; });
        if (found != displays.cend())
            chosen = *found;
    } else {
        const auto found = std::find_if(displays.cbegin(), displays.cend(), [](const DisplayInfo& display) { return display.isMain; });
        if (found != displays.cend())
            chosen = *found;
    }
    setSelectedDisplay(chosen);
}

} // namespace qv
