#include "records/Median.h"

#include <algorithm>

namespace tavo::records {

std::optional<double> Median(std::vector<double> values)
{
    if (values.empty())
        return std::nullopt;
    const std::size_t half = values.size() / 2;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(half);
    std::nth_element(values.begin(), middle, values.end());
    const double upper = *middle;
    if (values.size() % 2 == 1)
        return upper;
    // The lower middle is the largest of the values before the upper one.
    const double lower = *std::max_element(values.begin(), middle);
    return (lower + upper) / 2.0;
}

}  // namespace tavo::records
