// The game's access to the preference store: engine::Prefs::GetInt("num_coins").
// Everything goes to PreferenceStore::Instance().
//
// Every change reaches the file at the end of its frame on its own (a killed game
// loses at most the last moments). Two ways to make changes durable at once:
//   - SaveSoon(): durable with this frame's writes, off the frame thread; the
//     caller does not wait. Balances and progress changed during play use it.
//   - Save(): waits until everything so far is on the disk and says whether it
//     is. Only for a caller that must answer someone else with it, such as the
//     store that charged for a purchase; it may take milliseconds.
#pragma once

#include <string>
#include <string_view>

namespace engine::Prefs {

[[nodiscard]] int GetInt(std::string_view key, int defaultValue = 0);
[[nodiscard]] std::string GetString(std::string_view key, std::string_view defaultValue = "");
void SetInt(std::string_view key, int value);
void SetString(std::string_view key, std::string_view value);
[[nodiscard]] bool HasKey(std::string_view key);
void DeleteKey(std::string_view key);
void DeleteAll();
// Durable with this frame's hand-over; returns at once.
void SaveSoon();
// Blocks until every change so far is durable; false if it could not be written
// (the changes stay pending and are tried again).
bool Save();

}  // namespace engine::Prefs
