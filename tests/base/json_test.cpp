#include "base/json_reader.h"
#include <gtest/gtest.h>
TEST(Json, Placeholder) { EXPECT_TRUE(true); }
