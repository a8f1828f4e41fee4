// One reel: filling it, the strip of pooled tiles a spin scrolls, the entries
// after a spin, the win animation, returning tiles (element tiles back to their
// board form), the tutorial's hooks, and that nothing leaks out of the pools.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "engine/storage/prefs.h"
#include "game/core/object_pool.h"
#include "game/core/pref_keys.h"
#include "game/slotmachine/slot_tiles.h"
#include "slot_fixture.h"

namespace slot_test {
namespace {

// Drives a single reel directly, without the machine's draws or its delays between reels, so each
// test chooses the exact result and the exact turning time.
class ReelTest : public SlotTest {
 protected:
  ReelTest() {
    Build("? ? ? ? ? / ? ? ? ? ? / ? ? ? ? ? / ? ? ? ? ? / ? ? ? ? ?");
    reel = &Reel(0);
    // A spin then scrolls 9 placeholders between the old rows and the new ones, the number the
    // tile counts below rely on.
    reel->spinPlaceholderTilesCount = 10;
  }
  // The reel's tiles from top to bottom as shown.
  std::string Shown() {
    // Sorts by the height at which the tiles really are and not by their entries' indices, which
    // run the other way after a spin than after Init. Every entry must hold a tile, because the
    // sort reads its position.
    std::vector<const Tile*> tiles;
    for (const auto& e : reel->SlotTileDatas()) tiles.push_back(e->CurrentTile.Get());
    std::sort(tiles.begin(), tiles.end(), [](const Tile* a, const Tile* b) {
      return a->Object().LocalPosition().y > b->Object().LocalPosition().y;
    });
    std::string out;
    for (const Tile* t : tiles) out += NameOf(t);
    return out;
  }
  std::vector<LevelTileRef> Possible() { return {TileOf("r"), TileOf("g"), TileOf("b"), TileOf("L"), TileOf("K")}; }

  // Points at reel 0 of the fixture's machine, which owns it.
  SlotMachineSlot* reel = nullptr;
};

TEST_F(ReelTest, InitPutsTheFirstTileOnTheLineAndTheLastBelowIt) {
  reel->Init(tilePool, Possible(), {TileOf("r"), TileOf("b"), TileOf("K")});
  ASSERT_EQ(reel->SlotTileDatas().size(), 3u);
  EXPECT_TRUE(reel->Initialized());
  // Init places the list as line, above, below: "r" gets index 0, "b" index 1 and "K" index -1.
  // The height is the index times the row offset, so -1 is the bottom row here.
  const std::pair<int, const char*> expected[] = {{-1, "K"}, {0, "r"}, {1, "b"}};
  for (const auto& [index, name] : expected) {
    const SlotTileDataRef e = Entry(0, index);
    ASSERT_TRUE(e);
    EXPECT_EQ(NameOf(e->LevelTile.get()), name);
    const Tile* tile = e->CurrentTile.Get();
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(NameOf(tile), name);
    EXPECT_EQ(e->Position, (engine::Vec2{0.0f, reel->yPositionOffset * static_cast<float>(index)}));
    EXPECT_EQ(tile->Object().LocalPosition(), e->Position);
    EXPECT_EQ(tile->Object().Parent(), &reel->Object());
    EXPECT_EQ(tile->Object().LocalScale(), (engine::Vec2{1.0f, 1.0f}));
    const auto* sprite = tile->Object().GetComponent<engine::SpriteRenderer>();
    // The mask and the reel's own sorting layer keep the tiles from being drawn outside the
    // window.
    EXPECT_EQ(sprite->maskInteraction, engine::SpriteMaskInteraction::VisibleInsideMask);
    EXPECT_EQ(sprite->sortingLayerName, SlotMachine::Configuration::kReelSortingLayer);
    // Off at rest; the machine turns it on for the tiles it marks as a possible swipe.
    EXPECT_FALSE(tile->Object().GetComponent<engine::Animator>()->Enabled());
  }
  EXPECT_EQ(TilesUnder(reel->Object()), 3);
}

TEST_F(ReelTest, AfterASpinTheEntriesHoldTheResultFromTheTop) {
  reel->Init(tilePool, Possible(), {TileOf("g"), TileOf("g"), TileOf("g")});
  // The list runs from the bottom row to the top row: "h" ends at the bottom, "L" on the line and
  // "K" at the top.
  reel->Spin(1.0f, {TileOf("h"), TileOf("L"), TileOf("K")});
  hw.RunFrames(2);
  // The old rows, 9 placeholders and the 3 result tiles scroll.
  EXPECT_EQ(TilesUnder(reel->Object()), 3 + 9 + 3);
  EXPECT_TRUE(reel->IsBusy());
  // Together with the two frames before, this is just past the 1 s of the spin.
  hw.RunFor(1.0);
  EXPECT_FALSE(reel->IsBusy());
  // The entries keep the indices -1, 0 and 1, but -1 is now the top row, at plus one row offset,
  // whereas after Init it is the bottom one. Code that looks for the tile above the line has to
  // take this into account.
  EXPECT_EQ(NameOf(Entry(0, 0)->LevelTile.get()), "L");
  EXPECT_EQ(NameOf(Entry(0, -1)->LevelTile.get()), "K");
  EXPECT_EQ(NameOf(Entry(0, 1)->LevelTile.get()), "h");
  // Shown: the last result element on top, the first at the bottom.
  EXPECT_EQ(Shown(), "KLh");
  EXPECT_NEAR(Entry(0, -1)->CurrentTile->Object().LocalPosition().y, reel->yPositionOffset, 1e-5f);
  EXPECT_NEAR(Entry(0, 0)->CurrentTile->Object().LocalPosition().y, 0.0f, 1e-5f);
  EXPECT_EQ(TilesUnder(reel->Object()), 3);
  // The entry's description and the tile shown must agree, since the win is read from the one and
  // the player sees the other.
  for (const auto& e : reel->SlotTileDatas()) EXPECT_EQ(NameOf(e->CurrentTile.Get()), NameOf(e->LevelTile.get()));
}

TEST_F(ReelTest, SpinsGiveBackAsManyTilesAsTheyTake) {
  // Cherries only, from a pool of 4: the first spin grows it, later ones must not.
  const std::vector<LevelTileRef> cherries = {TileOf("K"), TileOf("K"), TileOf("K")};
  // With the cherry as the only possible tile, the placeholders come from the same pool as the
  // rows, so that pool's count covers everything the spin takes.
  reel->Init(tilePool, {TileOf("K")}, cherries);
  auto* pool = tilePool->GetCollectablePool(CollectableType::Cherry);
  reel->Spin(0.5f, cherries);
  hw.RunFor(0.6);
  const int made = pool->CreatedCount();
  // At the height of the spin 3 old rows, 9 placeholders and 3 result tiles are out at once, 15 in
  // all.
  EXPECT_GE(made, 3 + 9 + 3);
  // Each spin takes 12 new tiles and has to return 12. If it kept even one, the pool would have to
  // grow within these rounds.
  for (int i = 0; i < 5; ++i) {
    reel->Spin(0.5f, cherries);
    hw.RunFor(0.6);
  }
  EXPECT_EQ(TilesUnder(reel->Object()), 3);
  EXPECT_EQ(pool->CreatedCount(), made) << "steady spins grow no pool";
}

TEST_F(ReelTest, ASpinIsRefusedWhileTheReelMovesOrWithAWrongResult) {
  reel->Init(tilePool, Possible(), {TileOf("g"), TileOf("r"), TileOf("b")});
  // Two tiles for three rows: the spin is refused with an error, and the reel stays free for the
  // next one.
  reel->Spin(1.0f, {TileOf("r"), TileOf("r")});
  EXPECT_FALSE(reel->IsBusy());
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "cannot spin"), 1);
  reel->Spin(1.0f, {TileOf("r"), TileOf("g"), TileOf("b")});
  // Comes while the reel is turning, so the three cherries must not appear. The result of the
  // accepted spin reads "bgr" from the top, its list turned round.
  reel->Spin(1.0f, {TileOf("K"), TileOf("K"), TileOf("K")});
  hw.RunFor(1.1);
  EXPECT_EQ(Shown(), "bgr");
}

TEST_F(ReelTest, TilesAreMadeFromTheMatchingPools) {
  struct Case {
    LevelTileRef tile;
    const char* what;
    bool (*check)(const Tile*);
  };
  // One row for each kind of level tile and the class it has to become. The checks look at the
  // direction, colour or type as well as the class, because a tile from the wrong pool could still
  // have the right class.
  const Case cases[] = {
      {Special(SpecialCandyType::PurpleCandyHorizontalStriped), "horizontal striped purple",
       [](const Tile* t) {
         const auto* s = dynamic_cast<const StripedCandy*>(t);
         return s && s->direction == StripeDirection::Horizontal && s->color == CandyColor::Purple;
       }},
      {Special(SpecialCandyType::PurpleCandyVerticalStriped), "vertical striped purple",
       [](const Tile* t) {
         const auto* s = dynamic_cast<const StripedCandy*>(t);
         return s && s->direction == StripeDirection::Vertical && s->color == CandyColor::Purple;
       }},
      {Special(SpecialCandyType::OrangeCandyWrapped), "wrapped orange",
       [](const Tile* t) {
         const auto* w = dynamic_cast<const WrappedCandy*>(t);
         return w && w->color == CandyColor::Orange;
       }},
      {Special(SpecialCandyType::ColorBomb), "colour bomb",
       [](const Tile* t) { return dynamic_cast<const ColorBomb*>(t) != nullptr; }},
      {Block(SpecialBlockType::Chocolate), "chocolate",
       [](const Tile* t) { return dynamic_cast<const Chocolate*>(t) != nullptr; }},
      {Fruit(CollectableType::Watermelon), "watermelon",
       [](const Tile* t) {
         const auto* c = dynamic_cast<const Collectable*>(t);
         return c && c->type == CollectableType::Watermelon;
       }},
      {Booster(BoosterType::ColorBomb), "colour bomb booster",
       [](const Tile* t) {
         const auto* b = dynamic_cast<const SlotMachine::Tiles::BoosterTile*>(t);
         // A booster has to pass for a board tile, so the tag and the collider are checked along
         // with its type.
         return b && b->BoosterType == BoosterType::ColorBomb && t->Object().CompareTag("Tile") &&
                t->Object().GetComponent<engine::BoxCollider2D>() != nullptr;
       }},
      {Element(ElementType::Syrup2), "double syrup",
       [](const Tile* t) {
         const auto* e = dynamic_cast<const SlotMachine::Tiles::ElementTile*>(t);
         return e && e->elementType == ElementType::Syrup2;
       }},
  };
  for (const Case& c : cases) {
    Tile* tile = reel->CreateTileFromLevel(*c.tile);
    ASSERT_NE(tile, nullptr) << c.what;
    EXPECT_TRUE(c.check(tile)) << c.what;
    // Returned at once, so no row of the table depends on the tiles of an earlier one.
    reel->ReturnTile(tile);
  }
  // Nothing can be shown for an empty element or a hole. The result is null, and callers have to
  // expect that.
  EXPECT_EQ(reel->CreateTileFromLevel(*Element(ElementType::None)), nullptr);
  EXPECT_EQ(reel->CreateTileFromLevel(HoleTile{}), nullptr);
}

TEST_F(ReelTest, AnElementTileGoesBackToTheBoardFormOfItsLayer) {
  Tile* tile = reel->CreateTileFromLevel(*Element(ElementType::Honey));
  ASSERT_NE(tile, nullptr);
  // Kept as a reference to the object, because the tile component is removed when the layer goes
  // back and the tile pointer must not be used after that.
  engine::SceneObject& honey = tile->Object();
  EXPECT_TRUE(honey.CompareTag("Tile"));
  const auto* collider = honey.GetComponent<engine::BoxCollider2D>();
  ASSERT_NE(collider, nullptr);
  // On the reel the layer carries what a candy has: the tag, a collider and the candies' animator
  // controller. The board form has none of these, so returning it has to take each of them off
  // again.
  EXPECT_EQ(collider->size, (engine::Vec2{1.3f, 1.3f}));
  EXPECT_EQ(honey.GetComponent<engine::Animator>()->controller, reel->candyController);

  reel->ReturnTile(tile);
  // The checks look at the layer one frame after the return, when the removal of its components is
  // complete. The next test covers a request within that same frame.
  hw.RunFrames(1);
  EXPECT_FALSE(honey.ActiveSelf());
  EXPECT_EQ(honey.Parent(), &tilePool->honeyPool->Object());
  EXPECT_TRUE(honey.CompareTag("Untagged"));
  EXPECT_EQ(honey.GetComponent<SlotMachine::Tiles::ElementTile>(), nullptr);
  EXPECT_EQ(honey.GetComponent<engine::BoxCollider2D>(), nullptr);
  EXPECT_EQ(honey.GetComponent<engine::Animator>(), nullptr);
  // With the mask setting or the reel's sorting layer left on, the layer would be drawn wrongly,
  // or not at all, when the board takes it from the pool next.
  EXPECT_EQ(honey.GetComponent<engine::SpriteRenderer>()->maskInteraction, engine::SpriteMaskInteraction::None);
  EXPECT_EQ(honey.GetComponent<engine::SpriteRenderer>()->sortingLayerName, "Default");
}

TEST_F(ReelTest, AnElementTakenBackAndAskedForInOneFrameGetsAFreshLayer) {
  Tile* first = reel->CreateTileFromLevel(*Element(ElementType::Ice));
  engine::SceneObject* firstObject = &first->Object();
  reel->ReturnTile(first);
  Tile* second = reel->CreateTileFromLevel(*Element(ElementType::Ice));
  ASSERT_NE(second, nullptr);
  // The first layer is still being turned back into its board form. If it were handed out again
  // now, that clean-up could strip the new tile.
  EXPECT_NE(&second->Object(), firstObject);
  // After the frame in which the first layer loses its parts, the second must still have its own.
  hw.RunFrames(1);
  EXPECT_NE(second->Object().GetComponent<SlotMachine::Tiles::ElementTile>(), nullptr);
  EXPECT_NE(second->Object().GetComponent<engine::BoxCollider2D>(), nullptr);
}

TEST_F(ReelTest, ARandomCandyIsNeverYellow) {
  // The comparison below is exact: yellow must be missing, and each of the other five colours must
  // have turned up, which 300 draws make all but certain.
  std::set<std::string> seen;
  for (int i = 0; i < 300; ++i) {
    Tile* tile = reel->CreateTileFromLevel(*TileOf("?"));
    ASSERT_NE(tile, nullptr);
    seen.insert(NameOf(tile));
    reel->ReturnTile(tile);
  }
  EXPECT_EQ(seen, (std::set<std::string>{"b", "g", "o", "p", "r"}));
}

TEST_F(ReelTest, TheWinningTileBurstsAndTheTileAboveDropsIn) {
  reel->Init(tilePool, Possible(), {TileOf("g"), TileOf("g"), TileOf("g")});
  reel->Spin(0.5f, {TileOf("b"), TileOf("r"), TileOf("L")});
  hw.RunFor(0.6);
  ASSERT_EQ(Shown(), "Lrb");
  // Both pointers are taken before the animation, to tell afterwards whether the same tile moved
  // down or a new one was put in its place.
  const Tile* burst = Entry(0, 0)->CurrentTile.Get();
  const Tile* above = Entry(0, -1)->CurrentTile.Get();
  std::vector<engine::SceneObject*> effects;
  reel->SetExplosionExtraHandling([&effects](engine::SceneObject* e) { effects.push_back(e); });
  // Drops the sounds of the spin, so only those of the win are counted.
  engine::Audio::Headless()->ClearPlayed();

  reel->PlayWinAnimation(0.3f, fxPool);
  // Well before the end: the burst has sounded once and its one effect has been passed to the
  // hook.
  hw.RunFor(0.25);
  EXPECT_EQ(Played("WinStarPop"), 1);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_NE(effects[0], nullptr);
  hw.RunFor(0.75);
  // The tile that was on top is now the one on the line, the same object and not a copy. Its
  // entry's description has moved with it, so the reel reads as "L" there.
  EXPECT_EQ(Entry(0, 0)->CurrentTile.Get(), above);
  EXPECT_EQ(NameOf(Entry(0, 0)->LevelTile.get()), "L");
  EXPECT_FALSE(burst->Object().ActiveSelf()) << "the burst tile is back in its pool";
  // The gap at the top is filled by a new tile that matches its entry, so the reel has three rows
  // again and can spin at once.
  const Tile* fresh = Entry(0, -1)->CurrentTile.Get();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(NameOf(fresh), NameOf(Entry(0, -1)->LevelTile.get()));
  EXPECT_NEAR(fresh->Object().LocalPosition().y, reel->yPositionOffset, 1e-5f);
  EXPECT_NEAR(above->Object().LocalPosition().y, 0.0f, 1e-5f);
  EXPECT_EQ(TilesUnder(reel->Object()), 3);
}

TEST_F(ReelTest, SoundFollowsTheStoredSwitchAndTimingDoesNot) {
  // Both rounds use the same spin. The reel is filled again by Init without a Reset between them.
  for (const int enabled : {1, 0}) {
    engine::Prefs::SetInt(PrefKeys::kSoundEnabled, enabled);
    engine::Audio::Headless()->ClearPlayed();
    reel->Init(tilePool, Possible(), {TileOf("g"), TileOf("g"), TileOf("g")});
    reel->Spin(1.0f, {TileOf("b"), TileOf("r"), TileOf("K")});
    // Half of the 1 s spin, where the pitch is due to reach the upper end of its range.
    hw.RunFor(0.5);
    auto* sound = reel->rotateAudioSource.Get();
    if (enabled) {
      EXPECT_EQ(Played("ReelSpin"), 1);
      EXPECT_NEAR(sound->Pitch(), reel->rotateAudioSourcePitch.y, 0.05f) << "the pitch peaks half way";
    } else {
      EXPECT_EQ(Played("ReelSpin"), 0);
    }
    // At 1.05 s the spin is over. The result must be the same with the sound off, so the end of
    // the spin cannot hang on the audio source.
    hw.RunFor(0.55);
    EXPECT_EQ(Shown(), "Krb") << "sound " << enabled;
    if (enabled) {
      EXPECT_FALSE(sound->IsPlaying());
    }
  }
}

TEST_F(ReelTest, TheTutorialHooksSeeEveryTileAndMoveTheStack) {
  int created = 0;
  int returned = 0;
  // Set before Init, so that the first three tiles are counted as well.
  reel->SetCreateTileExtraHandling([&created](Tile*) { ++created; });
  reel->Init(tilePool, Possible(), {TileOf("g"), TileOf("g"), TileOf("g")});
  EXPECT_EQ(created, 3);
  reel->SetReturnTileExtraHandling([&returned](Tile* t) {
    EXPECT_TRUE(t->Object().ActiveSelf()) << "called before anything is done to it";
    ++returned;
  });
  reel->SetTopPositionOverride(engine::Vec2{0.0f, 5.0f});
  reel->Spin(0.5f, {TileOf("b"), TileOf("r"), TileOf("K")});
  // Checked without running a frame: Spin builds the whole strip in the call itself.
  EXPECT_EQ(created, 3 + 9 + 3);
  hw.RunFor(0.6);
  // The 3 old rows and the 9 placeholders have gone back. Of 15 tiles made 12 are returned, and
  // the 3 of the result stay.
  EXPECT_EQ(returned, 3 + 9);
  // Stacked from y = 5: the result rests one row lower than that for each row.
  EXPECT_NEAR(Entry(0, -1)->CurrentTile->Object().LocalPosition().y, 5.0f, 1e-5f);
  // The override gives the height of the top row, and the line is one row offset below it.
  EXPECT_NEAR(Entry(0, 0)->CurrentTile->Object().LocalPosition().y, 5.0f - reel->yPositionOffset, 1e-5f);
}

TEST_F(ReelTest, ResetInTheMiddleOfASpinReturnsEveryTile) {
  reel->Init(tilePool, Possible(), {TileOf("g"), TileOf("g"), TileOf("g")});
  reel->Spin(1.0f, {TileOf("b"), TileOf("r"), TileOf("K")});
  hw.RunFor(0.3);
  // With 0.7 s of the spin still to go, the strip is on the reel in full and has to be returned at
  // once, with no frame in between.
  reel->Reset();
  EXPECT_EQ(TilesUnder(reel->Object()), 0);
  EXPECT_FALSE(reel->IsBusy());
  // Runs past the moment at which the spin would have ended. A timer still alive would act on
  // tiles that are back in their pools.
  hw.RunFor(1.0);
  EXPECT_EQ(TilesUnder(reel->Object()), 0) << "the spin's timer put nothing back";
  // After a Reset the reel can be filled again like a new one.
  reel->Init(tilePool, Possible(), {TileOf("g"), TileOf("r"), TileOf("b")});
  EXPECT_EQ(TilesUnder(reel->Object()), 3);
}

TEST_F(ReelTest, InitWithoutTilesLeavesTheReelEmpty) {
  reel->Init(tilePool, Possible(), {});
  EXPECT_FALSE(reel->Initialized());
  EXPECT_TRUE(reel->SlotTileDatas().empty());
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "Init without tiles"), 1);
  // These calls have no checks of their own: on an empty reel they must return without touching a
  // tile, and the test passes if nothing breaks while the clock runs on.
  reel->Spin(1.0f, {});
  reel->PlayWinAnimation(0.3f, fxPool);
  hw.RunFor(1.0);
}

}  // namespace
}  // namespace slot_test
