// Object pools, the tile and effect pool sets, the list shuffle.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>

#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "game/board/board_templates.h"
#include "game/board/list_shuffle.h"
#include "game/core/object_pool.h"
#include "game/board/tile.h"
#include "tests/game/board/board_fixture.h"

namespace board_test {
namespace {

using Tessel::Core::AutoKillPooled;
using Tessel::Core::ObjectPool;
using Tessel::Core::PooledObject;

// Fixture for the pool tests. gtest builds a new fixture object for each test, so each one gets
// its own BoardScene and no pool, reservation or destroyed instance carries over.
class PoolTest : public ::testing::Test {
 protected:
  // Adds a pool to a new world object. prefab and initialSize are set after AddComponent, so the
  // pool stays empty until the test calls Initialize or Reserve. The object belongs to the world,
  // and the caller must not delete the returned pointer.
  ObjectPool* MakePool(const std::string& prefab, int initialSize) {
    engine::SceneObject* o = scene.headless.world().CreateObject("Pool");
    auto* pool = o->AddComponent<ObjectPool>();
    pool->prefab = prefab;
    pool->initialSize = initialSize;
    return pool;
  }
  BoardScene scene;
};

TEST_F(PoolTest, InitializeMakesInactiveInstancesBelowThePool) {
  ObjectPool* pool = MakePool(BoardTemplates::CandyPath(CandyColor::Red), 3);
  EXPECT_TRUE(pool->instances.empty());  // nothing before Initialize
  pool->Initialize();
  ASSERT_EQ(pool->instances.size(), 3u);
  // The list holds handles, not pointers, so an entry can outlive its object. Get is therefore
  // checked for null before use.
  for (engine::ObjectHandle h : pool->instances) {
    engine::SceneObject* o = h.Get();
    ASSERT_NE(o, nullptr);
    EXPECT_FALSE(o->ActiveSelf());
    EXPECT_EQ(o->Parent(), &pool->Object());
    ASSERT_NE(o->GetComponent<PooledObject>(), nullptr);
    // The back reference must name this very pool, since several pools can be made from the same
    // template.
    EXPECT_EQ(o->GetComponent<PooledObject>()->pool.Get(), pool);
  }
}

TEST_F(PoolTest, DoubleReturnKeepsOneCopyAndEmptyPoolGrows) {
  ObjectPool* pool = MakePool(BoardTemplates::CandyPath(CandyColor::Blue), 1);
  pool->Initialize();
  engine::SceneObject* a = pool->GetObject();
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->ActiveSelf());
  // The list holds only the free instances: the single one made is now out, so it is empty
  // although one object exists.
  EXPECT_TRUE(pool->instances.empty());

  engine::SceneObject* b = pool->GetObject();  // empty: a new instance
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  // CreatedCount counts what was made, whether free or taken: one from Initialize plus one made on
  // demand gives 2.
  EXPECT_EQ(pool->CreatedCount(), 2);

  pool->ReturnObject(a);
  pool->ReturnObject(a);
  // The second return of the same object must not add a second entry. With two entries, two later
  // calls to GetObject would hand the same instance to two owners.
  EXPECT_EQ(pool->instances.size(), 1u);
  EXPECT_FALSE(a->ActiveSelf());
  EXPECT_EQ(pool->GetObject(), a);  // reused, not made again
  EXPECT_EQ(pool->CreatedCount(), 2);
}

// Reserve makes instances ahead of play. The totals of the holders are added up, and the pool is
// filled to that sum or to initialSize, whichever is larger.
TEST_F(PoolTest, ReservationsOfEveryHolderAddUpAndPlayWithinThemMakesNothing) {
  ObjectPool* pool = MakePool(BoardTemplates::CandyPath(CandyColor::Red), 2);
  pool->Initialize();
  // The two ints serve only as holder keys through their addresses. Both are 0, yet they are
  // distinct objects with distinct addresses, so the pool sees two holders.
  const int board = 0;
  const int reel = 0;
  pool->Reserve(&board, 5);
  pool->Reserve(&reel, 4);
  EXPECT_EQ(pool->ReservedCount(), 9);
  // Two instances came from Initialize. Reserving 5 brings the total to 5 and the further 4 bring
  // it to 9, so seven are made here and all of them are free.
  EXPECT_EQ(pool->CreatedCount(), 9);
  EXPECT_EQ(pool->instances.size(), 9u);
  // A holder's new figure replaces its old one; the pool never shrinks.
  pool->Reserve(&reel, 1);
  // The figure of reel drops from 4 to 1, so the sum is 5 + 1 = 6, while the nine instances
  // already made stay.
  EXPECT_EQ(pool->ReservedCount(), 6);
  EXPECT_EQ(pool->CreatedCount(), 9);
  // Below initialSize the pool keeps what it was made with.
  ObjectPool* small = MakePool(BoardTemplates::CandyPath(CandyColor::Blue), 3);
  // Reserve comes without a call to Initialize. One is asked for but initialSize is 3, so three
  // are made.
  small->Reserve(&board, 1);
  EXPECT_EQ(small->CreatedCount(), 3);

  // Taking all nine, returning them (twice over) and taking them again makes none.
  std::vector<engine::SceneObject*> taken;
  // The second round shows that the double returns of the first left the list intact: nine takes
  // must again be met without making anything.
  for (int round = 0; round < 2; ++round) {
    taken.clear();
    for (int i = 0; i < 9; ++i) taken.push_back(pool->GetObject());
    for (engine::SceneObject* o : taken) pool->ReturnObject(o);
    // Returns each object a second time while all nine are already free, so a repeated return is
    // tested against a full list and not just against the last entry.
    for (engine::SceneObject* o : taken) pool->ReturnObject(o);
    EXPECT_EQ(pool->instances.size(), 9u);
  }
  EXPECT_EQ(pool->CreatedCount(), 9);
  // Nine distinct pointers from the last round mean that no instance was handed out twice. The
  // count of nine made would not show that by itself.
  EXPECT_EQ(std::set<engine::SceneObject*>(taken.begin(), taken.end()).size(), 9u);
}

// Two instances are made up front and the third on demand. b goes back by hand before Reset, so
// Reset must collect a and c without listing b again: 3 entries, not 4.
TEST_F(PoolTest, ResetReturnsEveryActiveInstance) {
  ObjectPool* pool = MakePool(BoardTemplates::CandyPath(CandyColor::Green), 2);
  pool->Initialize();
  engine::SceneObject* a = pool->GetObject();
  engine::SceneObject* b = pool->GetObject();
  engine::SceneObject* c = pool->GetObject();
  pool->ReturnObject(b);
  pool->Reset();
  EXPECT_EQ(pool->instances.size(), 3u);
  for (engine::SceneObject* o : {a, b, c}) EXPECT_FALSE(o->ActiveSelf());
}

// With a template path that can't be made, Initialize leaves the list empty despite an initialSize
// of 2, and GetObject gives null, which callers have to check for. The last call has no
// expectation: returning null must simply do nothing.
TEST_F(PoolTest, UnknownTemplateGivesNullNotACrash) {
  ObjectPool* pool = MakePool("Tiles/NoSuchThing", 2);
  pool->Initialize();
  EXPECT_TRUE(pool->instances.empty());
  EXPECT_EQ(pool->GetObject(), nullptr);
  pool->ReturnObject(nullptr);
}

TEST_F(PoolTest, ADestroyedInstanceIsSkipped) {
  ObjectPool* pool = MakePool(BoardTemplates::CandyPath(CandyColor::Red), 2);
  pool->Initialize();
  // GetObject hands out the last entry first, so destroying the back one puts the dead handle
  // exactly where the next call looks.
  engine::SceneObject* doomed = pool->instances.back().Get();
  doomed->Destroy();
  // A frame runs between Destroy and GetObject so that the destruction has gone through before the
  // pool is asked.
  scene.headless.RunFrames(1);
  engine::SceneObject* got = pool->GetObject();
  ASSERT_NE(got, nullptr);
  EXPECT_TRUE(got->ActiveSelf());
}

// Changes the look of a taken tile, returns it, then changes it again while it lies in the pool.
// The second change shows that the reset happens on taking, because a reset on return alone would
// leave the alpha at 0.5 and the scale at 2.
TEST_F(PoolTest, TileLooksFreshWhenTakenAgain) {
  ObjectPool* pool = MakePool(BoardTemplates::CandyPath(CandyColor::Red), 1);
  pool->Initialize();
  engine::SceneObject* tile = pool->GetObject();
  auto* sprite = tile->GetComponent<engine::SpriteRenderer>();
  ASSERT_NE(sprite, nullptr);
  // Copied before anything is changed. The later check takes the colour from here and only the
  // alpha is forced to 1.
  const engine::Color original = sprite->color;
  sprite->color.a = 0.2f;
  tile->SetLocalScale(0.3f);
  tile->SetLocalRotation(45.0f);
  pool->ReturnObject(tile);
  // Faded, shrunk and turned while in the pool as well: taking it resets again.
  sprite->color.a = 0.5f;
  tile->SetLocalScale(2.0f);
  engine::SceneObject* again = pool->GetObject();
  // The pool holds a single instance, so the same object must come back. Otherwise the checks
  // through sprite would look at another tile.
  ASSERT_EQ(again, tile);
  EXPECT_EQ(sprite->color, original.WithAlpha(1.0f));
  EXPECT_EQ(tile->LocalScale(), (engine::Vec2{1.0f, 1.0f}));
  EXPECT_EQ(tile->LocalRotation(), 0.0f);
}

// What a play can leave on an instance, and whether the pool takes it back
// for the next play (restored as made) or drops it (made again when needed).
struct ReclaimCase {
  const char* name;
  // A plain function pointer, which the lambdas in the table can convert to because they capture
  // nothing. It gets the taken tile and an object outside the pool to hang it on.
  void (*play)(engine::SceneObject& tile, engine::SceneObject& elsewhere);
  // True if the very same object, compared by handle, must be in the pool after the next
  // Initialize.
  bool kept;
};

const ReclaimCase kReclaimCases[] = {
    {"LeftOnTheBoardAsItWas", [](engine::SceneObject&, engine::SceneObject&) {}, true},
    {"MovedTaggedRecolouredAndOnAReel",
     [](engine::SceneObject& tile, engine::SceneObject& elsewhere) {
       // Moves the tile out from under the pool, so Reclaim can't find it among the pool's
       // children. It has to be brought back below the pool and in its old place.
       tile.SetParent(&elsewhere, false);
       tile.SetLocalPosition({3.0f, -2.0f});
       tile.SetLocalScale(0.4f);
       tile.SetLocalRotation(30.0f);
       tile.SetTag("Untagged");
       auto* sprite = tile.GetComponent<engine::SpriteRenderer>();
       sprite->color = engine::Color(0.2f, 0.3f, 0.4f, 0.5f);
       sprite->sortingOrder = 77;
       sprite->sortingLayerName = "Reels";
       sprite->maskInteraction = engine::SpriteMaskInteraction::VisibleInsideMask;
       // Turned off here so that the comparison of the Enabled flags at the end of the test has
       // something to catch.
       tile.GetComponent<engine::BoxCollider2D>()->SetEnabled(false);
     },
     true},
    {"GivenAnotherComponent",
     [](engine::SceneObject& tile, engine::SceneObject&) { tile.AddComponent<AutoKillPooled>(); }, false},
    {"Destroyed", [](engine::SceneObject& tile, engine::SceneObject&) { tile.Destroy(); }, false},
};

// Takes the scene and MakePool from PoolTest and adds the parameter. The cases run only for tests
// written with TEST_P on this class.
class PoolReclaimTest : public PoolTest, public ::testing::WithParamInterface<ReclaimCase> {};

// Plays with one instance, reclaims the pool, initializes it again, and compares the result with
// an instance from a new pool of the same template. Three instances take part: first is never
// handed out, second goes through the play of the case, and grown was made beyond initialSize.
TEST_P(PoolReclaimTest, TheNextInitializeHandsOutInstancesAsTheTemplateMadeThem) {
  const std::string candy = BoardTemplates::CandyPath(CandyColor::Red);
  ObjectPool* pool = MakePool(candy, 2);
  pool->Initialize();
  engine::SceneObject* first = pool->instances.front().Get();
  engine::SceneObject* second = pool->GetObject();  // the last made comes out first
  engine::SceneObject* grown = nullptr;
  (void)pool->GetObject();
  // Both initial instances are out by now, so this call has to make a third, and CreatedCount
  // rises from 2 to 3.
  grown = pool->GetObject();  // beyond initialSize
  ASSERT_EQ(pool->CreatedCount(), 3);
  engine::SceneObject* elsewhere = scene.headless.world().CreateObject("Reel");
  GetParam().play(*second, *elsewhere);
  // The handles are taken before the next frame runs. In the Destroyed case the pointer second
  // must not be used after it, while a handle can still be asked whether its object is alive.
  const engine::ObjectHandle secondHandle = second->Handle();
  const engine::ObjectHandle grownHandle = grown->Handle();
  scene.headless.RunFrames(1);

  pool->Reclaim();
  scene.headless.RunFrames(1);
  EXPECT_TRUE(pool->instances.empty());
  // grown is dropped in every case, even when second is kept. After a reclaim the pool is back to
  // the size it was made with, so how far one play grew it does not show in the next.
  EXPECT_FALSE(grownHandle.Alive());  // a new pool grows only in play
  EXPECT_EQ(secondHandle.Alive(), GetParam().kept);
  pool->Initialize();
  ASSERT_EQ(pool->instances.size(), 2u);
  // The count starts afresh: 2, not the earlier 3, whether the second instance was restored or
  // made anew.
  EXPECT_EQ(pool->CreatedCount(), 2);
  // The order matters because instances are handed out from the back. With first in front again,
  // the next play gets them in the same order as the first play did.
  EXPECT_EQ(pool->instances.front().Get(), first);
  engine::SceneObject* again = pool->instances.back().Get();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Handle() == secondHandle, GetParam().kept);  // a new one may take the old one's memory
  // In the order made, below the pool, off.
  ASSERT_EQ(pool->Object().ChildCount(), 2u);
  EXPECT_EQ(pool->Object().GetChild(0), first);
  EXPECT_EQ(pool->Object().GetChild(1), again);

  // As an instance a new pool makes.
  ObjectPool* fresh = MakePool(candy, 1);
  // An untouched instance serves as the yardstick, so the test needs no copy of the template's
  // values and follows the template when it changes.
  fresh->Initialize();
  const engine::SceneObject* made = fresh->instances.front().Get();
  EXPECT_FALSE(again->ActiveSelf());
  EXPECT_EQ(again->LocalPosition(), made->LocalPosition());
  EXPECT_EQ(again->LocalScale(), made->LocalScale());
  EXPECT_EQ(again->LocalRotation(), made->LocalRotation());
  EXPECT_EQ(again->Tag(), made->Tag());
  // Has to hold before the loop indexes both lists with the same i. It also catches a kept tile
  // that still carries the component added in play.
  ASSERT_EQ(again->Components().size(), made->Components().size());
  for (std::size_t i = 0; i < made->Components().size(); ++i) {
    EXPECT_EQ(again->Components()[i]->Enabled(), made->Components()[i]->Enabled()) << "component " << i;
  }
  const auto* sprite = again->GetComponent<engine::SpriteRenderer>();
  const auto* madeSprite = made->GetComponent<engine::SpriteRenderer>();
  EXPECT_EQ(sprite->color, madeSprite->color);
  EXPECT_EQ(sprite->sortingOrder, madeSprite->sortingOrder);
  EXPECT_EQ(sprite->sortingLayerName, madeSprite->sortingLayerName);
  EXPECT_EQ(sprite->maskInteraction, madeSprite->maskInteraction);
  EXPECT_FALSE(again->InUi());
}

// Names each case after its name field. gtest accepts only letters, digits and underscores there,
// and the names must differ.
INSTANTIATE_TEST_SUITE_P(Cases, PoolReclaimTest, ::testing::ValuesIn(kReclaimCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PoolTest, AutoKillReturnsEffectAfterItsTime) {
  ObjectPool* pool = scene.fxPool->GetCandyExplosionPool(CandyColor::Red);
  ASSERT_NE(pool, nullptr);
  engine::SceneObject* effect = pool->GetObject();
  auto* kill = effect->GetComponent<AutoKillPooled>();
  ASSERT_NE(kill, nullptr);
  // Counted after the effect was taken, so the list must be exactly one longer once the effect has
  // come back.
  const std::size_t before = pool->instances.size();
  scene.headless.RunFor(kill->time * 0.5);
  EXPECT_TRUE(effect->ActiveSelf());
  // Half of the time and then another 0.6 of it make 1.1 times the limit. The effect is thus
  // checked clearly before and clearly after its end, with no dependence on the exact frame.
  scene.headless.RunFor(kill->time * 0.6);
  EXPECT_FALSE(effect->ActiveSelf());
  EXPECT_EQ(pool->instances.size(), before + 1);
  // Taken again, it counts from zero.
  ASSERT_EQ(pool->GetObject(), effect);
  // The component travels with the instance. If the time were left from the last use, the effect
  // would be returned almost at once when taken again.
  EXPECT_EQ(kill->accumulatedTime, 0.0f);
}

// Which template each lookup gives, read from the instances it makes.
TEST_F(PoolTest, TilePoolLookups) {
  TilePool& pools = *scene.tilePool;
  ASSERT_EQ(pools.verticalStripedCandies.size(), 6u);
  // The pool of the red candies is at index 4 in both lists. This ties the lookup to the order in
  // which the lists are filled.
  EXPECT_EQ(pools.GetStripedCandyPool(StripeDirection::Vertical, CandyColor::Red),
            pools.verticalStripedCandies[4].Get());
  EXPECT_EQ(pools.GetStripedCandyPool(StripeDirection::Horizontal, CandyColor::Red),
            pools.horizontalStripedCandies[4].Get());
  for (int c = 0; c < 6; ++c) {
    const auto color = static_cast<CandyColor>(c);
    // Takes an instance, reads the colour from its Candy component and puts it back. The ASSERTs
    // leave only the lambda, so one bad pool does not stop the checks of the others.
    auto check = [color](ObjectPool* pool, const char* what) {
      ASSERT_NE(pool, nullptr) << what;
      engine::SceneObject* o = pool->GetObject();
      ASSERT_NE(o, nullptr);
      const Candy* candy = o->GetComponent<Candy>();
      ASSERT_NE(candy, nullptr) << what;
      EXPECT_EQ(candy->color, color) << what;
      pool->ReturnObject(o);
    };
    check(pools.GetCandyPool(color), "candy");
    check(pools.GetStripedCandyPool(StripeDirection::Horizontal, color), "horizontal");
    check(pools.GetStripedCandyPool(StripeDirection::Vertical, color), "vertical");
    check(pools.GetWrappedCandyPool(color), "wrapped");
    // The colour check can't tell the two striped lists apart, so the direction is read from an
    // instance as well.
    engine::SceneObject* v = pools.GetStripedCandyPool(StripeDirection::Vertical, color)->GetObject();
    EXPECT_EQ(v->GetComponent<StripedCandy>()->direction, StripeDirection::Vertical);
  }
  for (int b = 0; b < 3; ++b) {
    engine::SceneObject* o = pools.GetSpecialBlockPool(static_cast<SpecialBlockType>(b))->GetObject();
    EXPECT_EQ(static_cast<int>(o->GetComponent<SpecialBlock>()->type), b);
  }
  for (int k = 0; k < 2; ++k) {
    engine::SceneObject* o = pools.GetCollectablePool(static_cast<CollectableType>(k))->GetObject();
    EXPECT_EQ(static_cast<int>(o->GetComponent<Collectable>()->type), k);
  }
  for (int b = 0; b < 4; ++b) EXPECT_NE(pools.GetBoosterPool(static_cast<BoosterType>(b)), nullptr);
  // Six colours have the values 0 to 5, so 6 is the first value outside. Together with -1 below,
  // both ends of the range must give null rather than an index outside a list.
  EXPECT_EQ(pools.GetCandyPool(static_cast<CandyColor>(6)), nullptr);
  EXPECT_EQ(pools.GetBoosterPool(static_cast<BoosterType>(-1)), nullptr);
}

// Null is a valid answer here: an unbreakable block and an empty element have no explosion, so
// callers must be ready for it. Both syrup strengths share one pool.
TEST_F(PoolTest, FxPoolLookups) {
  FxPool& fx = *scene.fxPool;
  EXPECT_EQ(fx.GetSpecialBlockExplosion(SpecialBlockType::Unbreakable), nullptr);
  EXPECT_EQ(fx.GetSpecialBlockExplosion(SpecialBlockType::Marshmallow), fx.marshmallowExplosion.Get());
  EXPECT_EQ(fx.GetSpecialBlockExplosion(SpecialBlockType::Chocolate), fx.chocolateExplosion.Get());
  EXPECT_EQ(fx.GetElementExplosion(ElementType::None), nullptr);
  EXPECT_EQ(fx.GetElementExplosion(ElementType::Honey), fx.honeyExplosion.Get());
  EXPECT_EQ(fx.GetElementExplosion(ElementType::Ice), fx.iceExplosion.Get());
  EXPECT_EQ(fx.GetElementExplosion(ElementType::Syrup1), fx.syrupExplosion.Get());
  EXPECT_EQ(fx.GetElementExplosion(ElementType::Syrup2), fx.syrupExplosion.Get());
  EXPECT_EQ(fx.GetStripedCandyExplosionPool(StripeDirection::Horizontal), fx.horizontalStripedCandyExplosion.Get());
  EXPECT_EQ(fx.GetStripedCandyExplosionPool(StripeDirection::Vertical), fx.verticalStripedCandyExplosion.Get());
  EXPECT_EQ(fx.GetCandyExplosionPool(CandyColor::Yellow), fx.yellowCandyExplosion.Get());
  ASSERT_NE(fx.GetCandyExplosionPool(CandyColor::Blue), nullptr);
}

TEST_F(PoolTest, TileTemplatesCarryTagColliderAndDestructable) {
  struct Case {
    Tessel::Core::ObjectPool* pool;
    // False for the unbreakable block and for the two collectables, which a match must not take
    // away.
    bool destructable;
  };
  TilePool& p = *scene.tilePool;
  const Case cases[] = {
      {p.GetCandyPool(CandyColor::Red), true},
      {p.GetStripedCandyPool(StripeDirection::Vertical, CandyColor::Blue), true},
      {p.GetWrappedCandyPool(CandyColor::Green), true},
      {p.colorBombCandyPool.Get(), true},
      {p.marshmallowPool.Get(), true},
      {p.chocolatePool.Get(), true},
      {p.unbreakablePool.Get(), false},
      {p.cherryPool.Get(), false},
      {p.watermelonPool.Get(), false},
  };
  for (const Case& c : cases) {
    engine::SceneObject* o = c.pool->GetObject();
    EXPECT_TRUE(o->CompareTag("Tile")) << o->Name();
    EXPECT_NE(o->GetComponent<engine::BoxCollider2D>(), nullptr) << o->Name();
    ASSERT_NE(o->GetComponent<Tile>(), nullptr) << o->Name();
    EXPECT_EQ(o->GetComponent<Tile>()->destructable, c.destructable) << o->Name();
    auto* sprite = o->GetComponent<engine::SpriteRenderer>();
    ASSERT_NE(sprite, nullptr) << o->Name();
    // rfind with start position 0 can match only at the very beginning, so this tests for the
    // prefix art/tiles/ without searching the rest.
    EXPECT_EQ(sprite->sprite.rfind("art/tiles/", 0), 0u) << sprite->sprite;
  }
  // Layers and backgrounds have no collider: a touch finds the tile of the cell.
  for (ObjectPool* pool : {p.honeyPool.Get(), p.icePool.Get(), p.lightBgTilePool.Get(), p.darkBgTilePool.Get()}) {
    engine::SceneObject* o = pool->GetObject();
    EXPECT_EQ(o->GetComponent<engine::BoxCollider2D>(), nullptr) << o->Name();
    EXPECT_FALSE(o->CompareTag("Tile")) << o->Name();
  }
}

TEST_F(PoolTest, ShuffleKeepsItemsAndMixesThem) {
  // A fixed seed makes the counts below the same on each run, so the statistical check can't fail
  // now and then.
  Tessel::Core::ListShuffle::Seed(7);
  std::vector<int> none;
  // Nothing to compare for an empty list; the call just has to return. Zero and one items are the
  // sizes where an index computed from size - 1 goes wrong first.
  Tessel::Core::ListShuffle::Shuffle(none);
  std::vector<int> one{42};
  Tessel::Core::ListShuffle::Shuffle(one);
  EXPECT_EQ(one, std::vector<int>{42});

  // Every item ends in every place about equally often.
  constexpr int kRuns = 6000;
  // Indexed by item first and by the place it ended in second. Each run adds one to four of the
  // sixteen cells.
  int counts[4][4] = {};
  for (int run = 0; run < kRuns; ++run) {
    std::vector<int> list{0, 1, 2, 3};
    Tessel::Core::ListShuffle::Shuffle(list);
    std::vector<int> sorted = list;
    std::sort(sorted.begin(), sorted.end());
    // Sorted again, the list must be the original one, so no item was lost or doubled. It also
    // keeps list values within 0 to 3 before they index counts.
    ASSERT_EQ(sorted, (std::vector<int>{0, 1, 2, 3}));
    for (int place = 0; place < 4; ++place) ++counts[list[static_cast<std::size_t>(place)]][place];
  }
  for (auto& item : counts) {
    // In 6000 runs each item should end in each place about 1500 times, and 300 either way is
    // allowed. Chance alone spreads the counts by roughly 34, so a miss points to a biased
    // shuffle.
    for (int count : item) EXPECT_NEAR(count, kRuns / 4, kRuns / 20);
  }
}

}  // namespace
}  // namespace board_test
