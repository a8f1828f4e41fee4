// Stars and best score of a won level.
#include <gtest/gtest.h>

#include "engine/storage/prefs.h"
#include "engine/testing/headless_world.h"
#include "game/core/pref_keys.h"
#include "game/play/level_progress.h"

namespace Tessel::Game::Common {
namespace {

struct StarsCase {
  int score;
  int stars;
};

class StarsForScoreTest : public ::testing::TestWithParam<StarsCase> {};

// A threshold counts once the score equals it: 999 gives no star and 1000 gives one. Past the
// third threshold the result stays at three, as 90000 shows.
TEST_P(StarsForScoreTest, ThresholdsCountWhenReached) {
  EXPECT_EQ(StarsForScore(GetParam().score, 1000, 2000, 3000), GetParam().stars);
}

INSTANTIATE_TEST_SUITE_P(Cases, StarsForScoreTest,
                         ::testing::Values(StarsCase{0, 0}, StarsCase{999, 0}, StarsCase{1000, 1}, StarsCase{1999, 1},
                                           StarsCase{2000, 2}, StarsCase{2999, 2}, StarsCase{3000, 3},
                                           StarsCase{90000, 3}));

class RecordWinTest : public ::testing::Test {
 protected:
  engine::testing::HeadlessWorld hw;
  static int StoredStars() { return engine::Prefs::GetInt(PrefKeys::LevelStars(4)); }
  static int StoredScore() { return engine::Prefs::GetInt(PrefKeys::LevelScore(4)); }
  // The thresholds are fixed here, so a score alone decides the result: 2500 reaches 1000 and 2000
  // but not 3000, which makes two stars.
  static int Win(int score) { return RecordLevelWin(4, score, 1000, 2000, 3000); }
};

TEST_F(RecordWinTest, WinBelowFirstStarStoresScoreButNoStars) {
  EXPECT_EQ(Win(500), 0);
  // Checking that the key is absent is stricter than reading its value: an explicitly stored 0
  // would fail here too.
  EXPECT_FALSE(engine::Prefs::HasKey(PrefKeys::LevelStars(4)));
  EXPECT_EQ(StoredScore(), 500);
}

TEST_F(RecordWinTest, StoredStarsAndScoreOnlyRise) {
  EXPECT_EQ(Win(2500), 2);
  EXPECT_EQ(StoredStars(), 2);
  EXPECT_EQ(StoredScore(), 2500);

  // The return value belongs to this win alone, so 1200 gives 1 while the stored 2 stars and 2500
  // points stay.
  EXPECT_EQ(Win(1200), 1) << "the popup shows this win's stars";
  EXPECT_EQ(StoredStars(), 2);
  EXPECT_EQ(StoredScore(), 2500);

  // Exactly 3000 both reaches the third threshold and beats 2500, so both stored values rise.
  EXPECT_EQ(Win(3000), 3);
  EXPECT_EQ(StoredStars(), 3);
  EXPECT_EQ(StoredScore(), 3000);
  EXPECT_FALSE(engine::Prefs::HasKey(PrefKeys::LevelStars(5))) << "other levels untouched";
}

}  // namespace
}  // namespace Tessel::Game::Common
