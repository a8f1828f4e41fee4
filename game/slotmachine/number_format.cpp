/*
 * Builds the grouped text digit by digit, adding the sign last so that it does not disturb the
 * grouping.
 */
#include "game/slotmachine/number_format.h"

namespace SlotMachine {

std::string FormatN0(long long value) {
  // Unsigned, so the most negative value has a magnitude too.
  unsigned long long magnitude =
      value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  std::string digits = std::to_string(magnitude);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3 + 1);
  // Length of the first group, 1 to 3 digits: 1234567 has lead 1, so commas go before indexes 1
  // and 4.
  const std::size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i >= lead && (i - lead) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return value < 0 ? "-" + out : out;
}

}  // namespace SlotMachine
