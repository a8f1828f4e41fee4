// Whole numbers as the shop and the bars show them: thousands grouped with a
// comma, no decimals ("n0"; 12000 → "12,000", -1500 → "-1,500").
#pragma once

#include <string>

namespace Tessel::Game::UI {

[[nodiscard]] std::string FormatN0(long long value);

}  // namespace Tessel::Game::UI
