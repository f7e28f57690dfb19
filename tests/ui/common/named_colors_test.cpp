// The named colours: their values, and the lesser texts read as text on a window.

#include "ui/common/named_colors.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>

#include <gtest/gtest.h>

#include <cmath>

using namespace qv;

namespace {

// The colour laid over an opaque background.
QColor over(const QColor& colour, const QColor& background) {
    const double a = colour.alphaF();
    const auto mix = [a](int top, int bottom) { return int(std::lround(top * a + bottom * (1 - a))); };
    return QColor(mix(colour.red(), background.red()), mix(colour.green(), background.green()),
                  mix(colour.blue(), background.blue()));
}

double luminance(const QColor& colour) {
    const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

// How far apart two opaque colours read, from 1 (the same) to 21 (black on white).
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

TEST(NamedColors, EachHasItsOneValue) {
    const struct {
        const char* name;
        QColor colour;
        QColor expected;
    } cases[] = {
        {"primary text", NamedColor::primaryText(), QColor(0, 0, 0)},
        {"secondary text", NamedColor::secondaryText(), QColor(0, 0, 0, 128)},
        {"tertiary text", NamedColor::tertiaryText(), QColor(0, 0, 0, 64)},
        {"gray", NamedColor::gray(), QColor(142, 142, 147)},
        {"separator", NamedColor::separator(), QColor(0, 0, 0, 26)},
        {"red", NamedColor::red(), QColor(255, 59, 48)},
        {"orange", NamedColor::orange(), QColor(255, 149, 0)},
        {"yellow", NamedColor::yellow(), QColor(255, 204, 0)},
        {"green", NamedColor::green(), QColor(52, 199, 89)},
        {"blue", NamedColor::blue(), QColor(0, 122, 255)},
        {"purple", NamedColor::purple(), QColor(175, 82, 222)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.colour.rgba(), c.expected.rgba()) << c.colour.name(QColor::HexArgb).toStdString();
    }
    EXPECT_EQ(withAlpha(NamedColor::gray(), 0.3).rgba(), QColor(142, 142, 147, 77).rgba());
    EXPECT_EQ(withAlpha(NamedColor::secondaryText(), 0.1).alpha(), 13);
    EXPECT_EQ(styleSheetColor(NamedColor::secondaryText()), QStringLiteral("rgba(0, 0, 0, 128)"));
}

// A caption or a progress line in the secondary colour reads as text, well apart from the
// window and from the way a disabled text looks; the tertiary one still reads apart from the window.
TEST(NamedColors, LesserTextsReadAsTextOnTheWindow) {
    const QPalette palette = QApplication::palette();
    const QColor window = palette.color(QPalette::Window);
    const double disabled = contrast(over(palette.color(QPalette::Disabled, QPalette::WindowText), window), window);
    const double secondary = contrast(over(NamedColor::secondaryText(), window), window);
    const double tertiary = contrast(over(NamedColor::tertiaryText(), window), window);
    const double primary = contrast(over(NamedColor::primaryText(), window), window);
    EXPECT_GE(secondary, 3.0);
    EXPECT_GE(secondary, 1.8 * disabled) << "secondary " << secondary << ", disabled " << disabled;
    EXPECT_GT(primary, secondary);
    EXPECT_GT(secondary, tertiary);
    EXPECT_GE(tertiary, 1.4);

    // A label given the colour draws its text in it, enabled or not.
    QLabel label;
    setTextColor(label, NamedColor::secondaryText());
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        EXPECT_EQ(label.palette().color(group, label.foregroundRole()), NamedColor::secondaryText()) << int(group);
}
