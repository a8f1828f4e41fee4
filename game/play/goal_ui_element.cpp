/*
 * Turns the level's goals into a row of icons with countdowns, and later into ticks or crosses.
 * GoalList clears and refills the group under goalGroup from a registered template, fills each
 * item with its goal, then centres the row; score goals get no item but one of two fixed score
 * displays. During play each game state is passed to the items, which compare it with their own
 * last count. For the end popups, finished items are copied into another list with their result.
 * Items hold the goal by shared pointer, so an item and its copy refer to the same goal object.
 */
#include "game/play/goal_ui_element.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "engine/anim/animator.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "game/play/play_ui.h"

namespace Tessel::Game::UI {

using namespace Common;

namespace {

// Looks up with find because the map is const and lists only the kinds it has an entry for; a
// missing kind counts as 0.
template <class E>
int Count(const std::map<E, int>& counts, E kind) {
  auto it = counts.find(kind);
  return it != counts.end() ? it->second : 0;
}

// What the state has collected of the goal's kind; 0 for kinds it does not count.
int CollectedFor(const Goal& goal, const GameState& state) {
  if (const auto* g = dynamic_cast<const CollectCandyGoal*>(&goal)) return Count(state.collectedCandies, g->candyType);
  if (const auto* g = dynamic_cast<const CollectElementGoal*>(&goal)) {
    return Count(state.collectedElements, g->elementType);
  }
  if (const auto* g = dynamic_cast<const CollectSpecialBlockGoal*>(&goal)) {
    return Count(state.collectedSpecialBlocks, g->specialBlockType);
  }
  if (const auto* g = dynamic_cast<const CollectCollectableGoal*>(&goal)) {
    return Count(state.collectedCollectables, g->collectableType);
  }
  return 0;
}

// A goal without an amount gives 0. For the chocolate goal that number is never shown, as Fill
// writes "All" instead.
int AmountOf(const Goal& goal) {
  if (const auto* g = dynamic_cast<const CollectCandyGoal*>(&goal)) return g->amount;
  if (const auto* g = dynamic_cast<const CollectElementGoal*>(&goal)) return g->amount;
  if (const auto* g = dynamic_cast<const CollectSpecialBlockGoal*>(&goal)) return g->amount;
  if (const auto* g = dynamic_cast<const CollectCollectableGoal*>(&goal)) return g->amount;
  return 0;
}

void Trigger(const engine::Component* on, std::string_view trigger) {
  if (on == nullptr) return;
  if (auto* animator = on->GetComponent<engine::Animator>()) animator->SetTrigger(trigger);
}

void SetShown(const engine::Component* c, bool shown) {
  if (c != nullptr) c->Object().SetActive(shown);
}

}  // namespace

// Ticks and crosses start hidden, since the template builds both of them shown.
void GoalUiElement::Awake() {
  // An item marked before it woke (built inside a scene) keeps its marks.
  if (marked_) return;
  SetShown(tickImage.Get(), false);
  SetShown(crossImage.Get(), false);
}

std::string GoalUiElement::IconResource(const Goal& goal) {
  if (const auto* g = dynamic_cast<const CollectCandyGoal*>(&goal)) return "Game/" + EnumName(g->candyType) + "Candy";
  if (const auto* g = dynamic_cast<const CollectElementGoal*>(&goal)) return "Game/" + EnumName(g->elementType);
  if (const auto* g = dynamic_cast<const CollectSpecialBlockGoal*>(&goal)) {
    return "Game/" + EnumName(g->specialBlockType);
  }
  if (const auto* g = dynamic_cast<const CollectCollectableGoal*>(&goal)) return "Game/" + EnumName(g->collectableType);
  if (dynamic_cast<const DestroyAllChocolateGoal*>(&goal) != nullptr) return "Game/Chocolate";
  return "";
}

std::string GoalUiElement::IconArt(std::string_view resource) {
  // Built once, on the first call. The transparent std::less<> lets find take the string_view
  // without making a string. A colour whose name is Red would map "Game/RedCandy" to
  // "art/tiles/candy_red.svg". The loop relies on the colour values running from 0 without gaps.
  static const std::map<std::string, std::string, std::less<>> kArt = [] {
    std::map<std::string, std::string, std::less<>> art;
    for (int c = 0; c < kEnumCount<CandyColor>; ++c) {
      std::string name = EnumName(static_cast<CandyColor>(c));
      std::string file = name;
      // The unsigned char parameter matters: tolower is undefined for negative char values.
      std::transform(file.begin(), file.end(), file.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
      art["Game/" + name + "Candy"] = "art/tiles/candy_" + file + ".svg";
    }
    art["Game/Honey"] = "art/tiles/honey.svg";
    art["Game/Ice"] = "art/tiles/ice.svg";
    art["Game/Syrup1"] = "art/tiles/syrup1.svg";
    art["Game/Syrup2"] = "art/tiles/syrup2.svg";
    art["Game/Marshmallow"] = "art/tiles/marshmallow.svg";
    art["Game/Chocolate"] = "art/tiles/chocolate.svg";
    art["Game/Unbreakable"] = "art/tiles/unbreakable.svg";
    art["Game/Cherry"] = "art/tiles/cherry.svg";
    art["Game/Watermelon"] = "art/tiles/watermelon.svg";
    return art;
  }();
  auto it = kArt.find(resource);
  return it != kArt.end() ? it->second : std::string();
}

// Expects a freshly made item: currentAmount, isCompleted and the marks are left as they are. A
// null goal is stored and leaves the visuals untouched; UpdateGoal then ignores the item.
void GoalUiElement::Fill(std::shared_ptr<Goal> goal) {
  currentGoal = std::move(goal);
  if (!currentGoal) return;
  if (engine::Image* icon = image.Get()) icon->sprite = IconArt(IconResource(*currentGoal));
  targetAmount = AmountOf(*currentGoal);
  if (engine::Text* text = amountText.Get()) {
    text->text = dynamic_cast<const DestroyAllChocolateGoal*>(currentGoal.get()) != nullptr
                     ? "All"
                     : std::to_string(targetAmount);
  }
}

void GoalUiElement::ShowTick() {
  marked_ = true;
  SetShown(tickImage.Get(), true);
  SetShown(crossImage.Get(), false);
  // The tick takes the place of the amount.
  SetShown(amountText.Get(), false);
}

void GoalUiElement::UpdateGoal(const GameState& state) {
  if (!currentGoal) return;
  if (auto* chocolate = dynamic_cast<DestroyAllChocolateGoal*>(currentGoal.get())) {
    // This goal has no count, only done or not. The completed flag on the goal itself makes the
    // tick and the sound happen once, however often the state reports it.
    if (state.destroyedAllChocolates && !chocolate->completed) {
      chocolate->completed = true;
      isCompleted = true;
      ShowTick();
      PlayUi::PlaySound("ReachedGoal");
    }
    return;
  }
  const int count = CollectedFor(*currentGoal, state);
  // Most updates don't concern this goal, and leaving early keeps the text from pulsing on every
  // one. With a target of 10, a count going from 5 to 7 shows "3"; a count of 12 is clamped to 10,
  // so the remainder never goes below 0. As 12 still differs from the stored 10, later updates
  // pass this test again, which is why the sound below checks isCompleted.
  if (count == currentAmount) return;
  currentAmount = count;
  if (count >= targetAmount) {
    currentAmount = targetAmount;
    // The sound belongs to the move that met the goal, not to every later one.
    if (!isCompleted) PlayUi::PlaySound("ReachedGoal");
    isCompleted = true;
    ShowTick();
  }
  engine::Text* text = amountText.Get();
  if (text == nullptr) return;
  text->text = std::to_string(targetAmount - currentAmount);
  // ShowTick has just hidden the amount if the goal was met, so only an amount still on screen
  // pulses.
  if (text->Object().ActiveInHierarchy()) Trigger(text, "GoalAchieved");
}

// Sets the final verdict, unlike ShowTick, which only marks success. Setting marked_ keeps a later
// Awake from hiding the tick or cross again.
void GoalUiElement::SetCompletedTick(bool completed) {
  isCompleted = completed;
  marked_ = true;
  SetShown(amountText.Get(), false);
  if (completed) {
    SetShown(tickImage.Get(), true);
    SetShown(crossImage.Get(), false);
    Trigger(image.Get(), "GoalAchieved");
    Trigger(tickImage.Get(), "GoalAchieved");
  } else {
    SetShown(tickImage.Get(), false);
    SetShown(crossImage.Get(), true);
  }
}

// --- goal lists ------------------------------------------------------------------------

using Tessel::Core::UiBuild::SetActive;

std::vector<GoalUiElement*> GoalList::Items() const {
  std::vector<GoalUiElement*> items;
  engine::SceneObject* group = goalGroup.Get();
  if (group == nullptr) return items;
  for (engine::SceneObject* child : group->Children()) {
    // Items that SetGoals has just destroyed may still be listed as children; counting them would
    // push the new row off centre.
    if (child->IsDestroying()) continue;
    if (auto* item = child->GetComponent<GoalUiElement>()) items.push_back(item);
  }
  return items;
}

void GoalList::UpdateItems(engine::ObjectHandle goalGroup, const Common::GameState& state) {
  engine::SceneObject* group = goalGroup.Get();
  if (group == nullptr) return;
  // By index: an update only ticks or counts, it adds no item.
  const std::vector<engine::SceneObject*>& children = group->Children();
  for (std::size_t i = 0; i < children.size(); ++i) {
    engine::SceneObject* child = children[i];
    if (child->IsDestroying()) continue;
    if (auto* item = child->GetComponent<GoalUiElement>()) item->UpdateGoal(state);
  }
}

void GoalList::Arrange() const {
  const std::vector<GoalUiElement*> items = Items();
  const float n = float(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (auto* rt = items[i]->GetComponent<engine::RectTransform>()) {
      // Centres the row on x = 0 and keeps each y. With a spacing of 170, three items land at
      // -170, 0 and 170, and two at -85 and 85.
      rt->anchoredPosition = {(float(i) - (n - 1.0f) * 0.5f) * itemSpacing, rt->anchoredPosition.y};
    }
  }
}

void GoalList::SetGoals(const std::vector<std::shared_ptr<Goal>>& goals, bool scaleImages) const {
  engine::SceneObject* group = goalGroup.Get();
  if (group != nullptr) {
    // Iterates over a copy of the child list, so destroying items can't disturb the loop. Children
    // that aren't goal items stay.
    for (engine::SceneObject* child : std::vector<engine::SceneObject*>(group->Children())) {
      if (child->GetComponent<GoalUiElement>() != nullptr) child->Destroy();
    }
  }

  std::shared_ptr<ReachScoreGoal> scoreGoal;
  // Only the first score goal is displayed; further ones are skipped here and again when the items
  // are made.
  for (const auto& goal : goals) {
    if (auto score = std::dynamic_pointer_cast<ReachScoreGoal>(goal)) {
      scoreGoal = std::move(score);
      break;
    }
  }
  // A score goal on its own gets the large display in the place of the row; next to other goals it
  // gets the small one. Each branch sets both objects, so nothing stays visible from an earlier
  // level.
  if (scoreGoal && goals.size() == 1) {
    SetActive(scoreGoalItem, false);
    SetActive(scoreGoalOnlyItem, true);
    if (engine::Text* t = scoreGoalOnlyItemText.Get()) t->text = std::to_string(scoreGoal->score);
  } else if (scoreGoal) {
    SetActive(scoreGoalOnlyItem, false);
    SetActive(scoreGoalItem, true);
    if (engine::Text* t = scoreGoalItemText.Get()) t->text = std::to_string(scoreGoal->score);
  } else {
    SetActive(scoreGoalItem, false);
    SetActive(scoreGoalOnlyItem, false);
  }

  // Without a group the score displays above have still been updated.
  if (group == nullptr) return;
  std::vector<GoalUiElement*> made;
  for (const auto& goal : goals) {
    if (!goal || dynamic_cast<const ReachScoreGoal*>(goal.get()) != nullptr) continue;
    engine::SceneObject* o = engine::Templates::Instantiate(goalItemTemplate, group);
    GoalUiElement* item = o != nullptr ? o->GetComponent<GoalUiElement>() : nullptr;
    if (item == nullptr) continue;
    item->Fill(goal);
    made.push_back(item);
  }
  // Counts the items made, not the goals: a score goal with two others gives two items and keeps
  // full size. Scaling leaves the spacing alone, so it only widens the gaps.
  if (scaleImages && made.size() >= 3) {
    for (GoalUiElement* item : made) item->Object().SetLocalScale({0.8f, 0.8f});
  }
  Arrange();
}

// Adds to whatever the group already holds and clears nothing, so a second call would double the
// row. The sources must be live, non-null items, as Items() returns them. Unmet goals get a cross.
void GoalList::CopyCompleted(const std::vector<GoalUiElement*>& items) const {
  engine::SceneObject* group = goalGroup.Get();
  if (group == nullptr) return;
  for (const GoalUiElement* source : items) {
    engine::SceneObject* o = engine::Templates::Instantiate(goalItemTemplate, group);
    GoalUiElement* copy = o != nullptr ? o->GetComponent<GoalUiElement>() : nullptr;
    if (copy == nullptr) continue;
    copy->Fill(source->currentGoal);
    copy->SetCompletedTick(source->isCompleted);
  }
  Arrange();
}

// --- template --------------------------------------------------------------------------

namespace {

// The animators' trigger name must match the one UpdateGoal and SetCompletedTick fire. The icon
// stays empty until Fill picks its art. Tick and cross sit where the amount is, since they replace
// it.
engine::SceneObject* BuildGoalItem(engine::SceneObject* parent) {
  using namespace PlayUi;
  engine::RectTransform* rt = Place(parent, "GoalUiElement", {0.0f, 0.0f}, {140.0f, 140.0f});
  engine::SceneObject* root = &rt->Object();
  auto* item = root->AddComponent<GoalUiElement>();
  engine::Image* icon = AddImage(root, "Icon", "", {0.0f, 14.0f}, {104.0f, 104.0f});
  icon->preserveAspect = true;
  AddPulseAnimator(icon->Object(), "GoalAchieved", 1.25f, 0.3f);
  engine::Text* amount = AddPlateLabel(root, "Amount", "0", {0.0f, -46.0f}, {140.0f, 60.0f}, 46.0f, kPurpleEdge);
  AddPulseAnimator(amount->Object(), "GoalAchieved", 1.3f, 0.25f);
  engine::Image* tick = AddImage(root, "Tick", "art/ui/tick.svg", {0.0f, -44.0f}, {64.0f, 64.0f});
  AddPulseAnimator(tick->Object(), "GoalAchieved", 1.3f, 0.3f);
  engine::Image* cross = AddImage(root, "Cross", "art/ui/cross.svg", {0.0f, -44.0f}, {60.0f, 60.0f});
  item->image = icon;
  item->amountText = amount;
  item->tickImage = tick;
  item->crossImage = cross;
  return root;
}

}  // namespace

// The group and the large score display share one position because SetGoals never fills both. The
// small score row has its own height, as it appears together with the items.
void BuildGoalList(engine::SceneObject* panel, GoalList& list, const GoalListLayout& layout) {
  using namespace PlayUi;
  list.goalGroup = Place(panel, "GoalGroup", {0.0f, layout.y}, {700.0f, 180.0f})->Object().Handle();
  // Items are 140 wide, so this leaves gaps of 30. Four take 3 * 170 + 140 = 650 of the group's
  // 700.
  list.itemSpacing = 170.0f;

  engine::RectTransform* only = Place(panel, "ScoreGoalOnlyItem", {0.0f, layout.y}, {700.0f, 180.0f});
  AddImage(&only->Object(), "Star", "art/ui/star_on.svg", {-190.0f, 0.0f}, {layout.onlyStarSize, layout.onlyStarSize});
  AddPlateLabel(&only->Object(), "Reach", "Reach", {90.0f, 40.0f}, {360.0f, 70.0f}, 48.0f, kPurpleEdge);
  list.scoreGoalOnlyItemText =
      AddPlateLabel(&only->Object(), "Score", "0", {90.0f, -30.0f}, {360.0f, 90.0f}, 72.0f, kPurpleEdge);
  list.scoreGoalOnlyItem = only->Object().Handle();

  engine::RectTransform* score = Place(panel, "ScoreGoalItem", {0.0f, layout.scoreY}, {700.0f, 80.0f});
  AddImage(&score->Object(), "Star", "art/ui/star_small.svg", {-150.0f, 0.0f},
           {layout.scoreStarSize, layout.scoreStarSize});
  list.scoreGoalItemText = AddLabel(&score->Object(), "Score", "0", {40.0f, 0.0f}, {300.0f, layout.scoreTextHeight},
                                    layout.scoreFontSize, kInk);
  list.scoreGoalItem = score->Object().Handle();
}

// Must run before the first SetGoals or CopyCompleted, which create their items by this template
// name.
void RegisterGoalUiElementTemplate() {
  engine::Templates::Register(std::string(GoalUiElement::kTemplate),
                              [](engine::World&, engine::SceneObject* parent) { return BuildGoalItem(parent); });
}

}  // namespace Tessel::Game::UI
