// What each tile kind does when it explodes, shows its effect and is credited,
// and how the configuration scores it.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "game/core/object_pool.h"
#include "game/board/tile.h"
#include "game/common/game_state.h"
#include "game/core/game_configuration.h"
#include "tests/game/board/board_fixture.h"

namespace board_test {
namespace {

// Small boards are built from text, and the tests call the tiles' own methods on them directly,
// without playing a move. Exploding, showing the effect and crediting the game state are therefore
// separate steps, each checked by itself. Effects are counted as active children of their pool's
// object, and scores and spins are asked of a configuration filled in by the test.
class TileTest : public ::testing::Test {
 protected:
  Tile* TileOn(int x, int y) { return scene.board->TileAt(x, y); }
  int ActiveEffects(Tessel::Core::ObjectPool* pool) {
    int n = 0;
    for (auto* child : pool->Object().Children()) n += child->ActiveSelf();
    return n;
  }
  BoardScene scene;
};

TEST_F(TileTest, CandyTakesItselfFiresKillAndCountsItsColour) {
  scene.Build("r g\nb y");
  Tile* red = TileOn(0, 0);
  auto* animator = red->GetComponent<engine::Animator>();
  ASSERT_NE(animator, nullptr);
  // Explode returns the objects the explosion takes, which for a plain candy is the candy alone.
  const auto taken = red->Explode();
  EXPECT_EQ(taken, std::vector<engine::SceneObject*>{&red->Object()});
  // The animator gets one frame to enter its Kill state before that is checked.
  scene.headless.RunFrames(1);
  EXPECT_TRUE(animator->IsInState("Kill"));

  FxPool& fx = *scene.fxPool;
  // Counted first, so that the check is on one more active effect and not on a fixed total.
  const int before = ActiveEffects(fx.GetCandyExplosionPool(CandyColor::Red));
  engine::SceneObject* effect = red->ShowExplosionFx(&fx);
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->Position(), red->Object().Position());
  EXPECT_EQ(ActiveEffects(fx.GetCandyExplosionPool(CandyColor::Red)), before + 1);
  EXPECT_EQ(red->ShowExplosionFx(nullptr), nullptr);

  GameState state;
  red->UpdateGameState(state);
  // Cell (1,1) is the yellow candy. The blue one at (0,1) is never credited, so its count must
  // stay 0.
  TileOn(1, 1)->UpdateGameState(state);
  EXPECT_EQ(state.collectedCandies[CandyColor::Red], 1);
  EXPECT_EQ(state.collectedCandies[CandyColor::Yellow], 1);
  EXPECT_EQ(state.collectedCandies[CandyColor::Blue], 0);
}

TEST_F(TileTest, BlocksAndCollectables) {
  scene.Build("M C U\nK W r");
  FxPool& fx = *scene.fxPool;
  GameState state;
  struct Case {
    int x, y;
    Tessel::Core::ObjectPool* effectPool;  // nullptr: no effect
  };
  const Case cases[] = {
      {0, 0, fx.marshmallowExplosion.Get()},
      {1, 0, fx.chocolateExplosion.Get()},
      {2, 0, nullptr},  // an unbreakable block never shows an explosion
      {0, 1, nullptr},
      {1, 1, nullptr},
  };
  for (const Case& c : cases) {
    Tile* tile = TileOn(c.x, c.y);
    // Blocks and collectables name nothing to take, unlike a candy, which returns itself.
    EXPECT_TRUE(tile->Explode().empty()) << c.x;
    engine::SceneObject* effect = tile->ShowExplosionFx(&fx);
    if (c.effectPool == nullptr) {
      EXPECT_EQ(effect, nullptr) << c.x << "," << c.y;
    } else {
      ASSERT_NE(effect, nullptr);
      // The parent tells which pool the effect came from, so a marshmallow showing the chocolate
      // effect would fail here.
      EXPECT_EQ(effect->Parent(), &c.effectPool->Object());
    }
    tile->UpdateGameState(state);
  }
  EXPECT_EQ(state.collectedSpecialBlocks[SpecialBlockType::Marshmallow], 1);
  EXPECT_EQ(state.collectedSpecialBlocks[SpecialBlockType::Chocolate], 1);
  // The unbreakable block counts as well, because UpdateGameState is called directly and doesn't
  // depend on an effect having been shown.
  EXPECT_EQ(state.collectedSpecialBlocks[SpecialBlockType::Unbreakable], 1);
  // Collectables count when they reach the bottom, not when they explode.
  EXPECT_EQ(state.collectedCollectables[CollectableType::Cherry], 0);
  EXPECT_EQ(state.collectedCollectables[CollectableType::Watermelon], 0);
}

TEST_F(TileTest, ScoresAndSpinsByKind) {
  scene.Build("r r- b+ * M K W");
  GameConfiguration config;
  // 7 differs from every override, so a tile that falls back to the default shows at once.
  config.defaultTileScore = 7;
  config.scoreOverrides = {std::make_shared<TileScore>(TileScoreType::NormalCandy, 60),
                           std::make_shared<TileScore>(TileScoreType::SpecialCandy, 120),
                           std::make_shared<TileScore>(TileScoreType::SpecialBlock, 100),
                           std::make_shared<TileScore>(TileScoreType::Collectable, 1000)};
  config.spinBonusFromCollectable = 2;
  // One entry per column of the grid: the plain candy gives 60, the striped, wrapped and colour
  // bomb 120 each, the marshmallow 100, and the cherry and watermelon 1000 each.
  const int scores[] = {60, 120, 120, 120, 100, 1000, 1000};
  const int spins[] = {0, 0, 0, 0, 0, 2, 0};  // only cherries pay spins
  for (int x = 0; x < 7; ++x) {
    EXPECT_EQ(config.GetTileScore(*TileOn(x, 0)), scores[x]) << x;
    EXPECT_EQ(config.GetTileSpins(*TileOn(x, 0)), spins[x]) << x;
  }
  // A striped candy is no plain candy: with only a plain override it scores the default.
  config.scoreOverrides = {std::make_shared<TileScore>(TileScoreType::NormalCandy, 60)};
  EXPECT_EQ(config.GetTileScore(*TileOn(1, 0)), 7);
  EXPECT_EQ(config.GetTileScore(*TileOn(3, 0)), 7);
}

}  // namespace
}  // namespace board_test
