#pragma once

#include "project/cursor_type.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace qv {

// A standard cursor shape and the names X cursor themes and toolkits give it, the name the
// shape's image is loaded by first.
struct StandardCursorNames {
    CursorType::Kind kind;
    QStringList names;
};

// The seventeen standard shapes, in the order their tables are built.
const std::vector<StandardCursorNames>& standardCursorNames();

// The standard shape an X cursor name stands for ("left_ptr" and "default" → arrow, "xterm"
// and "text" → iBeam, "hand2" and "pointer" → pointingHand, ...); none for other names.
std::optional<CursorType> standardCursorType(const QString& cursorName);

} // namespace qv
