// Stars and best score of a won level, kept under "level_stars_" + id and
// "level_score_" + id. A stored star count never decreases; a win below the
// first threshold stores no stars but still counts for the best score.
#pragma once

namespace Tessel::Game::Common {

// 0 to 3 stars for a final score against the level's ascending thresholds
// (a score equal to a threshold earns its star).
[[nodiscard]] int StarsForScore(int score, int score1, int score2, int score3);

// Records a win: raises the stored stars and best score where this one is
// better, and returns the stars this win reached.
int RecordLevelWin(int levelId, int score, int score1, int score2, int score3);

}  // namespace Tessel::Game::Common
