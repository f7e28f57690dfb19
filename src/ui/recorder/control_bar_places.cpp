#include "ui/recorder/control_bar_places.h"

#include "base/json_writer.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace qv {

QJsonObject ControlBarPlaces::toJson() const {
    QJsonObject object;
    for (auto it = offsets.cbegin(); it != offsets.cend(); ++it)
        object.insert(it.key(), JsonObjectWriter().integer(QStringLiteral("x"), it.value().x())
                                    .integer(QStringLiteral("y"), it.value().y())
                                    .object());
    return object;
}

ControlBarPlaces ControlBarPlaces::fromJson(const JsonObjectReader& reader) {
    ControlBarPlaces places;
    for (const QString& display : reader.raw().keys()) {
        const JsonObjectReader place = reader.required(display).toObject();
        places.offsets.insert(display, QPoint(int(place.required(QStringLiteral("x")).toInt64()),
                                              int(place.required(QStringLiteral("y")).toInt64())));
    }
    return places;
}

QPoint controlBarOrigin(const QScreen& screen, const QSize& barSize) {
    const QRect visible = screen.availableGeometry();
    const ControlBarPlaces places = RecorderSettingsKeys::controlBarPlaces.read();
    const auto offset = places.offsets.constFind(screen.name());
    if (offset == places.offsets.cend())
        return {visible.left(), visible.top() + (visible.height() - barSize.height()) / 2};
    // The whole bar stays on this display: the recording is of the display that holds it.
    const QPoint wanted = visible.topLeft() + *offset;
    return {std::clamp(wanted.x(), visible.left(), std::max(visible.left(), visible.right() + 1 - barSize.width())),
            std::clamp(wanted.y(), visible.top(), std::max(visible.top(), visible.bottom() + 1 - barSize.height()))};
}

void rememberControlBarPlace(const QWidget& bar) {
    const QScreen* screen = bar.screen();
    if (!screen)
        return;
    ControlBarPlaces places = RecorderSettingsKeys::controlBarPlaces.read();
    places.offsets.insert(screen->name(), bar.frameGeometry().topLeft() - screen->availableGeometry().topLeft());
    RecorderSettingsKeys::controlBarPlaces.write(places);
}

} // namespace qv
