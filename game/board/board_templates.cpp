/*
 * Registers a builder function under a resource path for each tile, layer, background, booster
 * picture and effect, and for the two pool sets. Small helpers put together the common components,
 * and the register functions wrap them in lambdas that run later, when a template is instantiated.
 * The pool sets refer to the other templates by path alone, so a path must be spelled the same
 * where it is registered and where its pool is made; the path functions at the end serve both
 * sides for the tiles. Colours are handled by enum arithmetic, which relies on the numeric order
 * of CandyColor and SpecialCandyType.
 */
#include "game/board/board_templates.h"

#include <cctype>
#include <functional>

#include "engine/anim/animator.h"
#include "engine/anim/particle_system.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/world_text.h"
#include "game/board/burst_effect.h"
#include "game/core/object_pool.h"
#include "game/board/tile.h"
#include "game/board/tile_pool.h"

namespace Tessel::Game::Common::BoardTemplates {
namespace {

using engine::SceneObject;
using engine::Vec2;
using engine::World;

// "blue" for the art file names.
std::string ArtColor(CandyColor color) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative char
  // values.
  std::string name = EnumName(color);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// The art path is taken by value and moved into the sprite, so callers can pass a temporary or
// give up their own string without a copy.
engine::SpriteRenderer* AddSprite(SceneObject* o, std::string art, Vec2 size, int order) {
  auto* sprite = o->AddComponent<engine::SpriteRenderer>();
  sprite->sprite = std::move(art);
  sprite->size = size;
  sprite->sortingOrder = order;
  return sprite;
}

// What a tile does on the board's triggers: grows while pressed, squashes as it
// lands, pulses while shown as a hint, shrinks away when killed.
const engine::AnimatorControllerRef& TileController() {
  // Built once, on the first tile, by a lambda called on the spot; later tiles get the same
  // controller, so a change here reaches every kind of tile.
  static const engine::AnimatorControllerRef controller = [] {
    using engine::AnimatorBuilder;
    using engine::ClipBuilder;
    using engine::Ease;
    AnimatorBuilder b;
    // The transitions below refer to these triggers by name, so a new trigger has to be added here
    // as well. Reset has no state of its own: it leads back to Idle.
    for (const char* trigger : {"Kill", "Pressed", "Unpressed", "Falling", "SuggestedMatch", "Reset"}) {
      b.Trigger(trigger);
    }
    b.State("Idle");
    // Pressed ends at scale 1.15 and Unpressed begins there, so a tile released after the full
    // press clip does not jump in size. Change the two values together.
    b.State("Pressed", ClipBuilder().Scale({{0.0f, 1.0f}, {0.08f, 1.15f, Ease::OutQuad}}).Build());
    b.State("Unpressed", ClipBuilder().Scale({{0.0f, 1.15f}, {0.1f, 1.0f, Ease::OutQuad}}).Build());
    b.State("Kill", engine::Clips::Shrink(0.25f));
    // The squash widens x to 1.12 while y drops to 0.86, which keeps the area near its original
    // (about 0.96). Both axes peak at 0.08 and are back at 1 by 0.2, so the tile ends undistorted.
    b.State("Falling", ClipBuilder()
                           .ScaleX({{0.0f, 1.0f}, {0.08f, 1.12f, Ease::OutQuad}, {0.2f, 1.0f, Ease::InOutQuad}})
                           .ScaleY({{0.0f, 1.0f}, {0.08f, 0.86f, Ease::OutQuad}, {0.2f, 1.0f, Ease::InOutQuad}})
                           .Build());
    b.State("SuggestedMatch", engine::Clips::ScalePulse(1.12f, 0.9f, 1, true));
    const std::string_view any = AnimatorBuilder::kAnyState;
    // Transitions start from any state, so a trigger can interrupt whatever clip is running. Only
    // Falling and Reset allow a transition into the state already active, which lets a second
    // landing restart the squash.
    b.Transition(any, "Kill").OnTrigger("Kill");
    b.Transition(any, "Pressed").OnTrigger("Pressed");
    b.Transition(any, "Unpressed").OnTrigger("Unpressed");
    b.Transition(any, "Falling").OnTrigger("Falling").AllowSelf();
    b.Transition(any, "SuggestedMatch").OnTrigger("SuggestedMatch");
    b.Transition(any, "Idle").OnTrigger("Reset").AllowSelf();
    // Unpressed and Falling fall back to Idle by themselves. Pressed, Kill and SuggestedMatch have
    // no such exit and hold until another trigger arrives, so a tile that was killed needs Reset
    // before it can be shown again at rest.
    b.Transition("Unpressed", "Idle").AfterFinish();
    b.Transition("Falling", "Idle").AfterFinish();
    return b.Build();
  }();
  return controller;
}

// A selectable board tile: art, a cell-sized collider, the tag, the animator.
template <class T>
T* MakeTile(World& w, SceneObject* parent, const std::string& name, std::string art, bool destructable) {
  // T must be a component with a `destructable` member. Colour, stripe direction or collectable
  // type are not known here; the builders set them on the returned component.
  SceneObject* o = w.CreateObject(name, parent);
  o->SetTag(std::string(kTileTag));
  AddSprite(o, std::move(art), {1.0f, 1.0f}, kTileOrder);
  o->AddComponent<engine::BoxCollider2D>()->size = {1.0f, 1.0f};
  o->AddComponent<engine::Animator>()->controller = TileController();
  // The tile component is added last, when sprite, collider and animator are already on the
  // object.
  T* tile = o->AddComponent<T>();
  tile->destructable = destructable;
  return tile;
}

// For things that are only looked at: no tag, collider, animator or tile component is attached.
SceneObject* MakePicture(World& w, SceneObject* parent, const std::string& name, std::string art, int order) {
  SceneObject* o = w.CreateObject(name, parent);
  AddSprite(o, std::move(art), {1.0f, 1.0f}, order);
  return o;
}

// How an effect's sprite moves: its lifetime and the scale it starts and ends with, relative to
// the size given to MakeEffect.
struct Burst {
  float duration;
  float startScale;
  float endScale;
};

// Sparks thrown out by an effect, on a child so the effect's own sprite keeps
// its motion.
void AddSparks(SceneObject* effect, const char* art, engine::Color color, int count, float speed) {
  // The child is created in the effect's own world, so the function needs no world argument.
  SceneObject* o = effect->GetWorld().CreateObject("Sparks", effect);
  auto* sparks = o->AddComponent<engine::ParticleSystem>();
  sparks->sprite = std::string("art/fx/") + art + ".svg";
  // Twice the burst, so a second one fits while the first is still alive: 8 sparks give a limit of
  // 16.
  sparks->maxParticles = count * 2;
  sparks->duration = 0.5f;
  sparks->bursts = {{0.0f, count}};
  sparks->startLifetime = {0.25f, 0.5f};
  // Each spark gets a speed between half and all of `speed`, so 4 gives 2 to 4 and the sparks
  // spread out instead of forming a ring.
  sparks->startSpeed = {speed * 0.5f, speed};
  sparks->startSize = {0.12f, 0.24f};
  sparks->angularVelocity = {-180.0f, 180.0f};
  sparks->gravity = {0.0f, -5.0f};
  sparks->drag = 1.5f;
  sparks->startColor = color;
  // Both keys are white and only the alpha differs, so sparks fade out without the curve bringing
  // in a hue of its own.
  sparks->colorOverLife = {{0.0f, engine::Color::White()}, {1.0f, engine::Color::White().WithAlpha(0.0f)}};
  sparks->sizeOverLife = {{0.0f, 1.0f}, {1.0f, 0.4f}};
  // One above the effect's sprite (6 over 5), so the sparks are not hidden by the blast they come
  // from.
  sparks->sortingOrder = kEffectOrder + 1;
}

// The switch has no default, so compilers that check enum switches can point out a colour added to
// CandyColor but not here.
engine::Color SparkColor(CandyColor color) {
  switch (color) {
    case CandyColor::Blue: return engine::Color::FromHex(0x4FA3FF);
    case CandyColor::Green: return engine::Color::FromHex(0x52D96A);
    case CandyColor::Orange: return engine::Color::FromHex(0xFFA23A);
    case CandyColor::Purple: return engine::Color::FromHex(0xB46CFF);
    case CandyColor::Red: return engine::Color::FromHex(0xFF5A6A);
    case CandyColor::Yellow: return engine::Color::FromHex(0xFFE04A);
  }
  // Reached only for a value that is none of the listed colours; white keeps the result defined.
  return engine::Color::White();
}

// Common body of the picture effects. Sparks are not part of it; builders that want them call
// AddSparks on the result.
SceneObject* MakeEffect(World& w, SceneObject* parent, const std::string& name, std::string art, Vec2 size,
                        Burst burst) {
  SceneObject* o = w.CreateObject(name, parent);
  AddSprite(o, std::move(art), size, kEffectOrder);
  auto* motion = o->AddComponent<BurstEffect>();
  motion->duration = burst.duration;
  motion->startScale = burst.startScale;
  motion->endScale = burst.endScale;
  // The same duration feeds the motion and the AutoKillPooled timer, so the effect's removal stays
  // in step with the end of its motion.
  o->AddComponent<Core::AutoKillPooled>()->time = burst.duration;
  return o;
}

// The builder is stored and runs long after the registering function has returned, so the lambdas
// passed in must capture by value. A reference to a loop variable or local table would dangle.
void Add(const std::string& path, std::function<SceneObject*(World&, SceneObject*)> builder) {
  engine::Templates::Register(path, std::move(builder));
}

// One child object with an ObjectPool of `prefab`.
engine::Ref<Core::ObjectPool> MakePool(World& w, SceneObject* owner, const std::string& prefab, int initialSize) {
  // The object is named after the last part of the path: "Tiles/BlueCandy" gives "BlueCandyPool".
  // For a path without a slash, find returns npos, adding 1 wraps to 0 and the whole path is used.
  SceneObject* o = w.CreateObject(prefab.substr(prefab.find('/') + 1) + "Pool", owner);
  auto* pool = o->AddComponent<Core::ObjectPool>();
  // The pool gets the template's path, not an object, so a misspelt path is not noticed at this
  // point.
  pool->prefab = prefab;
  pool->initialSize = initialSize;
  return pool;
}

// Drives the registration of candies and their explosions. The pool sets count from 0 to 5
// instead, so a new colour has to be added in both places, as well as in SparkColor.
constexpr CandyColor kColors[] = {CandyColor::Blue,   CandyColor::Green, CandyColor::Orange,
                                  CandyColor::Purple, CandyColor::Red,   CandyColor::Yellow};

std::string FxPath(const std::string& name) { return "Fx/" + name; }
// For example "Fx/RedCandyExplosion" for red. Registration and the effect pools both call this, so
// the two cannot drift apart.
std::string CandyExplosionPath(CandyColor c) { return FxPath(EnumName(c) + "CandyExplosion"); }

void RegisterTiles() {
  for (CandyColor color : kColors) {
    const std::string art = ArtColor(color);
    // Colour and art name are copied into the lambda; `art` is local to this pass of the loop.
    Add(CandyPath(color), [color, art](World& w, SceneObject* parent) {
      auto* candy = MakeTile<Candy>(w, parent, EnumName(color) + "Candy", "art/tiles/candy_" + art + ".svg", true);
      candy->color = color;
      return &candy->Object();
    });
    const auto c = static_cast<int>(color);
    for (int group = 0; group < 2; ++group) {
      // SpecialCandyType is laid out in blocks of six, each in CandyColor order: 0 to 5 horizontal
      // stripes, 6 to 11 vertical, 12 to 17 wrapped. Colour 4 thus gives 4 for horizontal and 4 +
      // 6 = 10 for vertical. Reordering either enum breaks this mapping without a compile error.
      const auto type = static_cast<SpecialCandyType>(c + 6 * group);
      const auto direction = group == 0 ? StripeDirection::Horizontal : StripeDirection::Vertical;
      const std::string file = std::string(group == 0 ? "striped_h_" : "striped_v_") + art + ".svg";
      Add(SpecialCandyPath(type), [type, color, direction, file](World& w, SceneObject* parent) {
        auto* striped = MakeTile<StripedCandy>(w, parent, EnumName(type), "art/tiles/" + file, true);
        striped->color = color;
        striped->direction = direction;
        return &striped->Object();
      });
    }
    // Third block of six: colour 4 gives wrapped type 16.
    const auto wrappedType = static_cast<SpecialCandyType>(c + 12);
    Add(SpecialCandyPath(wrappedType), [wrappedType, color, art](World& w, SceneObject* parent) {
      auto* wrapped =
          MakeTile<WrappedCandy>(w, parent, EnumName(wrappedType), "art/tiles/wrapped_" + art + ".svg", true);
      wrapped->color = color;
      return &wrapped->Object();
    });
  }
  // Registered outside the colour loop because a colour bomb has no colour to set.
  Add(SpecialCandyPath(SpecialCandyType::ColorBomb), [](World& w, SceneObject* parent) {
    return &MakeTile<ColorBomb>(w, parent, "ColorBomb", "art/tiles/color_bomb.svg", true)->Object();
  });
  Add(SpecialBlockPath(SpecialBlockType::Marshmallow), [](World& w, SceneObject* parent) {
    return &MakeTile<Marshmallow>(w, parent, "Marshmallow", "art/tiles/marshmallow.svg", true)->Object();
  });
  Add(SpecialBlockPath(SpecialBlockType::Chocolate), [](World& w, SceneObject* parent) {
    return &MakeTile<Chocolate>(w, parent, "Chocolate", "art/tiles/chocolate.svg", true)->Object();
  });
  Add(SpecialBlockPath(SpecialBlockType::Unbreakable), [](World& w, SceneObject* parent) {
    return &MakeTile<Unbreakable>(w, parent, "Unbreakable", "art/tiles/unbreakable.svg", false)->Object();
  });
  Add(CollectablePath(CollectableType::Cherry), [](World& w, SceneObject* parent) {
    auto* cherry = MakeTile<Collectable>(w, parent, "Cherry", "art/tiles/cherry.svg", false);
    // Cherry and watermelon share the Collectable class, so this field is what tells them apart;
    // the object's name does not.
    cherry->type = CollectableType::Cherry;
    return &cherry->Object();
  });
  Add(CollectablePath(CollectableType::Watermelon), [](World& w, SceneObject* parent) {
    auto* melon = MakeTile<Collectable>(w, parent, "Watermelon", "art/tiles/watermelon.svg", false);
    melon->type = CollectableType::Watermelon;
    return &melon->Object();
  });

  // Element layers: the board sets their sorting order (ice over the tile).
  const std::pair<ElementType, const char*> elements[] = {{ElementType::Honey, "honey"},
                                                          {ElementType::Ice, "ice"},
                                                          {ElementType::Syrup1, "syrup1"},
                                                          {ElementType::Syrup2, "syrup2"}};
  // ElementType::None has no entry: it has no picture, and ElementPath returns an empty path for
  // it.
  for (const auto& [type, art] : elements) {
    const std::string file = std::string("art/tiles/") + art + ".svg";
    // Order -1 lies between the backgrounds at -2 and the tiles at 0, so a layer shows under its
    // tile until the board changes it.
    Add(ElementPath(type), [name = EnumName(type), file](World& w, SceneObject* parent) {
      return MakePicture(w, parent, name, file, -1);
    });
  }
  Add("Tiles/LightBgTile", [](World& w, SceneObject* parent) {
    return MakePicture(w, parent, "LightBgTile", "art/board/cell_light.svg", kBackgroundOrder);
  });
  Add("Tiles/DarkBgTile", [](World& w, SceneObject* parent) {
    return MakePicture(w, parent, "DarkBgTile", "art/board/cell_dark.svg", kBackgroundOrder);
  });

  // Booster pictures for the slot machine's reels; the slot machine gives them
  // their tile component.
  const std::pair<BoosterType, const char*> boosters[] = {{BoosterType::Lollipop, "lollipop"},
                                                          {BoosterType::Bomb, "bomb"},
                                                          {BoosterType::Switch, "switch"},
                                                          {BoosterType::ColorBomb, "color_bomb"}};
  for (const auto& [type, art] : boosters) {
    const std::string file = std::string("art/boosters/") + art + ".svg";
    // The "Booster" prefix, also used by BoosterTilePath, keeps the booster's colour bomb apart
    // from the special candy: "Tiles/BoosterColorBomb" and "Tiles/ColorBomb" are different
    // templates.
    Add(BoosterTilePath(type), [name = "Booster" + EnumName(type), file](World& w, SceneObject* parent) {
      return MakePicture(w, parent, name, file, kTileOrder);
    });
  }
}

void RegisterEffects() {
  // Shared by the six candy explosions. With their size of 1.2 units, the scale from 0.7 to 1.4
  // takes the picture from 0.84 to 1.68 units.
  const Burst pop{0.35f, 0.7f, 1.4f};
  // Shared by the explosions of element layers and blocks: slower than a candy's and with less
  // growth.
  const Burst layer{0.45f, 0.9f, 1.3f};
  for (CandyColor color : kColors) {
    const std::string file = "art/fx/explosion_" + ArtColor(color) + ".svg";
    Add(CandyExplosionPath(color), [color, file, pop](World& w, SceneObject* parent) {
      SceneObject* o = MakeEffect(w, parent, EnumName(color) + "CandyExplosion", file, {1.2f, 1.2f}, pop);
      AddSparks(o, "spark", SparkColor(color), 8, 4.0f);
      return o;
    });
  }
  // One row per effect that needs no colour: name after "Fx/", art file without its extension,
  // size in world units, and motion.
  struct Fx {
    const char* name;
    const char* art;
    Vec2 size;
    Burst burst;
  };
  // The names are repeated as plain strings in the Fx pool set, so renaming a row means changing
  // it there too. Sizes are in cells: the wrapped blast is drawn 3 by 3 and its scale ends at 1.2,
  // which makes 3.6 units across.
  const Fx effects[] = {
      {"SpawnParticles", "spawn", {1.0f, 1.0f}, {0.4f, 0.4f, 1.2f}},
      {"HorizontalStripedCandyExplosion", "striped_beam_h", {1.6f, 0.4f}, {0.3f, 0.8f, 1.1f}},
      {"VerticalStripedCandyExplosion", "striped_beam_v", {0.4f, 1.6f}, {0.3f, 0.8f, 1.1f}},
      {"WrappedCandyExplosion", "wrapped_blast", {3.0f, 3.0f}, {0.5f, 0.5f, 1.2f}},
      {"ColorBombExplosion", "color_bomb_blast", {2.5f, 2.5f}, {0.6f, 0.5f, 1.6f}},
      {"HoneyExplosion", "honey_splash", {1.2f, 1.2f}, layer},
      {"IceExplosion", "ice_shards", {1.2f, 1.2f}, layer},
      {"SyrupExplosion", "syrup_splash", {1.2f, 1.2f}, layer},
      {"MarshmallowExplosion", "marshmallow_puff", {1.3f, 1.3f}, layer},
      {"ChocolateExplosion", "chocolate_crumbs", {1.3f, 1.3f}, layer},
      {"CollectableExplosion", "collect_glow", {1.6f, 1.6f}, {0.6f, 0.6f, 1.5f}},
  };
  for (const Fx& fx : effects) {
    // The fields are copied out one by one because `fx` refers into a local array that is gone by
    // the time the builder runs.
    const std::string name = fx.name;
    const std::string file = std::string("art/fx/") + fx.art + ".svg";
    const Vec2 size = fx.size;
    const Burst burst = fx.burst;
    // The builder is the same for all rows, and the name decides on the extra sparks, so renaming
    // "SpawnParticles" in the table alone would drop them.
    Add(FxPath(name), [name, file, size, burst](World& w, SceneObject* parent) {
      SceneObject* o = MakeEffect(w, parent, name, file, size, burst);
      // The new special candy's twinkle.
      if (name == "SpawnParticles") AddSparks(o, "star_particle", engine::Color::White(), 10, 2.5f);
      return o;
    });
  }
  // The praise for long cascades; the game scene sets its words.
  Add(FxPath("ComplimentText"), [](World& w, SceneObject* parent) {
    SceneObject* o = w.CreateObject("ComplimentText", parent);
    auto* text = o->AddComponent<engine::WorldText>();
    text->fontSize = 0.8f;
    text->bold = true;
    text->outlineWidth = 0.06f;
    text->outlineColor = engine::Color::FromHex(0x7A2E8E);
    text->sortingOrder = kEffectOrder + 1;
    auto* motion = o->AddComponent<BurstEffect>();
    // This text does not go through MakeEffect, so its duration and the AutoKillPooled time below
    // are two separate values. Keep them equal, or the text goes before its motion ends or lingers
    // after it.
    motion->duration = 1.2f;
    motion->startScale = 0.6f;
    motion->endScale = 1.0f;
    // The words are meant to be read, so the fade is switched off for this effect.
    motion->fadeOut = false;
    o->AddComponent<Core::AutoKillPooled>()->time = 1.2f;
    return o;
  });
}

// Each builder makes one object holding the set component, with a child object per pool, and
// stores references to those pools in the component's fields.
void RegisterPoolSets() {
  Add(std::string(kTilePool), [](World& w, SceneObject* parent) {
    SceneObject* o = w.CreateObject("TilePool", parent);
    auto* pools = o->AddComponent<TilePool>();
    // Pointers to the named fields, so that the loop below can fill them by number. Each array
    // must follow the numeric order of CandyColor; two swapped entries would hand out tiles of the
    // wrong colour.
    TilePool::PoolRef* candies[] = {&pools->blueCandyPool,   &pools->greenCandyPool, &pools->orangeCandyPool,
                                    &pools->purpleCandyPool, &pools->redCandyPool,   &pools->yellowCandyPool};
    TilePool::PoolRef* horizontal[] = {
        &pools->blueHorizontalStripedCandyPool,   &pools->greenHorizontalStripedCandyPool,
        &pools->orangeHorizontalStripedCandyPool, &pools->purpleHorizontalStripedCandyPool,
        &pools->redHorizontalStripedCandyPool,    &pools->yellowHorizontalStripedCandyPool};
    TilePool::PoolRef* vertical[] = {&pools->blueVerticalStripedCandyPool,   &pools->greenVerticalStripedCandyPool,
                                     &pools->orangeVerticalStripedCandyPool, &pools->purpleVerticalStripedCandyPool,
                                     &pools->redVerticalStripedCandyPool,    &pools->yellowVerticalStripedCandyPool};
    TilePool::PoolRef* wrapped[] = {&pools->blueWrappedCandyPool,   &pools->greenWrappedCandyPool,
                                    &pools->orangeWrappedCandyPool, &pools->purpleWrappedCandyPool,
                                    &pools->redWrappedCandyPool,    &pools->yellowWrappedCandyPool};
    // Each pass makes four pools for one colour. With c = 1 they are the plain candy 1 and the
    // special types 1, 7 and 13, using the same blocks of six as RegisterTiles. Plain candies
    // start with 24 each, 144 in all, and specials with 2.
    for (int c = 0; c < 6; ++c) {
      const auto color = static_cast<CandyColor>(c);
      *candies[c] = MakePool(w, o, CandyPath(color), 24);
      *horizontal[c] = MakePool(w, o, SpecialCandyPath(static_cast<SpecialCandyType>(c)), 2);
      *vertical[c] = MakePool(w, o, SpecialCandyPath(static_cast<SpecialCandyType>(c + 6)), 2);
      *wrapped[c] = MakePool(w, o, SpecialCandyPath(static_cast<SpecialCandyType>(c + 12)), 2);
    }
    pools->colorBombCandyPool = MakePool(w, o, SpecialCandyPath(SpecialCandyType::ColorBomb), 2);
    pools->honeyPool = MakePool(w, o, ElementPath(ElementType::Honey), 16);
    pools->icePool = MakePool(w, o, ElementPath(ElementType::Ice), 16);
    pools->syrup1Pool = MakePool(w, o, ElementPath(ElementType::Syrup1), 16);
    pools->syrup2Pool = MakePool(w, o, ElementPath(ElementType::Syrup2), 16);
    pools->marshmallowPool = MakePool(w, o, SpecialBlockPath(SpecialBlockType::Marshmallow), 16);
    pools->chocolatePool = MakePool(w, o, SpecialBlockPath(SpecialBlockType::Chocolate), 16);
    pools->unbreakablePool = MakePool(w, o, SpecialBlockPath(SpecialBlockType::Unbreakable), 8);
    pools->cherryPool = MakePool(w, o, CollectablePath(CollectableType::Cherry), 4);
    pools->watermelonPool = MakePool(w, o, CollectablePath(CollectableType::Watermelon), 4);
    pools->lightBgTilePool = MakePool(w, o, "Tiles/LightBgTile", 41);
    pools->darkBgTilePool = MakePool(w, o, "Tiles/DarkBgTile", 41);
    // The booster pictures are pooled here along with the board's tiles, although their template
    // attaches no tile component.
    pools->BoosterLollipopTilePool = MakePool(w, o, BoosterTilePath(BoosterType::Lollipop), 3);
    pools->BoosterBombTilePool = MakePool(w, o, BoosterTilePath(BoosterType::Bomb), 3);
    pools->BoosterSwitchTilePool = MakePool(w, o, BoosterTilePath(BoosterType::Switch), 3);
    pools->BoosterColorBombTilePool = MakePool(w, o, BoosterTilePath(BoosterType::ColorBomb), 3);
    return o;
  });

  // Same pattern as the tile set: one child pool per effect, each found by its path under "Fx/".
  Add(std::string(kFxPool), [](World& w, SceneObject* parent) {
    SceneObject* o = w.CreateObject("FxPool", parent);
    auto* fx = o->AddComponent<FxPool>();
    fx->spawnParticles = MakePool(w, o, FxPath("SpawnParticles"), 6);
    FxPool::PoolRef* explosions[] = {&fx->blueCandyExplosion,   &fx->greenCandyExplosion, &fx->orangeCandyExplosion,
                                     &fx->purpleCandyExplosion, &fx->redCandyExplosion,   &fx->yellowCandyExplosion};
    // `explosions` must follow the order of CandyColor like the arrays of the tile set, or a candy
    // would burst in another colour.
    for (int c = 0; c < 6; ++c) *explosions[c] = MakePool(w, o, CandyExplosionPath(static_cast<CandyColor>(c)), 10);
    fx->horizontalStripedCandyExplosion = MakePool(w, o, FxPath("HorizontalStripedCandyExplosion"), 10);
    fx->verticalStripedCandyExplosion = MakePool(w, o, FxPath("VerticalStripedCandyExplosion"), 10);
    fx->wrappedCandyExplosion = MakePool(w, o, FxPath("WrappedCandyExplosion"), 3);
    fx->colorBombExplosion = MakePool(w, o, FxPath("ColorBombExplosion"), 2);
    fx->honeyExplosion = MakePool(w, o, FxPath("HoneyExplosion"), 6);
    fx->iceExplosion = MakePool(w, o, FxPath("IceExplosion"), 6);
    fx->syrupExplosion = MakePool(w, o, FxPath("SyrupExplosion"), 6);
    fx->marshmallowExplosion = MakePool(w, o, FxPath("MarshmallowExplosion"), 6);
    fx->chocolateExplosion = MakePool(w, o, FxPath("ChocolateExplosion"), 6);
    fx->collectableExplosion = MakePool(w, o, FxPath("CollectableExplosion"), 3);
    fx->complimentTextPool = MakePool(w, o, FxPath("ComplimentText"), 2);
    return o;
  });
}

}  // namespace

// "Tiles/" is shared by candies, specials, blocks, collectables and layers, so their names must
// differ across those enums; two equal names would claim the same path.
std::string CandyPath(CandyColor color) { return "Tiles/" + EnumName(color) + "Candy"; }
std::string SpecialCandyPath(SpecialCandyType type) { return "Tiles/" + EnumName(type); }
std::string SpecialBlockPath(SpecialBlockType type) { return "Tiles/" + EnumName(type); }
std::string CollectablePath(CollectableType type) { return "Tiles/" + EnumName(type); }
// None gives an empty string, not a path, so callers must check for it before instantiating.
std::string ElementPath(ElementType type) { return type == ElementType::None ? "" : "Tiles/" + EnumName(type); }
std::string BoosterTilePath(BoosterType type) { return "Tiles/Booster" + EnumName(type); }

// The three calls only store builders, so their order does not matter, but all must have run
// before the first pool set is instantiated, because its pools refer to tile and effect paths.
void Register() {
  RegisterTiles();
  RegisterEffects();
  RegisterPoolSets();
}

}  // namespace Tessel::Game::Common::BoardTemplates
