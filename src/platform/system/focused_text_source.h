#pragma once

#include <QRectF>

#include <optional>

namespace qv {

// A run of characters of a text: its first character and its count.
struct TextRange {
    int location = 0;
    int length = 0;

    friend bool operator==(const TextRange&, const TextRange&) = default;
};

enum class FocusedElementRole { textField, textArea, other };

// The element that has the keyboard focus in the session, over whichever application, as the
// accessibility interface shows it. Rectangles are in screen pixels from the top-left corner
// of the X screen (root-window coordinates). Every answer is read anew; none means the element
// (or the interface) did not answer.
class FocusedTextSource {
public:
    virtual ~FocusedTextSource() = default;

    // The selection, or the caret as an empty selection.
    virtual std::optional<TextRange> selectedTextRange() = 0;
    // Where the characters of the range are on the screen.
    virtual std::optional<QRectF> boundsForRange(TextRange range) = 0;
    virtual std::optional<FocusedElementRole> role() = 0;
    virtual std::optional<QRectF> frame() = 0;
};

} // namespace qv
