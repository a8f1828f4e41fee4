// Whole numbers as the slot panel shows them ("n0"): thousands grouped with a
// comma, no decimals, e.g. 12,345 and -1,000.
#pragma once

#include <string>

namespace SlotMachine {

[[nodiscard]] std::string FormatN0(long long value);

}  // namespace SlotMachine
