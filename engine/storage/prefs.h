// The game's access to the preference store: engine::Prefs::GetInt("num_coins").
// Everything goes to PreferenceStore::Instance().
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
// Makes every change so far durable (the frame loop flushes on its own).
bool Save();

}  // namespace engine::Prefs
