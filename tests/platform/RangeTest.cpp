/*
 * Checks how Range is written as text and read back from text, and how intersection, unionRange,
 * clampedTo and contains behave at their edges.
 */
#include "platform/core/Range.h"

#include <gtest/gtest.h>

#include <limits>

namespace range_test {

using namespace platform;

TEST(Range, TextForms)
{
    EXPECT_EQ(stringFromRange(Range(3, 5)), QStringLiteral("{3, 5}"));
    struct Case
    {
        const char* text;
        Range range;
    };
    // Two numbers are read in order as location and length, and other text between them is passed
    // over. A missing length reads as 0, empty text as {0, 0}, and a location too large for
    // qsizetype as its maximum.
    const Case cases[] = {
        {"{3, 5}", Range(3, 5)},
        {"{12,0}", Range(12, 0)},
        {"{7}", Range(7, 0)},
        {"", Range(0, 0)},
        {"loc 4 len 9 more 11", Range(4, 9)},
        {"{99999999999999999999999, 1}", Range(std::numeric_limits<qsizetype>::max(), 1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rangeFromString(QString::fromLatin1(c.text)), c.range) << c.text;
}

TEST(Range, Arithmetic)
{
    EXPECT_EQ(Range::intersection(Range(2, 5), Range(4, 10)), Range(4, 3));
    // Ranges that do not meet intersect to an empty range at the later start, 6.
    EXPECT_EQ(Range::intersection(Range(2, 2), Range(6, 1)), Range(6, 0)); // apart
    EXPECT_EQ(Range::unionRange(Range(2, 2), Range(6, 1)), Range(2, 5));
    EXPECT_EQ(Range(8, 10).clampedTo(10), Range(8, 2));
    EXPECT_EQ(Range(12, 3).clampedTo(10), Range(10, 0));
    // The range covers -2 up to 1; clipped at 0 it keeps 0 up to 1, so {0, 1}.
    EXPECT_EQ(Range(-2, 3).clampedTo(10), Range(0, 1));
    // The range ends at -5 + 3 = -2, before 0, so nothing is left.
    EXPECT_EQ(Range(-5, 3).clampedTo(10), Range(0, 0));
    EXPECT_TRUE(Range(2, 3).contains(4));
    EXPECT_FALSE(Range(2, 3).contains(5));
}

} // namespace range_test
