#pragma once

#include "platform/system/focused_text_source.h"

#include <QPointF>

#include <optional>

namespace qv {

// Where the user is typing: a point of the focused text caret, else of the focused text field,
// in screen pixels from the X screen's top-left corner.
class CaretLocator {
public:
    // Without a source (no accessibility bus) nothing is ever found.
    explicit CaretLocator(FocusedTextSource* source) : m_source(source) {}

    // First the caret: the selection (the caret as an empty one) moved to start two characters
    // earlier and made one character longer; the middle of the top edge of that range's
    // bounds. Failing that, a focused text field or text area: the top-left corner of its frame.
    // A rectangle without width and height counts as no answer. Logs what it found.
    std::optional<QPointF> currentElementPosition() const;

private:
    FocusedTextSource* m_source;
};

} // namespace qv
