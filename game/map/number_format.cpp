/*
 * Turns a whole number into text with a comma between groups of three digits.
 */
#include "game/map/number_format.h"

namespace Tessel::Game::UI {

std::string FormatN0(long long value) {
  const bool negative = value < 0;
  // Through unsigned, so the smallest value does not overflow when negated.
  unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value)
                                          : static_cast<unsigned long long>(value);
  std::string digits = std::to_string(magnitude);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3 + 1);
  if (negative) out += '-';
  // Length of the first group, 1 to 3: five digits give 2 (12,000) and six give 3 (123,456), so no
  // comma comes first.
  const std::size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i >= lead && (i - lead) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace Tessel::Game::UI
