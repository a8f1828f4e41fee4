// Whole numbers as the game shows them (the "n0" form): thousands grouped with
// a comma, no decimals, e.g. 12,345 and -1,000. Fixed, not by locale.
#pragma once

#include <string>

namespace Tessel::Core {

[[nodiscard]] std::string FormatN0(long long value);

}  // namespace Tessel::Core
