#include "recording/caret_locator.h"

#include "platform/system/atspi_focused_text_source.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

// What an application answers about its focused element.
struct ScriptedFocus final : FocusedTextSource {
    std::optional<TextRange> selection;
    std::optional<QRectF> rangeBounds; // for any range at or after the text's start
    std::optional<FocusedElementRole> elementRole;
    std::optional<QRectF> elementFrame;
    std::optional<TextRange> askedRange;

    std::optional<TextRange> selectedTextRange() override { return selection; }
    std::optional<QRectF> boundsForRange(TextRange range) override {
        askedRange = range;
        return range.location < 0 ? std::nullopt : rangeBounds;
    }
    std::optional<FocusedElementRole> role() override { return elementRole; }
    std::optional<QRectF> frame() override { return elementFrame; }
};

} // namespace

TEST(CaretLocatorTest, CaretFirstThenTheTextFieldsFrame) {
    const QRectF bounds(100, 200, 8, 16);
    const QRectF field(40, 180, 300, 30);
    struct Case {
        const char* name;
        std::optional<TextRange> selection;
        std::optional<QRectF> rangeBounds;
        std::optional<FocusedElementRole> role;
        std::optional<QRectF> frame;
        std::optional<QPointF> expected;
    };
    const Case cases[] = {
        {"caret: middle of the top edge", TextRange{5, 0}, bounds, FocusedElementRole::textField, field, QPointF(104, 200)},
        {"caret at the start: the field's corner", TextRange{1, 0}, bounds, FocusedElementRole::textField, field,
         QPointF(40, 180)},
        {"empty bounds: the text area's corner", TextRange{5, 0}, QRectF(), FocusedElementRole::textArea, field,
         QPointF(40, 180)},
        {"no text interface, a text field", std::nullopt, std::nullopt, FocusedElementRole::textField, field,
         QPointF(40, 180)},
        {"neither text nor a field", std::nullopt, std::nullopt, FocusedElementRole::other, field, std::nullopt},
        {"a field without a frame", std::nullopt, std::nullopt, FocusedElementRole::textField, QRectF(), std::nullopt},
        {"nothing focused", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedFocus focus;
        focus.selection = c.selection;
        focus.rangeBounds = c.rangeBounds;
        focus.elementRole = c.role;
        focus.elementFrame = c.frame;
        EXPECT_EQ(CaretLocator(&focus).currentElementPosition(), c.expected);
    }

    ScriptedFocus selection;
    selection.selection = TextRange{10, 3};
    selection.rangeBounds = bounds;
    CaretLocator(&selection).currentElementPosition();
    EXPECT_EQ(selection.askedRange, (TextRange{8, 4})); // two characters earlier, one longer
    EXPECT_FALSE(CaretLocator(nullptr).currentElementPosition());
}

TEST(CaretLocatorTest, WithoutASessionBusThereIsNoAccessibilitySource) {
    // The test environment has no reachable session bus.
    EXPECT_EQ(AtspiFocusedTextSource::shared(), nullptr);
}
