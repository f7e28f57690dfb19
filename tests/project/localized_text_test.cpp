#include "project/localized_text.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Without a translator the key is the text, so a key stands for a translation here.
TEST(LocalizedFormat, FillsNumberedAndOrderedPlacesInOnePass) {
    const struct {
        const char* text;
        QStringList arguments;
        const char* expected;
    } cases[] = {
        {"Recording %@ of %@", {"A", "B"}, "Recording A of B"},
        {"%2 then %1", {"A", "B"}, "B then A"},
        {"%1% downloaded", {"37.5"}, "37.5% downloaded"},
        {"done %.1f%%", {"37.5"}, "done 37.5%"},
        {"%s and %f", {"a", "b"}, "a and b"},
        // An argument is never read as a format.
        {"failed: %@", {"%s%%n"}, "failed: %s%%n"},
        {"%1 and %2", {"%2", "x"}, "%2 and x"},
        // An argument without a place is appended, a place without an argument stays.
        {"plain", {"v"}, "plain v"},
        {"no_such_key %1", {"x"}, "no_such_key x"},
        {"%1 of %2", {"A"}, "A of %2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(localizedFormat(c.text, c.arguments), QString::fromUtf8(c.expected)) << c.text;
}

} // namespace
} // namespace qv
