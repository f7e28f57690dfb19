#include "library/built_in_backgrounds.h"
#include "library/gradient_style.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

struct Stop {
    QString rgb;
    double position;
};

void expectStops(const GradientStyle& style, const std::vector<Stop>& stops) {
    ASSERT_EQ(style.colors.size(), stops.size());
    for (size_t i = 0; i < stops.size(); ++i) {
        EXPECT_EQ(style.colors[i].color.name(QColor::HexRgb).toUpper(), "#" + stops[i].rgb) << i;
        EXPECT_EQ(style.colors[i].stop, stops[i].position) << i;
    }
}

TEST(GradientStyleTest, ReadsGradientStrings) {
    const struct {
        const char* text;
        bool parses;
        double angle;
        std::vector<Stop> stops;
    } cases[] = {
        {"45:EC4899-0|EF4444-50|EAB308-100", true, 45, {{"EC4899", 0}, {"EF4444", 50}, {"EAB308", 100}}},
        {"-30:ec4899-0|eab308-100", true, -30, {{"EC4899", 0}, {"EAB308", 100}}},
        {"+90:FFFFFF-100", true, 90, {{"FFFFFF", 100}}},
        {"45::FFFFFF-100", true, 45, {{"FFFFFF", 100}}},                  // empty piece dropped
        {"90:GGGGGG-0|FFFFFF-100", true, 90, {{"FFFFFF", 100}}},          // bad stop dropped
        {"90:GGGGGG-0|XYZ-5", true, 90, {}},                              // no stop left
        {"10:FFFFFF-12.5|000000-150", true, 10, {{"000000", 150}}},       // integer positions only, not limited
        {"10:1FF0000-0", true, 10, {{"FF0000", 0}}},                      // low 24 bits
        {"10:ABC-0", true, 10, {{"000ABC", 0}}},                          // no short forms
        {"10:+FF-0", true, 10, {{"0000FF", 0}}},
        {"10:FFFFFF--5", true, 10, {{"FFFFFF", 5}}},                      // "-" splits, empty dropped
        {"45", false, 0, {}},
        {"45:", false, 0, {}},
        {"45.5:FFFFFF-0", false, 0, {}},
        {"a:FFFFFF-0", false, 0, {}},
        {"1:2:FFFFFF-0", false, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<GradientStyle> style = GradientStyle::fromString(c.text);
        ASSERT_EQ(style.has_value(), c.parses);
        if (!style)
            continue;
        EXPECT_EQ(style->angle, c.angle);
        expectStops(*style, c.stops);
    }
}

TEST(GradientStyleTest, WritesGradientStrings) {
    EXPECT_EQ(GradientStyle::presets()[0].stringValue(), "45:EC4899-0|EF4444-50|EAB308-100");
    EXPECT_EQ((GradientStyle{44.9, {}}).stringValue(), "44:");
    EXPECT_EQ((GradientStyle{-44.9, {{QColor("#0a0b0c"), 99.9}}}).stringValue(), "-44:0A0B0C-99");
}

TEST(GradientStyleTest, EveryPresetReadsBackAsItself) {
    const std::vector<GradientStyle>& presets = GradientStyle::presets();
    ASSERT_EQ(presets.size(), 32u);
    for (size_t i = 0; i < presets.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(presets[i].angle, 45);
        const std::optional<GradientStyle> back = GradientStyle::fromString(presets[i].stringValue());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->stringValue(), presets[i].stringValue());
        ASSERT_EQ(back->colors.size(), presets[i].colors.size());
        for (size_t s = 0; s < back->colors.size(); ++s)
            EXPECT_EQ(back->colors[s].color, presets[i].colors[s].color);
    }
    EXPECT_EQ(presets[31].stringValue(), "45:D5D4D0-0|D5D4D0-1|EEEEEC-31|EFEEEC-75|E9E9E7-100");
}

TEST(BuiltInBackgroundsTest, TablesHoldThePickersChoices) {
    EXPECT_EQ(builtInSolidColors().size(), 38);
    EXPECT_EQ(builtInSolidColors().first(), "#FFD966");
    EXPECT_EQ(builtInSolidColors().last(), "#FFFFFF");
    EXPECT_EQ(builtInWallpaperNames().size(), 8);
    EXPECT_EQ(builtInWallpaperNames().first(), "custom_1");
    EXPECT_EQ(builtInWallpaperNames().last(), "custom_8");
}

TEST(BuiltInBackgroundsTest, ReadsColourStrings) {
    const struct {
        const char* text;
        QColor expected;
    } cases[] = {
        {"#FFD966", QColor(0xFF, 0xD9, 0x66)},
        {"  #ffd966\n", QColor(0xFF, 0xD9, 0x66)},
        {"FFD966", QColor(0xFF, 0xD9, 0x66)},
        {"0xFFD966", QColor(0xFF, 0xD9, 0x66)},
        {"##12#3456", QColor(0x12, 0x34, 0x56)},
        {"#12345Z", QColor(0x01, 0x23, 0x45)}, // scanning stops at the first non-digit
        {"#000000", QColor(0, 0, 0)},
        {"red", QColor(0, 0, 0)},
        {"", QColor(0, 0, 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(colorFromColorString(c.text), c.expected) << c.text;
}

} // namespace
} // namespace qv
