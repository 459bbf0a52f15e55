/*
 * Checks which field sizes are accepted, how a refusal is worded and how the byte limit follows
 * from the free memory. TFieldSizeCheck takes the limit, and an empty string from its Error means
 * that the size fits. Apart from AvailableMemory, the inputs are fixed numbers.
 */
#include "core/FieldLimits.h"

#include <climits>
#include <gtest/gtest.h>

TEST(FieldLimits, AFieldFitsWhenItsAlignedRowsFitTheLimit)
{
    struct Case
    {
        TSize size;
        qsizetype limit;
        bool fits;
    };
    // Rows are padded to a multiple of 4 bytes and the limit itself still fits: width 997 takes
    // 1000 bytes, times 1000 rows is exactly 1000000. The largest sizes would overflow a 32-bit
    // product.
    for (const Case c : {Case{{1000, 1000}, 1000000, true},
                         {{1001, 1000}, 1000000, false}, // rows of 1004 bytes
                         {{997, 1000}, 1000000, true},
                         {{1000, 1001}, 1000000, false},
                         {{100000, 100000}, INT_MAX, false},
                         {{INT_MAX, INT_MAX}, INT_MAX, false},
                         {{46340, 46340}, INT_MAX, true}}) {
        EXPECT_EQ(TFieldSizeCheck(c.limit).Error(c.size.cx, c.size.cy).isEmpty(), c.fits)
            << c.size.cx << "x" << c.size.cy << " within " << c.limit;
    }
}

TEST(FieldLimits, TheMessageNamesTheLimitThatAppliesAndTheLargestSquareThatFits)
{
    EXPECT_EQ(TFieldSizeCheck(1000000).Error(100000, 100000),
              "A field of 100000 x 100000 cells does not fit in the memory of this machine; the "
              "largest square field it can make is 1000 x 1000 (1000000 cells).");
    // With memory to spare, the bound is the program's own.
    EXPECT_EQ(TFieldSizeCheck(FieldByteLimit(qsizetype(64) << 30)).Error(46341, 46341),
              "A field of 46341 x 46341 cells is larger than any field this program makes (at "
              "most 2147483647 bytes); the largest square field it can make is 46340 x 46340 "
              "(2147395600 cells).");
    // 1003 x 1003 cells would fit as bytes, but its rows take 1004 bytes each: 1007012 bytes.
    EXPECT_TRUE(TFieldSizeCheck(1003 * 1003).Error(5000, 1000).contains("is 1002 x 1002"));
}

TEST(FieldLimits, HalfTheFreeMemoryAndNeverTwoToTheThirtyOneBytes)
{
    // Half of 1000 is 500, half of 64 GiB is cut to INT_MAX, and a negative amount gives 0.
    EXPECT_EQ(FieldByteLimit(1000), 500);
    EXPECT_EQ(FieldByteLimit(qsizetype(64) << 30), INT_MAX);
    EXPECT_EQ(FieldByteLimit(-1), 0);
    EXPECT_GT(AvailableMemory(), 0);
}
