/*
 * Builds the home screen and runs it: its popups, its sound and music switches, and the daily
 * bonus worked out from stored preferences. BuildHomeSceneObjects creates the canvas, the
 * HomeScene component and the buttons bound to its methods. Start then sets the switches from the
 * stored settings and launches a delayed task that compares the stored day with today. When a
 * bonus is due, that task ends in AwardDailyBonus, which stores today's date and the next day of
 * the cycle and opens the popup.
 */
#include "game/map/home_scene.h"

#include <ctime>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/tween.h"
#include "engine/core/world.h"
#include "engine/storage/prefs.h"
#include "engine/ui/canvas.h"
#include "game/core/background_music.h"
#include "game/core/game_configuration.h"
#include "game/core/pref_keys.h"
#include "game/core/puzzle_match_manager.h"
#include "game/core/scene_transition.h"
#include "game/core/sound_manager.h"
#include "game/core/scene_basics.h"
#include "game/core/sprite_swapper.h"
#include "game/core/stored_dates.h"
#include "game/map/daily_bonus_popup.h"
#include "game/map/level_scene.h"
#include "game/map/quit_game_popup.h"
#include "game/map/settings_popup.h"
#include "game/map/ui_build.h"
#include "game/services/safe_area.h"
#include "game/signin/account_widgets.h"

namespace Tessel::Game::Scenes {

namespace StoredDates = Common::StoredDates;

namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // Counts years from March, so January and February belong to the year before and a leap day
  // falls at the very end. For 1970-01-01, y becomes 1969.
  y -= m <= 2;
  // Division truncates toward zero, so a negative year is shifted by 399 first to round down. That
  // keeps yoe within 0 to 399.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  // Day of the March-based year, 0 for 1 March. For 1 January the shifted month is 10, giving (153
  // * 10 + 2) / 5 = 306.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // A 400-year era has 146097 days, and 719468 moves day 0 to 1970-01-01. That date gives era 4
  // and doe 135080: 584388 + 135080 - 719468 = 0.
  return era * 146097 + (long long)doe - 719468;
}

// Numbers the local calendar day and drops the time of day, so days of 23 or 25 hours at a clock
// change still count as one. tm_year counts from 1900 and tm_mon from 0, hence the two
// corrections.
long long LocalDayNumber(std::chrono::system_clock::time_point t) {
  const std::time_t secs = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&secs, &tm);
  return DaysFromCivil(tm.tm_year + 1900LL, unsigned(tm.tm_mon + 1), unsigned(tm.tm_mday));
}

// Looks only at the button's first child, so the glyph with the swapper has to stay child 0.
// Returns null when the button, the child or the swapper is missing, and UpdateButtons then skips
// that switch.
Tessel::Core::SpriteSwapper* SwapperOf(Tessel::Core::AnimatedButton* button) {
  if (button == nullptr) return nullptr;
  engine::SceneObject* first = button->Object().GetChild(0);
  return first != nullptr ? first->GetComponent<Tessel::Core::SpriteSwapper>() : nullptr;
}

}  // namespace

int HomeScene::CalendarDaysBetween(std::chrono::system_clock::time_point from,
                                   std::chrono::system_clock::time_point to) {
  // From 23:59 to 00:01 the next day is 1, though only two minutes passed; from 00:01 to 23:59 on
  // one day is 0.
  return int(LocalDayNumber(to) - LocalDayNumber(from));
}

void HomeScene::Awake() {
  BaseScene::Awake();
  engine::Tweens::SetCapacity(kTweenCapacity);
}

void HomeScene::Start() {
  BaseScene::Start();
  if (auto* music = Tessel::Core::BackgroundMusic::Instance) music->Play(Tessel::Core::MusicType::lobby);
  // The glyphs are built showing their "on" sprites, so the stored settings have to be applied
  // once here.
  UpdateButtons();
  CheckDailyBonus();
}

void HomeScene::CheckDailyBonus() { StartTask(CheckDailyBonusAsync()); }

// Waits, then decides from the stored date. With no date, an unreadable one, or one from yesterday
// or earlier, it goes on to the award; only a difference below one day ends it early.
engine::Task<> HomeScene::CheckDailyBonusAsync() {
  co_await engine::WaitSeconds(kDailyBonusDelay);
  if (engine::Prefs::HasKey(dateLastPlayedKey)) {
    const std::string text = engine::Prefs::GetString(dateLastPlayedKey);
    const std::optional<StoredDates::TimePoint> last = StoredDates::FromDayText(text);
    if (!last) {
      // Read as absent: this bonus stores a good date, so none comes twice.
      engine::LogWarning("Daily bonus: cannot read the stored day \"" + text + "\"; taken as no bonus given yet");
    } else {
      const int days = CalendarDaysBetween(*last, engine::WallClock::Now());
      // The same day, or a clock set back before the last bonus: nothing.
      if (days < 1) co_return;
      if (days >= 2) {
        // A whole calendar day was skipped: the cycle starts again.
        engine::Prefs::DeleteKey(dateLastPlayedKey);
        // With the day key gone, AwardDailyBonus no longer finds the old position in the cycle.
        // The date key is written afresh there.
        engine::Prefs::DeleteKey(dailyBonusDayKey);
      }
    }
  }
  AwardDailyBonus();
}

void HomeScene::AwardDailyBonus() {
  // Stored before the popup opens, so another check on the same day finds a difference of 0 and
  // gives nothing.
  engine::Prefs::SetString(dateLastPlayedKey,
                           StoredDates::ToDayText(StoredDates::LocalMidnight(engine::WallClock::Now())));
  const auto& bonus = Common::PuzzleMatchManager::Config().dailyBonus;
  const int cycle = 7;
  int day = engine::Prefs::GetInt(dailyBonusDayKey);
  // Also catches a configuration shorter than the cycle: with five days configured, a stored 5 is
  // below 7 but has no entry, so the cycle goes back to day 0.
  if (day < 0 || day >= cycle || std::size_t(day) >= bonus.size()) {
    engine::LogWarning("Daily bonus: stored day " + std::to_string(day) + " is outside the cycle; day 0 given");
    day = 0;
  }
  if (!bonus.empty()) {
    // `day` is captured by value, so the callback does not depend on this function's locals still
    // being alive.
    OpenPopup<Popups::DailyBonusPopup>(std::string(Popups::DailyBonusPopup::kTemplate),
                                       [day](Popups::DailyBonusPopup* p) { p->SetInfo(day); });
  } else {
    engine::LogError("Daily bonus: the configuration has no days");
  }
  // Stores the day for the next bonus, not today's: after day 6, (6 + 1) % 7 wraps to 0. The save
  // below then covers both the date and the day.
  engine::Prefs::SetInt(dailyBonusDayKey, (day + 1) % cycle);
  engine::Prefs::Save();
}

void HomeScene::UpdateButtons() {
  if (Tessel::Core::SpriteSwapper* s = SwapperOf(soundButton.Get())) {
    s->SetEnabled(engine::Prefs::GetInt(Common::PrefKeys::kSoundEnabled) == 1);
  }
  if (Tessel::Core::SpriteSwapper* s = SwapperOf(musicButton.Get())) {
    // Music is stored as a mute flag, so it is inverted here, while the sound setting above counts
    // as on only when it is exactly 1.
    s->SetEnabled(!Tessel::Core::BackgroundMusic::IsMutedStored());
  }
}

void HomeScene::OnSettingsButtonPressed() {
  OpenPopup<Popups::SettingsPopup>(std::string(Popups::SettingsPopup::kTemplate));
}

void HomeScene::OnSoundButtonPressed() {
  if (auto* sound = Tessel::Core::SoundManager::instance) sound->ToggleSound();
  // Has to come after the toggle, because UpdateButtons reads the stored setting instead of being
  // told the new state.
  UpdateButtons();
}

void HomeScene::OnMusicButtonPressed() {
  if (auto* sound = Tessel::Core::SoundManager::instance) sound->ToggleMusic();
  UpdateButtons();
}

void HomeScene::OnPlayButtonPressed() {
  // A popup still being opened is not yet the current one, so both are checked before leaving for
  // the map.
  if (CurrentPopup() != nullptr || OpeningCount() > 0) return;
  GoToLevelMap();
}

void HomeScene::OnBackPressed() {
  if (CurrentPopup() != nullptr) {
    CloseCurrentPopup();
    return;
  }
  // While a popup is on its way, back does nothing; otherwise the quit question could open
  // together with it.
  if (OpeningCount() > 0) return;
  OpenPopup<Popups::QuitGamePopup>(std::string(Popups::QuitGamePopup::kTemplate));
}

// --- the scene ----------------------------------------------------------------------------

namespace {

using engine::RectTransform;
using engine::SceneObject;
using engine::Vec2;
using namespace MapUi;

// One loop rises 14 units and sinks back while the tilt swings from -degrees to +degrees and back.
// The last keys equal the first, so the loop restarts without a jump.
engine::AnimatorControllerRef BobAnimator(float degrees, float seconds) {
  engine::AnimatorBuilder b;
  b.State("Bob", engine::ClipBuilder()
                     .OffsetY({{0.0f, 0.0f},
                               {seconds * 0.5f, 14.0f, engine::Ease::InOutSine},
                               {seconds, 0.0f, engine::Ease::InOutSine}})
                     .Rotation({{0.0f, -degrees},
                                {seconds * 0.5f, degrees, engine::Ease::InOutSine},
                                {seconds, -degrees, engine::Ease::InOutSine}})
                     .Loop()
                     .Build());
  return b.Build();
}

Tessel::Core::AnimatedButton* SwitchButton(SceneObject* parent, std::string name, Vec2 at, std::string on,
                                           std::string off) {
  Tessel::Core::AnimatedButton* button =
      AddButton(parent, std::move(name), "art/ui/button_round.svg", at, {150.0f, 150.0f});
  // `on` is used here before it is moved into the swapper below; the other way round the glyph
  // could get an emptied string. The glyph is also the child that SwapperOf looks for.
  engine::Image* glyph = AddImage(&button->Object(), "Glyph", on, {0.0f, 5.0f}, {88.0f, 88.0f});
  auto* swapper = glyph->Object().AddComponent<Tessel::Core::SpriteSwapper>();
  swapper->enabledSprite = std::move(on);
  swapper->disabledSprite = std::move(off);
  return button;
}

}  // namespace

void BuildHomeSceneObjects(engine::World& world) {
  Tessel::Core::BuildSceneBasics(world, engine::Color::FromHex(0x7ed35c));

  engine::Canvas* canvas = engine::CreateCanvas("Canvas", 0);
  SceneObject* sceneObject = world.CreateObject(std::string(kHomeScene));
  auto* scene = sceneObject->AddComponent<HomeScene>();
  scene->canvas = canvas;

  // Placed on the canvas itself, not under SafeArea, so the picture fills the whole canvas while
  // the controls keep to the safe area.
  RectTransform* bg = Place(&canvas->Object(), "Background", {}, {});
  bg->Stretch();
  auto* bgImage = bg->Object().AddComponent<engine::Image>();
  bgImage->sprite = "art/map/background_3.svg";

  RectTransform* safe = Place(&canvas->Object(), "SafeArea", {}, {});
  safe->Stretch();
  safe->Object().AddComponent<::Game::SafeArea>();
  SceneObject* s = &safe->Object();

  // The account widgets' place, filled by the sign-in screen parts.
  RectTransform* account = Place(s, "AccountPanel", {}, {});
  // Anchored across the top edge: a sizeDelta x of -40 makes it 40 narrower than its parent, 20 on
  // each side. With the pivot at its top, it hangs 20 below the edge and is 200 high.
  account->anchorMin = {0.0f, 1.0f};
  account->anchorMax = {1.0f, 1.0f};
  account->pivot = {0.5f, 1.0f};
  account->anchoredPosition = {0.0f, -20.0f};
  account->sizeDelta = {-40.0f, 200.0f};
  BuildAccountPanel(&account->Object(), safe);

  // The title: two lines of candy letters on a glow, with candies around.
  SceneObject* title = &Place(s, "Title", {0.0f, 430.0f}, {1000.0f, 620.0f})->Object();
  AddImage(title, "Glow", "art/map/shine.svg", {0.0f, 0.0f}, {900.0f, 900.0f})->color.a = 0.7f;
  engine::Image* ribbon = AddImage(title, "Ribbon", "art/ui/ribbon.svg", {0.0f, -215.0f}, {820.0f, 205.0f});
  AddPlateLabel(&ribbon->Object(), "Subtitle", "Sugarvale", {0.0f, 20.0f}, {560.0f, 110.0f}, 74.0f, kRedEdge);
  engine::Text* candy = AddPlateLabel(title, "TitleCandy", "Candy", {0.0f, 150.0f}, {1000.0f, 220.0f}, 210.0f,
                                      engine::Color::FromHex(0xc2185b));
  candy->outlineWidth = 14.0f;
  engine::Text* reels = AddPlateLabel(title, "TitleReels", "Reels", {0.0f, -20.0f}, {1000.0f, 220.0f}, 210.0f,
                                      engine::Color::FromHex(0x5b2aa8));
  reels->outlineWidth = 14.0f;
  const struct {
    const char* sprite;
    Vec2 at;
    float size;
    float tilt;
  } candies[] = {{"art/tiles/candy_red.svg", {-430.0f, 230.0f}, 150.0f, 8.0f},
                 {"art/tiles/wrapped_blue.svg", {440.0f, 250.0f}, 140.0f, 10.0f},
                 {"art/tiles/cherry.svg", {-450.0f, -60.0f}, 130.0f, 6.0f},
                 {"art/tiles/color_bomb.svg", {450.0f, -50.0f}, 140.0f, 9.0f}};
  for (const auto& c : candies) {
    engine::Image* image = AddImage(title, "Candy", c.sprite, c.at, {c.size, c.size});
    // The period grows with the size: 150 gives 3.0 seconds, 140 gives 2.96 and 130 gives 2.92, so
    // candies of different sizes drift out of step.
    image->Object().AddComponent<engine::Animator>()->controller = BobAnimator(c.tilt, 2.4f + c.size * 0.004f);
  }

  Tessel::Core::AnimatedButton* play =
      AddPlateButton(s, "PlayButton", "art/ui/button_green.svg", "Play", {0.0f, -280.0f}, {600.0f, 230.0f}, kGreenEdge);
  // The label is found by its object name. If it is missing, the button still works and the text
  // keeps the size it was built with.
  if (auto* label = play->Object().Find("Label")) {
    if (auto* text = label->GetComponent<engine::Text>()) {
      text->fontSize = 110.0f;
      text->outlineWidth = 6.0f;
    }
  }
  Bind(play, scene, &HomeScene::OnPlayButtonPressed);

  Tessel::Core::AnimatedButton* sound =
      SwitchButton(s, "SoundButton", {-220.0f, -620.0f}, "art/ui/sound_on.svg", "art/ui/sound_off.svg");
  Tessel::Core::AnimatedButton* music =
      SwitchButton(s, "MusicButton", {0.0f, -620.0f}, "art/ui/music_on.svg", "art/ui/music_off.svg");
  Tessel::Core::AnimatedButton* settings =
      AddButton(s, "SettingsButton", "art/ui/button_round.svg", {220.0f, -620.0f}, {150.0f, 150.0f});
  AddImage(&settings->Object(), "Glyph", "art/ui/gear.svg", {0.0f, 5.0f}, {88.0f, 88.0f});
  // UpdateButtons reaches the switches through these two references and silently skips one that is
  // unset, so they have to be assigned before Start runs.
  scene->soundButton = sound;
  scene->musicButton = music;
  Bind(sound, scene, &HomeScene::OnSoundButtonPressed);
  Bind(music, scene, &HomeScene::OnMusicButtonPressed);
  Bind(settings, scene, &HomeScene::OnSettingsButtonPressed);
}

}  // namespace Tessel::Game::Scenes
