#pragma once

#include <optional>
#include <vector>

namespace tavo::records {

// The middle of the values: of an odd count the middle one, of an even count the mean of the two middle ones;
// nothing for none. The one median of the program, so that every figure called a median means the same.
std::optional<double> Median(std::vector<double> values);

}  // namespace tavo::records
