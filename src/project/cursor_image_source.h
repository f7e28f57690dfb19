#pragma once

#include "project/cursor_info.h"
#include "project/cursor_type.h"

#include <QHash>
#include <QImage>
#include <QList>

#include <utility>

namespace qv {

// What the input tracker hands to the project when a recording stops: the image of every
// cursor shape it knows (system shapes and the custom ones seen while recording) and the
// description of every shape it saw. The tracker implements it.
class CursorImageSource {
public:
    virtual ~CursorImageSource() = default;

    virtual QList<std::pair<CursorType, QImage>> allCursorImages() const = 0;
    virtual QHash<CursorType, CursorInfo> cursorInfoCache() const = 0;
};

} // namespace qv
