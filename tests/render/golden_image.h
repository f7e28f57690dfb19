#pragma once

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

namespace qv::test {

// Compares a rendered frame with the committed golden PNG of that name. Small differences
// (another GPU's rounding) pass: at most 0.5 % of the pixels may differ by more than 8 in a
// channel and the mean difference must stay under 1. On failure the actual image is written
// beside the golden as "<name>.actual.png". With QUORVEX_UPDATE_GOLDENS=1 in the environment the
// golden is (re)written instead.
::testing::AssertionResult matchesGolden(const QImage& actual, const QString& name);

} // namespace qv::test
