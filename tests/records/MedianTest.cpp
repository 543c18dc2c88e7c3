// The program's one median, as every figure called a median takes it.
#include "records/Median.h"

#include <gtest/gtest.h>

namespace tavo::records {
namespace {

TEST(MedianTest, TheMiddleValueOrTheMeanOfTheTwoMiddleOnes)
{
    struct Case {
        const char* what;
        std::vector<double> values;
        std::optional<double> expected;
    };
    // Median accepts unsorted values and returns no value for an empty list. An even count
    // averages the two middle values, so {8, 1, 6, 2} sorts to 1, 2, 6, 8 and gives (2 + 6) / 2 =
    // 4.
    const std::vector<Case> cases = {
        {"none", {}, std::nullopt},
        {"one", {4.0}, 4.0},
        {"two: their mean", {1.0, 4.0}, 2.5},
        {"odd count, unsorted", {9.0, 1.0, 5.0}, 5.0},
        {"even count, unsorted", {8.0, 1.0, 6.0, 2.0}, 4.0},
        {"repeated middle values", {3.0, 3.0, 1.0, 3.0}, 3.0},
        {"one far outlier moves it no further than the middle", {60.0, 62.0, 58.0, 61.0, 9000.0}, 61.0},
        {"even count with an outlier at each end", {-100.0, 10.0, 20.0, 1e9}, 15.0},
    };
    // The comparison is exact equality on optionals; these halves are exact in double.
    for (const Case& c : cases)
        EXPECT_EQ(Median(c.values), c.expected) << c.what;
}

}  // namespace
}  // namespace tavo::records
