#include "base/decimal_text.h"
#include "base/monotonic_clock.h"

#include <gtest/gtest.h>

#include <limits>

using namespace qv;

TEST(DecimalText, DoublesInTheirShortestFormWithAFraction) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {2.0, "2.0"},
        {20.0, "20.0"},
        {0.3, "0.3"},
        {4.5, "4.5"},
        {0.1 + 0.2, "0.30000000000000004"},
        {-1.25, "-1.25"},
        {0.0, "0.0"},
        {1234567.0, "1234567.0"},
        {0.0001, "0.0001"},
        {1e-7, "1e-07"},
        {1e20, "1e+20"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decimalText(c.value), QString::fromLatin1(c.text)) << c.text;
}

TEST(DecimalText, FloatsAtTheirOwnWidth) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {1.0f, "1.0"},
        {0.5f, "0.5"},
        {0.3f, "0.3"}, // as a double it would read 0.30000001192092896
        {2.0f, "2.0"},
        {1.1f, "1.1"},
        {0.0f, "0.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decimalText(c.value), QString::fromLatin1(c.text)) << c.text;
}

TEST(DecimalText, ReadsBackToTheSameValue) {
    for (const double value : {1.0 / 3, 2.0 / 3, 123.456, 5.005, 9.6, 0.1})
        EXPECT_EQ(decimalText(value).toDouble(), value);
    for (const float value : {1.0f / 3, 0.7f, 2.5f})
        EXPECT_EQ(decimalText(value).toFloat(), value);
}

TEST(DecimalText, NonFiniteValues) {
    EXPECT_EQ(decimalText(std::numeric_limits<double>::infinity()), QStringLiteral("inf"));
    EXPECT_EQ(decimalText(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("nan"));
}

// Clock readings in the log keep every digit, however long the recording has run.
TEST(DecimalText, ClockSecondsKeepEveryDigit) {
    const struct {
        qint64 nanoseconds;
        const char* text;
    } cases[] = {
        {0, "0"},
        {500'000'000, "0.5"},
        {1'234'567'800'000, "1234.5678"},
        {86'400'123'456'789, "86400.123456789"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(secondsText(c.nanoseconds), QString::fromLatin1(c.text)) << c.text;
}
