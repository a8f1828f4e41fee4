// The two text forms in which the game stores moments and days.
//
// Moment ("next_life_time"): a signed 64-bit integer in decimal. Bits 0-61 hold
// the moment in UTC as 100 ns ticks since 0001-01-01 00:00:00; bit 63 marks it as
// a local time, so the text starts with a minus sign. Values marked UTC (bit 62)
// or unmarked (a local clock reading) are read as well.
//
// Day ("date_last_played", "date_last_spin"): "MM/dd/yyyy HH:mm:ss" in local
// time, 24-hour clock; only local midnights are stored.
//
// Readers return nullopt for text they cannot read; callers decide what a
// garbled value means.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/time.h"

namespace Tessel::Game::Common::StoredDates {

using TimePoint = engine::WallClock::TimePoint;

[[nodiscard]] std::string ToMomentText(TimePoint moment);
[[nodiscard]] std::optional<TimePoint> FromMomentText(std::string_view text);

[[nodiscard]] std::string ToDayText(TimePoint day);
[[nodiscard]] std::optional<TimePoint> FromDayText(std::string_view text);

// The local midnight that begins the day of `moment`.
[[nodiscard]] TimePoint LocalMidnight(TimePoint moment);

}  // namespace Tessel::Game::Common::StoredDates
