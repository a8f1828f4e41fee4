// The home screen's settings popup, opened by its gear: the avatar, the sound
// and music switches, the reset of progress, help and about.
#include <gtest/gtest.h>

#include "engine/ui/rect_transform.h"
#include "engine/ui/toggle.h"
#include "game/core/sprite_swapper.h"
#include "game/core/stored_dates.h"
#include "game/map/home_scene.h"
#include "game/map/level_avatar.h"
#include "game/map/level_scene.h"
#include "game/map/settings_popup.h"
#include "game/core/alert_popup.h"
#include "map_fixture.h"

namespace map_test {
namespace {

namespace Popups = Tessel::Game::Popups;
using Tessel::Game::Scenes::HomeScene;

// The home screen is already open when a test body starts, so preferences set there are seen by
// the popup opened later, not by the home screen's own start.
class SettingsTest : public MapTest {
 protected:
  // The base constructor has run by now, so the clock already stands at 5 March 2024. The date has
  // to be stored before OpenHome, or the bonus popup would come up over the gear.
  SettingsTest() {
    // Today's bonus was given already.
    engine::Prefs::SetString(PrefKeys::kDateLastPlayed, "03/05/2024 00:00:00");
    home = OpenHome();
    RunFor(0.8);
  }
  // Goes through the gear as a player would. Gives nullptr if the popup doesn't come within
  // WaitForPopup's three seconds, so callers check before using it.
  Popups::SettingsPopup* Open() {
    Click(Named("SettingsButton"));
    auto* popup = WaitForPopup<Popups::SettingsPopup>();
    Frame(2);
    return popup;
  }
  HomeScene* home = nullptr;
};

// Avatar 0 is the girl and 1 the boy. The sound choice is not stored here, so its slider also
// shows the default, which is on.
TEST_F(SettingsTest, ItShowsTheStoredChoices) {
  SetInt(PrefKeys::kAvatarSelected, 1);
  SetInt(PrefKeys::kMusicEnabled, 0);
  auto* popup = Open();
  ASSERT_NE(popup, nullptr);
  EXPECT_FALSE(InPopup("AvatarToggleGroup/Girl")->GetComponent<engine::Toggle>()->IsOn());
  EXPECT_TRUE(InPopup("AvatarToggleGroup/Boy")->GetComponent<engine::Toggle>()->IsOn());
  EXPECT_EQ(popup->soundSlider->Value(), 1.0f);
  EXPECT_EQ(popup->musicSlider->Value(), 0.0f);
}

// The caption becomes child 0 and pushes the girl to 1 and the boy to 2. With 1 stored, an index
// counted over all children would pick the girl; counted over the toggles alone it is still the
// boy.
TEST_F(SettingsTest, AvatarTogglesAreCountedAmongThemselves) {
  SetInt(PrefKeys::kAvatarSelected, 1);
  // A caption placed first in the group is no avatar.
  home->OpenPopup<Popups::SettingsPopup>(std::string(Popups::SettingsPopup::kTemplate), [](Popups::SettingsPopup* p) {
    engine::CreateUiObject("Caption", &p->avatarToggleGroup->Object())->Object().SetAsFirstSibling();
  });
  ASSERT_NE(WaitForPopup<Popups::SettingsPopup>(), nullptr);
  EXPECT_FALSE(InPopup("AvatarToggleGroup/Girl")->GetComponent<engine::Toggle>()->IsOn());
  EXPECT_TRUE(InPopup("AvatarToggleGroup/Boy")->GetComponent<engine::Toggle>()->IsOn());
}

// Follows the choice all the way: first the stored number, then the picture on a map loaded after
// the save.
TEST_F(SettingsTest, SavingTheBoyShowsHimOnTheMap) {
  ASSERT_NE(Open(), nullptr);
  Click(InPopup("AvatarToggleGroup/Boy"));
  Click(InPopup("SaveButton"));
  EXPECT_EQ(Int(PrefKeys::kAvatarSelected), 1);
  SetInt(PrefKeys::kNextLevel, 3);
  auto* map = OpenMap();
  Frame();
  auto* avatar = map->_avatar.Get()->GetComponent<Tessel::Game::UI::LevelAvatar>();
  EXPECT_EQ(avatar->avatarImage->sprite, avatar->boyAvatarSprite);
}

// The home scene is not loaded again between the save and the check, so the popup itself has to
// bring the button's picture up to date. Music was not touched and must still be on.
TEST_F(SettingsTest, SavingSoundOffSwitchesTheHomeButtonAtOnce) {
  auto* popup = Open();
  ASSERT_NE(popup, nullptr);
  popup->soundSlider->SetValue(0.0f);
  Click(InPopup("SaveButton"));
  EXPECT_EQ(Int(PrefKeys::kSoundEnabled), 0);
  EXPECT_EQ(Int(PrefKeys::kMusicEnabled), 1);
  auto* swapper = home->soundButton->Object().GetChild(0)->GetComponent<Tessel::Core::SpriteSwapper>();
  EXPECT_EQ(swapper->image->sprite, swapper->disabledSprite);
}

// Changes one toggle and one slider, then closes: both are only shown in the popup until
// SaveButton writes them. The reset below differs, as it acts without a save.
TEST_F(SettingsTest, ClosingWithoutSavingKeepsEverything) {
  SetInt(PrefKeys::kAvatarSelected, 0);
  auto* popup = Open();
  ASSERT_NE(popup, nullptr);
  Click(InPopup("AvatarToggleGroup/Boy"));
  popup->musicSlider->SetValue(0.0f);
  Click(InPopup("CloseButton"));
  EXPECT_EQ(Int(PrefKeys::kAvatarSelected), 0);
  EXPECT_EQ(Int(PrefKeys::kMusicEnabled), 1);
  EXPECT_EQ(Int(PrefKeys::kSoundEnabled), 1);
}

TEST_F(SettingsTest, ResetForgetsTheFirstThirtyLevelsOnceAndLeavesTheRest) {
  SetInt(PrefKeys::kNextLevel, 32);
  // Stars go one level past the thirty that are cleared, so level 31 shows where the reset stops.
  for (int level = 1; level <= 31; ++level) SetInt(PrefKeys::LevelStars(level), 3);
  SetInt(PrefKeys::kNumCoins, 777);
  PuzzleMatchManager::instance->lastSelectedLevel = 12;
  auto* popup = Open();
  ASSERT_NE(popup, nullptr);
  Click(InPopup("ResetProgressButton"));
  EXPECT_EQ(Int(PrefKeys::kNextLevel), 0);
  // The next level is written as 0 and its key kept, whereas the star keys are deleted. Int alone
  // could not tell the two apart, so HasKey is asked as well.
  EXPECT_TRUE(engine::Prefs::HasKey(PrefKeys::kNextLevel));
  for (int level = 1; level <= 30; ++level) EXPECT_FALSE(engine::Prefs::HasKey(PrefKeys::LevelStars(level))) << level;
  EXPECT_EQ(Int(PrefKeys::LevelStars(31)), 3);
  EXPECT_EQ(Int(PrefKeys::kNumCoins), 777);
  EXPECT_EQ(PuzzleMatchManager::instance->lastSelectedLevel, 0);
  EXPECT_FALSE(popup->resetProgressButton->interactable);
  EXPECT_EQ(popup->resetProgressImage->sprite, popup->resetProgressDisabledSprite);
  EXPECT_EQ(Find<Popups::SettingsPopup>(), popup) << "the popup stays open";
  // A value other than 0, so that a second reset, if the disabled button still worked, would show.
  SetInt(PrefKeys::kNextLevel, 5);
  RunFor(0.6);
  Click(InPopup("ResetProgressButton"));
  EXPECT_EQ(Int(PrefKeys::kNextLevel), 5) << "once per opening";
}

TEST_F(SettingsTest, HelpAndAboutOpenAlerts) {
  ASSERT_NE(Open(), nullptr);
  Click(InPopup("HelpButton"));
  auto* help = WaitForPopup<Popups::AlertPopup>();
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->titleText->text, "Help");
  EXPECT_EQ(help->bodyText->text, "Do you need help?");
  // InPopup searches the topmost popup, so the alert has to be closed and gone before InfoButton
  // can be found in the settings popup again.
  help->Close();
  RunFor(0.8);
  Click(InPopup("InfoButton"));
  auto* about = WaitForPopup<Popups::AlertPopup>();
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->titleText->text, "About");
  const std::string& text = about->bodyText->text;
  // The line breaks on both sides make the version fill a whole line; a longer number that merely
  // begins with it would not match.
  EXPECT_NE(text.find("\nVersion " + std::string(Popups::kGameVersion) + "\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace map_test
