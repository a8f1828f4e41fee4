// The in-level settings menu in the real level scene: it holds a timed level's
// clock while open (unless the slot machine holds it already), its backdrop
// takes the pointer only once it has faded in, presses on it never reach the
// board, its switches follow and change the stored sound and music switches,
// and it survives the pause popup carrying it between the canvases.
#include <gtest/gtest.h>

#include <string>

#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/storage/prefs.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/board/board_templates.h"
#include "game/core/background_music.h"
#include "game/core/pref_keys.h"
#include "game/core/sound_manager.h"
#include "game/core/sprite_swapper.h"
#include "game/play/exit_game_popup.h"
#include "game/play/in_game_settings_popup.h"
#include "game/play/settings_button.h"
#include "game/slotmachine/slot_machine_manager.h"
#include "tests/game/play/play_fixture.h"

namespace play_test {
namespace {

namespace Keys = Tessel::Game::Common::PrefKeys;
using Game::SettingsButton;
using SlotMachine::SlotMachineManager;

// Shared base of the menu tests. Both pointers stay null until OpenLevel has run, so a test opens
// its level before it touches the menu or the slot machine. The helpers reach the scene by object
// name or through the board, at the positions these have at the moment of the call.
class SettingsMenuTest : public PlayTest {
 protected:
  // Writes the level before starting it by the same id, then looks up the two components in the
  // running scene. A failed ASSERT leaves only this helper, not the test that called it.
  void OpenLevel(const LevelSpec& spec) {
    WriteLevel(spec);
    OpenAndStart(spec.id);
    menu = hw.world().FindObjectOfType<SettingsButton>();
    slot = hw.world().FindObjectOfType<SlotMachineManager>();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(slot, nullptr);
  }

  // Runs a little past the slide-in time, so the machine is at rest when the test goes on.
  void ShowSlotMachine() {
    slot->Show(true);
    ASSERT_TRUE(slot->IsShown());
    RunFor(slot->showAnimationTime + 0.1);
  }

  // Reports a missing object by name and still returns the null. It uses EXPECT because the ASSERT
  // macros compile only in functions that return void.
  engine::SceneObject* Named(const char* name) {
    engine::SceneObject* o = hw.world().Find(name);
    EXPECT_NE(o, nullptr) << name;
    return o;
  }
  engine::Vec2 CentreOf(engine::SceneObject* o) {
    return o->GetComponent<engine::RectTransform>()->ScreenRect().Center();
  }
  // Goes from column and row to cell index, to world position, to screen position through the main
  // camera, so the point fits the board's present place and scale.
  engine::Vec2 CellOnScreen(int x, int y) {
    return engine::Camera::Main()->WorldToScreen(board->CellPosition(board->CellIndex(x, y)));
  }
  // The art the switch's glyph shows.
  std::string GlyphOf(const char* switchName) {
    auto* swapper = Named(switchName)->GetComponentInChildren<Tessel::Core::SpriteSwapper>(true);
    // A marker text instead of a crash: the comparison with the expected art then fails with a
    // message that tells what was wrong.
    return swapper != nullptr ? swapper->image.Get()->sprite : "<no swapper>";
  }
  // Opens or closes the menu and lets the backdrop's fade end.
  void Toggle() {
    // Calls the menu directly rather than clicking the gear, so the time in which a button ignores
    // further clicks plays no part.
    menu->ToggleOpen();
    RunFor(SettingsButton::kFadeTime + 0.1);
  }

  SettingsButton* menu = nullptr;
  SlotMachineManager* slot = nullptr;
};

// --- the clock -----------------------------------------------------------------------

struct ClockCase {
  const char* name;
  const char* limitType;
  // Whether the slot machine is brought in before the menu opens.
  bool machineIn;
  // Expected after closing the menu, both for the countdown task existing and for the limit having
  // dropped. Only the timed level without the machine has it true: a moves level has no clock, and
  // with the machine in, the machine still holds it.
  bool runsAfterClosing;
};

class SettingsMenuClockTest : public SettingsMenuTest, public ::testing::WithParamInterface<ClockCase> {};

// One path for four cases: check the clock as play left it, open the menu and let time pass, close
// it and let time pass again. For the timed level alone the limit must stand still in the first
// wait and fall in the second. With the machine in, closing the menu must not start the clock.
TEST_P(SettingsMenuClockTest, TheOpenMenuHoldsTheClockOnlyWhenTheMachineDoesNot) {
  const ClockCase& c = GetParam();
  OpenLevel({.id = 5, .limitType = c.limitType, .limit = 60});
  if (c.machineIn) ShowSlotMachine();
  // Compared as a std::string because the field is a plain character pointer, for which == would
  // compare addresses.
  const bool timed = std::string(c.limitType) == "Time";
  // Guards the starting point: a countdown runs here only for a timed level whose clock the
  // machine has not already taken.
  ASSERT_EQ(board->HasCountdownTask(), timed && !c.machineIn) << "the clock as play left it";

  menu->ToggleOpen();
  // Read with no frame run since the menu opened, so every later change counts against the menu.
  const int openedAt = board->currentLimit;
  RunFor(3.0);
  EXPECT_EQ(board->currentLimit, openedAt) << "no time runs while the menu is open";
  menu->ToggleOpen();
  RunFor(2.5);
  // Compares two truth values, so a case that expects no clock fails if the limit went down, just
  // as the timed case fails if it did not.
  EXPECT_EQ(board->currentLimit < openedAt, c.runsAfterClosing);
  EXPECT_EQ(board->HasCountdownTask(), c.runsAfterClosing);
  EXPECT_EQ(slot->IsShown(), c.machineIn) << "the machine stays as it was";
  EXPECT_TRUE(scene->gameStarted);
  EXPECT_FALSE(scene->gameFinished);

  if (c.machineIn && timed) {
    // The machine gives the clock back when it leaves, as without the menu.
    slot->Show(false);
    // The slide-out plus 1.1 seconds: the clock resumes during this wait and has to take at least
    // one step off the limit before the check.
    RunFor(slot->showAnimationTime + 1.1);
    EXPECT_LT(board->currentLimit, openedAt);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, SettingsMenuClockTest,
                         ::testing::Values(ClockCase{"TimedLevel", "Time", false, true},
                                           ClockCase{"TimedLevelWithTheMachineIn", "Time", true, false},
                                           ClockCase{"MovesLevel", "Moves", false, false},
                                           ClockCase{"MovesLevelWithTheMachineIn", "Moves", true, false}),
                         [](const ::testing::TestParamInfo<ClockCase>& info) { return std::string(info.param.name); });

// Closing may restart only a clock that this opening stopped. Here opening finds none running, so
// a close that simply started the countdown of any timed level would bring it back after the win.
TEST_F(SettingsMenuTest, ClosingStartsNoClockThatOpeningDidNotStop) {
  OpenLevel({.id = 5, .limitType = "Time", .limit = 60, .goals = "[" + ScoreGoal(10) + "]"});
  // The level is won: the clock has stopped and the win popup is on its way.
  board->gameState.score = 100;
  // The score of 100 is past the goal of 10, so the check ends the level without a move having to
  // be played. The next line makes sure that the countdown is really gone before the menu is
  // touched.
  ASSERT_TRUE(scene->CheckEndGame());
  ASSERT_FALSE(board->HasCountdownTask());
  menu->ToggleOpen();
  menu->ToggleOpen();
  // Taken after both toggles and before any frame, so two seconds of a wrongly restarted clock
  // would show as a difference.
  const int left = board->currentLimit;
  RunFor(2.0);
  EXPECT_FALSE(board->HasCountdownTask());
  EXPECT_EQ(board->currentLimit, left);
}

// --- the backdrop ----------------------------------------------------------------------

TEST_F(SettingsMenuTest, TheBackdropTakesThePointerExactlyWhileTheMenuIsOpenOnceItsFadeEnds) {
  OpenLevel({.id = 5});
  engine::CanvasGroup* backdrop = menu->backgroundImage.Get();
  ASSERT_NE(backdrop, nullptr);
  EXPECT_FALSE(menu->IsOpen());
  EXPECT_FLOAT_EQ(backdrop->alpha, 0.0f);
  EXPECT_FALSE(backdrop->blocksRaycasts);
  // The animator's open flag and the backdrop's fade are separate: the flag has to follow the menu
  // within a frame, while the pointer blocking waits for the fade.
  EXPECT_FALSE(menu->animator.Get()->GetBool(SettingsButton::kOpenParameter));

  menu->ToggleOpen();
  Frame();
  EXPECT_TRUE(menu->animator.Get()->GetBool(SettingsButton::kOpenParameter));
  EXPECT_FALSE(backdrop->blocksRaycasts) << "not before the fade ends";
  // Together with the frame above this runs just past the end of the fade, where alpha is full and
  // blocking switches on.
  RunFor(SettingsButton::kFadeTime);
  EXPECT_FLOAT_EQ(backdrop->alpha, 1.0f);
  EXPECT_TRUE(backdrop->blocksRaycasts);

  menu->ToggleOpen();
  Frame();
  EXPECT_TRUE(backdrop->blocksRaycasts) << "still, while it fades out";
  RunFor(SettingsButton::kFadeTime);
  EXPECT_FLOAT_EQ(backdrop->alpha, 0.0f);
  EXPECT_FALSE(backdrop->blocksRaycasts);

  // Closed again before the fade-in ended: that fade's end must not make it block.
  menu->ToggleOpen();
  // Closes halfway through the fade-in. The wait after it is longer than the half that was left,
  // so the moment at which the first fade would have ended also passes before the checks. A
  // fade-in that was not cancelled would then leave the backdrop blocking a closed menu.
  RunFor(SettingsButton::kFadeTime * 0.5);
  menu->ToggleOpen();
  RunFor(SettingsButton::kFadeTime + 0.1);
  EXPECT_FALSE(menu->IsOpen());
  EXPECT_FLOAT_EQ(backdrop->alpha, 0.0f);
  EXPECT_FALSE(backdrop->blocksRaycasts);
}

TEST_F(SettingsMenuTest, APressOnTheBackdropClosesTheMenuAndNeverReachesTheBoard) {
  OpenLevel({.id = 5});
  Click(Named("Gear"));
  ASSERT_TRUE(menu->IsOpen());
  // The backdrop blocks only after its fade, so without this wait the press could go through to
  // the board.
  RunFor(SettingsButton::kFadeTime);
  const engine::Vec2 cell = CellOnScreen(2, 2);
  hw.PointerDown(cell);
  Frame();
  // Checked while the pointer is still down, since a tile that took the press would be selected
  // now.
  EXPECT_EQ(board->selectedTile.Get(), nullptr);
  hw.PointerUp(cell);
  Frame();
  EXPECT_FALSE(menu->IsOpen());
  RunFor(SettingsButton::kFadeTime + 0.1);
  EXPECT_FALSE(menu->backgroundImage.Get()->blocksRaycasts);

  // Closed, the same press is the board's again.
  hw.PointerDown(cell);
  Frame();
  // The control for the first half: the same screen point does hit a tile, so the empty selection
  // earlier was the backdrop's doing and not a press that missed.
  EXPECT_NE(board->selectedTile.Get(), nullptr);
  hw.PointerUp(cell);
  Frame();
}

// A gesture that begins on the gear or on a switch (which opens over the
// board's first column) stays the menu's while the finger crosses the tiles.
struct PressCase {
  const char* name;
  // Name of the scene object on whose centre the press begins.
  const char* target;
  // Whether the menu is opened before the press. The switches are pressed with it open, the gear
  // in both states.
  bool menuOpen;
};

class SettingsMenuPressTest : public SettingsMenuTest, public ::testing::WithParamInterface<PressCase> {};

// The press starts on the menu and the finger then crosses two neighbouring cells, the gesture
// that would swap them had the board taken it. The selection must stay empty at each step, as
// blocking only the first press would still let the board pick up the drag later.
TEST_P(SettingsMenuPressTest, APressOnTheMenuStartsNoDragOnTheBoard) {
  const PressCase& c = GetParam();
  OpenLevel({.id = 5, .width = 9, .height = 9});
  if (c.menuOpen) Toggle();
  const engine::Vec2 at = CentreOf(Named(c.target));
  // The limit of a moves level doubles as a swap counter: it must be unchanged at the end.
  const int moves = board->currentLimit;
  hw.PointerDown(at);
  Frame();
  EXPECT_EQ(board->selectedTile.Get(), nullptr);
  for (const engine::Vec2 p : {CellOnScreen(0, 0), CellOnScreen(1, 0)}) {
    hw.PointerMove(p);
    Frame();
    EXPECT_EQ(board->selectedTile.Get(), nullptr);
  }
  hw.PointerUp(CellOnScreen(1, 0));
  Frame();
  // Gives a swap that was wrongly started time to finish and to cost its move.
  RunFor(0.6);
  EXPECT_EQ(board->currentLimit, moves) << "no swap was made";
  EXPECT_FALSE(board->currentlySwapping);
}

INSTANTIATE_TEST_SUITE_P(Targets, SettingsMenuPressTest,
                         ::testing::Values(PressCase{"Gear", "Gear", false},
                                           PressCase{"GearOfTheOpenMenu", "Gear", true},
                                           PressCase{"SoundSwitch", "SoundSwitch", true},
                                           PressCase{"MusicSwitch", "MusicSwitch", true}),
                         [](const ::testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });

TEST_F(SettingsMenuTest, AClickOnASwitchOverATileIsTheSwitchsAlone) {
  OpenLevel({.id = 5, .width = 9, .height = 9});
  Toggle();
  const engine::Vec2 at = CentreOf(Named("SoundSwitch"));
  // Casts into the world at the switch's own screen point, to prove that a tile lies under it.
  // Without that the empty selection below would prove nothing.
  engine::BoxCollider2D* under = engine::Physics2D::Raycast(engine::Camera::Main()->ScreenToWorld(at));
  ASSERT_NE(under, nullptr) << "the switch hangs over a tile";
  ASSERT_TRUE(under->Object().CompareTag(Tessel::Game::Common::BoardTemplates::kTileTag));
  const int sound = engine::Prefs::GetInt(Keys::kSoundEnabled);
  Click(Named("SoundSwitch"));
  // The stored value is 0 or 1, so one flip gives 1 minus the old value.
  EXPECT_EQ(engine::Prefs::GetInt(Keys::kSoundEnabled), 1 - sound);
  EXPECT_EQ(board->selectedTile.Get(), nullptr);
  EXPECT_TRUE(menu->IsOpen());
}

TEST_F(SettingsMenuTest, TheGearOpensAndClosesTheMenu) {
  OpenLevel({.id = 5});
  Click(Named("Gear"));
  EXPECT_TRUE(menu->IsOpen());
  RunFor(0.6);  // a button ignores clicks for half a second after one
  Click(Named("Gear"));
  EXPECT_FALSE(menu->IsOpen());
}

// --- the switches ----------------------------------------------------------------------

struct SwitchCase {
  const char* name;
  // Names the scene object and also decides, in StoredOn, which stored setting the case looks at.
  const char* target;
  const char* onSprite;
  const char* offSprite;
  void (Tessel::Core::SoundManager::*toggle)();  // as the pause popup's switch does it
};

class SettingsMenuSwitchTest : public SettingsMenuTest, public ::testing::WithParamInterface<SwitchCase> {
 protected:
  // Reads the stored setting and not the menu, so the glyph is compared with an independent
  // source. Music is asked for as muted, hence the negation.
  [[nodiscard]] bool StoredOn() const {
    return std::string(GetParam().target) == "SoundSwitch" ? engine::Prefs::GetInt(Keys::kSoundEnabled) == 1
                                                           : !Tessel::Core::BackgroundMusic::IsMutedStored();
  }
};

// Traced for sound: stored 0 shows the off art, the toggle from outside makes it on, opening the
// menu shows the on art, the first click turns it off and the second on. Music starts at 1 and
// passes through the opposite states.
TEST_P(SettingsMenuSwitchTest, ASwitchShowsTheStoredStateAndFlipsIt) {
  const SwitchCase& c = GetParam();
  // Sound off, music on: each switch shows its own key, not the other's.
  engine::Prefs::SetInt(Keys::kSoundEnabled, 0);
  // Both values are written before the level opens, because the glyph is checked straight after
  // the start.
  engine::Prefs::SetInt(Keys::kMusicEnabled, 1);
  OpenLevel({.id = 5});
  const bool startsOn = StoredOn();
  EXPECT_EQ(GlyphOf(c.target), startsOn ? c.onSprite : c.offSprite);

  // Switched elsewhere while the menu was closed: opening shows the stored state.
  Tessel::Core::SoundManager* sounds = Tessel::Core::SoundManager::instance;
  ASSERT_NE(sounds, nullptr);
  (sounds->*c.toggle)();
  // The glyph is compared only after opening, as the change was made behind the closed menu.
  Toggle();
  EXPECT_EQ(GlyphOf(c.target), startsOn ? c.offSprite : c.onSprite);

  Click(Named(c.target));
  EXPECT_EQ(StoredOn(), startsOn);
  EXPECT_EQ(GlyphOf(c.target), startsOn ? c.onSprite : c.offSprite);
  // Without this pause the second click would fall in the time in which the button ignores clicks.
  RunFor(0.6);
  Click(Named(c.target));
  EXPECT_EQ(StoredOn(), !startsOn);
  EXPECT_EQ(GlyphOf(c.target), startsOn ? c.offSprite : c.onSprite);
}

INSTANTIATE_TEST_SUITE_P(Switches, SettingsMenuSwitchTest,
                         ::testing::Values(SwitchCase{"Sound", "SoundSwitch", "art/ui/sound_on.svg",
                                                      "art/ui/sound_off.svg", &Tessel::Core::SoundManager::ToggleSound},
                                           SwitchCase{"Music", "MusicSwitch", "art/ui/music_on.svg",
                                                      "art/ui/music_off.svg",
                                                      &Tessel::Core::SoundManager::ToggleMusic}),
                         [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

TEST_F(SettingsMenuTest, TheMusicSwitchPausesAndResumesTheMusic) {
  engine::Prefs::SetInt(Keys::kMusicEnabled, 1);
  OpenLevel({.id = 5});
  Tessel::Core::BackgroundMusic* music = Tessel::Core::BackgroundMusic::Instance;
  ASSERT_NE(music, nullptr);
  ASSERT_NE(music->currentMusicData, nullptr);
  engine::AudioSource* source = music->currentMusicData->AudioSource.Get();
  ASSERT_NE(source, nullptr);
  EXPECT_TRUE(source->IsPlaying());
  // Calls the handler directly, so the second press can follow at once. The mute state and the
  // audio source are both checked, since either could change without the other.
  menu->OnMusicButtonPressed();
  EXPECT_TRUE(music->Muted());
  EXPECT_FALSE(source->IsPlaying());
  menu->OnMusicButtonPressed();
  EXPECT_FALSE(music->Muted());
  EXPECT_TRUE(source->IsPlaying());
}

// --- carried by the pause popup ---------------------------------------------------------

TEST_F(SettingsMenuTest, ThePausePopupCarriesTheMenuOverThePopupsAndBackWithoutMovingIt) {
  OpenLevel({.id = 5});
  engine::SceneObject& button = menu->Object();
  engine::SceneObject* popups = &scene->canvas.Get()->Object();
  engine::SceneObject* hud = hw.world().Find(Tessel::Game::Popups::InGameSettingsPopup::kGameUiCanvas);
  ASSERT_EQ(button.Name(), "SettingsButton");
  ASSERT_EQ(button.Parent(), popups);
  // The gear's screen rectangle in play, the reference for every later check. It must come out
  // equal after each change of parent, though the two canvases are different objects.
  const engine::Rect gear = Named("Gear")->GetComponent<engine::RectTransform>()->ScreenRect();
  auto gearNow = [this] { return Named("Gear")->GetComponent<engine::RectTransform>()->ScreenRect(); };

  scene->OnPauseButtonPressed();
  ASSERT_TRUE(hw.RunUntil([this] { return TopPopup<Tessel::Game::Popups::InGameSettingsPopup>() != nullptr; }, 1.0));
  RunFor(0.4);
  // The last child of the canvas is the one on top, so the button has to be moved behind the popup
  // in the list once the popup is there.
  EXPECT_EQ(button.Parent()->Children().back(), &button) << "over the pause popup";
  EXPECT_EQ(gearNow(), gear);

  Click(InPopup("ExitButton"));
  ASSERT_TRUE(hw.RunUntil([this] { return TopPopup<Tessel::Game::Popups::ExitGamePopup>() != nullptr; }, 1.0));
  // Once the exit popup is up, the button hangs on the game's own canvas and no longer on the one
  // that holds the popups.
  EXPECT_EQ(button.Parent(), hud);
  RunFor(0.4);
  EXPECT_EQ(gearNow(), gear);
  Click(InPopup("ResumeButton"));
  ASSERT_TRUE(hw.RunUntil([this] { return !scene->AnyPopupOpen(); }, 1.0));
  RunFor(0.5);

  // Back in play the gear works where it was; open, the menu covers the machine again.
  Click(Named("Gear"));
  EXPECT_TRUE(menu->IsOpen());
  // Opening the menu is what takes the button back to the popup canvas, again as its last child.
  EXPECT_EQ(button.Parent(), popups);
  EXPECT_EQ(popups->Children().back(), &button);
  RunFor(0.3);
  EXPECT_EQ(gearNow(), gear);
}

}  // namespace
}  // namespace play_test
