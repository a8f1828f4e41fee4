/*
 * Turns a final score into stars and keeps the best stars and best score of each level id in
 * Prefs, the two raised independently.
 */
#include "game/play/level_progress.h"

#include "engine/storage/prefs.h"
#include "game/core/pref_keys.h"

namespace Tessel::Game::Common {

int StarsForScore(int score, int score1, int score2, int score3) {
  // The highest threshold is tested first: with 100, 200 and 300, a score of 250 fails this test
  // and returns 2.
  if (score >= score3) return 3;
  if (score >= score2) return 2;
  if (score >= score1) return 1;
  return 0;
}

int RecordLevelWin(int levelId, int score, int score1, int score2, int score3) {
  const int stars = StarsForScore(score, score1, score2, score3);
  const std::string starsKey = PrefKeys::LevelStars(levelId);
  if (stars > 0 && engine::Prefs::GetInt(starsKey) < stars) engine::Prefs::SetInt(starsKey, stars);
  const std::string scoreKey = PrefKeys::LevelScore(levelId);
  if (engine::Prefs::GetInt(scoreKey) < score) engine::Prefs::SetInt(scoreKey, score);
  engine::Prefs::SaveSoon();
  return stars;
}

}  // namespace Tessel::Game::Common
