#include "base/iso_date.h"

#include <gtest/gtest.h>

using namespace qv;

TEST(InternetDateTime, ParsesOnlyTheStrictForm) {
    struct Case {
        const char* text;
        bool valid;
        qint64 epochSeconds;
    };
    const Case cases[] = {
        {"2025-03-14T09:26:53Z", true, 1741944413},
        {"2025-03-14T17:26:53+08:00", true, 1741944413},
        {"2025-03-14T04:56:53-04:30", true, 1741944413},
        {"2025-03-14T09:26:53.589Z", false, 0},  // fraction
        {"2025-03-14T09:26:53", false, 0},       // no zone
        {"2025-03-14 09:26:53Z", false, 0},      // space instead of T
        {"2025-02-30T09:26:53Z", false, 0},      // no such day
        {"2025-03-14T24:00:00Z", false, 0},
        {"2025-03-14T09:26:53+0800", false, 0},  // offset without colon
        {"25-03-14T09:26:53Z", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        const auto parsed = parseInternetDateTime(QString::fromLatin1(c.text));
        EXPECT_EQ(parsed.has_value(), c.valid) << c.text;
        if (parsed && c.valid) {
            EXPECT_EQ(parsed->toSecsSinceEpoch(), c.epochSeconds) << c.text;
        }
    }
}

TEST(InternetDateTime, WritesUtcWholeSecondsThatReadBack) {
    const QDateTime withMillis = QDateTime::fromMSecsSinceEpoch(1741944413589, Qt::UTC);
    const QString text = formatInternetDateTime(withMillis);
    EXPECT_EQ(text, "2025-03-14T09:26:53Z");
    EXPECT_EQ(formatInternetDateTime(*parseInternetDateTime(text)), text);
    EXPECT_EQ(toWholeSeconds(withMillis).toMSecsSinceEpoch(), 1741944413000);
}
