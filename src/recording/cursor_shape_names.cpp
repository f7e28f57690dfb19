#include "recording/cursor_shape_names.h"

#include <QHash>

namespace qv {

const std::vector<StandardCursorNames>& standardCursorNames() {
    using Kind = CursorType::Kind;
    // Theme file names, the CSS names of the freedesktop cursor specification, and the names
    // Qt and GTK ask for.
    static const std::vector<StandardCursorNames> table{
        {Kind::Arrow, {"left_ptr", "default", "arrow", "top_left_arrow", "left_arrow"}},
        {Kind::IBeam, {"xterm", "text", "ibeam", "vertical-text"}},
        {Kind::Crosshair, {"crosshair", "cross", "tcross", "cross_reverse", "diamond_cross"}},
        {Kind::ClosedHand, {"grabbing", "closedhand", "dnd-move", "move", "fleur"}},
        {Kind::OpenHand, {"grab", "openhand", "hand1"}},
        {Kind::PointingHand, {"hand2", "pointer", "pointing_hand", "hand"}},
        {Kind::ResizeLeft, {"left_side", "w-resize"}},
        {Kind::ResizeRight, {"right_side", "e-resize"}},
        {Kind::ResizeLeftRight, {"sb_h_double_arrow", "ew-resize", "col-resize", "h_double_arrow", "size_hor",
                                 "split_h"}},
        {Kind::ResizeUp, {"top_side", "n-resize"}},
        {Kind::ResizeDown, {"bottom_side", "s-resize"}},
        {Kind::ResizeUpDown, {"sb_v_double_arrow", "ns-resize", "row-resize", "v_double_arrow", "size_ver",
                              "split_v"}},
        {Kind::DisappearingItem, {"pirate", "X_cursor"}},
        {Kind::ContextMenu, {"context-menu"}},
        {Kind::DragLink, {"alias", "dnd-link", "link"}},
        {Kind::DragCopy, {"copy", "dnd-copy"}},
        {Kind::NotAllowed, {"not-allowed", "crossed_circle", "forbidden", "no-drop", "dnd-no-drop", "circle"}},
    };
    return table;
}

std::optional<CursorType> standardCursorType(const QString& cursorName) {
    static const QHash<QString, CursorType::Kind> byName = [] {
        QHash<QString, CursorType::Kind> names;
        for (const StandardCursorNames& shape : standardCursorNames())
            for (const QString& name : shape.names)
                names.insert(name, shape.kind);
        return names;
    }();
    const auto found = byName.constFind(cursorName);
    if (found == byName.constEnd())
        return std::nullopt;
    return CursorType(*found);
}

} // namespace qv
