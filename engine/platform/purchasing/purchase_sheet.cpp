/*
 * Puts a purchase question on screen as a canvas built in code and passes the player's choice back
 * through the request's callback. The callback is held by a view component on the canvas, and each
 * button calls that view with its own fixed decision. Choosing destroys the canvas and then
 * answers; destroying the canvas from elsewhere answers Cancel, unless TakeDown has emptied the
 * callback first. The sheet object itself keeps only the world, a handle and the transaction id,
 * which it uses to find the canvas again.
 */
#include "engine/platform/purchasing/purchase_sheet.h"

#include <cctype>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

constexpr Color kInk{0.30f, 0.16f, 0.08f, 1.0f};

// Lives on the sheet's canvas and carries the answer, so the buttons below it can
// never outlive what they call.
class PurchaseSheetView final : public Component {
 public:
  PurchaseConfirmation::Answer answer;

  void Choose(PurchaseDecision decision) {
    // An empty answer means the question is settled, which makes a second click, or the OnDestroy
    // that follows a choice, do nothing.
    if (!answer) return;
    // The order matters: the member is emptied before Destroy, so OnDestroy cannot add a Cancel to
    // a Buy. The callback runs last from a local copy, so it does not depend on this component
    // still existing and finds the old sheet already dismissed if it leads to a new Ask.
    auto a = std::move(answer);
    answer = nullptr;
    Object().Destroy();
    a(decision);
  }

 protected:
  // Gone without a choice (the world is closing): the player bought nothing.
  void OnDestroy() override { Choose(PurchaseDecision::Cancel()); }
};

// "PaymentDeclined" → "Payment declined".
std::string Words(const char* name) {
  std::string out;
  for (const char* p = name; *p; ++p) {
    // The first letter is never split off. The cast is needed because isupper and tolower are
    // undefined for negative char values.
    if (p != name && std::isupper(static_cast<unsigned char>(*p))) {
      out += ' ';
      out += char(std::tolower(static_cast<unsigned char>(*p)));
    } else {
      out += *p;
    }
  }
  return out;
}

RectTransform* Place(SceneObject* parent, std::string name, Vec2 position, Vec2 size) {
  RectTransform* rt = CreateUiObject(std::move(name), parent);
  rt->anchoredPosition = position;
  rt->sizeDelta = size;
  return rt;
}

Text* AddText(SceneObject* parent, std::string name, std::string text, Vec2 position, Vec2 size, float fontSize,
              bool bold) {
  Text* t = Place(parent, std::move(name), position, size)->Object().AddComponent<Text>();
  t->text = std::move(text);
  t->fontSize = fontSize;
  t->bold = bold;
  t->color = kInk;
  t->wrap = true;
  return t;
}

void AddButton(SceneObject* parent, std::string name, const char* sprite, std::string label, Vec2 position, Vec2 size,
               float fontSize, PurchaseSheetView* view, PurchaseDecision decision) {
  SceneObject& o = Place(parent, std::move(name), position, size)->Object();
  o.AddComponent<Image>()->sprite = sprite;
  Button* button = o.AddComponent<Button>();
  // The decision is captured by value, so it does not depend on the caller's argument still
  // existing when the click comes.
  button->transition = Selectable::Transition::Scale;
  // The view is on the canvas above: it dies with this button, never before.
  button->onClick.Subscribe([view, decision] { view->Choose(decision); });
  RectTransform* labelRect = CreateUiObject("Label", &o);
  labelRect->Stretch();
  Text* t = labelRect->Object().AddComponent<Text>();
  t->text = std::move(label);
  t->fontSize = fontSize;
  t->bold = true;
  t->outlineWidth = 2.0f;
}

}  // namespace

PurchaseSheet::~PurchaseSheet() { TakeDown(); }

bool PurchaseSheet::IsShowing() const {
  // The stored world may be gone by now, so it is compared with the current one before being
  // dereferenced.
  return world_ && World::CurrentOrNull() == world_ && world_->Resolve(sheet_) != nullptr;
}

void PurchaseSheet::TakeDown() {
  if (IsShowing()) {
    SceneObject* o = world_->Resolve(sheet_);
    // Emptied before Destroy, or OnDestroy would report a Cancel to a caller that no longer wants
    // an answer.
    if (auto* view = o->GetComponent<PurchaseSheetView>()) view->answer = nullptr;
    o->Destroy();
  }
  world_ = nullptr;
  sheet_ = {};
  transactionId_.clear();
}

void PurchaseSheet::Withdraw(const std::string& transactionId) {
  // A withdrawal for any other transaction must leave the current sheet standing.
  if (transactionId == transactionId_) TakeDown();
}

void PurchaseSheet::Ask(const PurchaseRequest& request, Answer answer) {
  World* world = World::CurrentOrNull();
  if (!world) {
    LogError("Store: no world to show the purchase sheet in");
    // Answered at once, since with no sheet there is nothing that could answer later.
    answer(PurchaseDecision::Fail(PurchaseFailureReason::PurchasingUnavailable));
    return;
  }
  TakeDown();  // the store asks one question at a time; an old sheet is stale

  World::BuildScope scope(*world);
  Canvas* canvas = CreateCanvas("PurchaseSheet", kSortOrder);
  canvas->matchWidthOrHeight = 0.5f;
  SceneObject* root = &canvas->Object();
  root->DontDestroyOnLoad();
  auto* view = root->AddComponent<PurchaseSheetView>();
  view->answer = std::move(answer);

  RectTransform* shade = CreateUiObject("Shade", root);
  shade->Stretch();
  shade->Object().AddComponent<Image>()->color = Color{0.0f, 0.0f, 0.0f, 0.62f};  // catches every press under it

  SceneObject* panel = &Place(root, "Panel", {0.0f, 0.0f}, {920.0f, 1280.0f})->Object();
  panel->AddComponent<Image>()->sprite = "art/ui/panel.svg";

  const ProductMetadata& m = request.product.metadata;
  AddText(panel, "Title", "Confirm purchase", {0, 520}, {800, 90}, 60, true);
  // A product without a title is shown by its identifier, so the line is never blank for want of a
  // title.
  AddText(panel, "Product", m.localizedTitle.empty() ? request.product.definition.id : m.localizedTitle, {0, 410},
          {800, 90}, 52, false);
  AddText(panel, "Price", m.localizedPriceText, {0, 320}, {800, 90}, 64, true);
  AddText(panel, "Note", "Test store: no money is charged.", {0, 235}, {800, 60}, 30, false);

  AddButton(panel, "Buy", "art/ui/button_green.svg", "Buy", {-200, 90}, {360, 135}, 48, view, PurchaseDecision::Buy());
  AddButton(panel, "Cancel", "art/ui/button_red.svg", "Cancel", {200, 90}, {360, 135}, 48, view,
            PurchaseDecision::Cancel());

  AddText(panel, "FailHeading", "Or fail with:", {0, -45}, {800, 60}, 34, false);
  // Counts the buttons placed, apart from i, so the skipped reason leaves no gap in the two
  // columns. PaymentDeclined is reason 5 but slot 4: left column, third row, at x -210 and y -150
  // - 110 * 2 = -370.
  int slot = 0;
  for (int i = 0; i < kPurchaseFailureReasonCount; ++i) {
    const auto reason = static_cast<PurchaseFailureReason>(i);
    if (reason == PurchaseFailureReason::UserCancelled) continue;  // that is Cancel
    const Vec2 at{slot % 2 == 0 ? -210.0f : 210.0f, -150.0f - 110.0f * float(slot / 2)};
    AddButton(panel, std::string("Fail") + ToString(reason), "art/ui/button_blue.svg", Words(ToString(reason)), at,
              {400, 96}, 26, view, PurchaseDecision::Fail(reason));
    ++slot;
  }

  world_ = world;
  // A handle rather than a pointer, so IsShowing can tell when the canvas has been destroyed by a
  // choice or with its world.
  sheet_ = root->Handle();
  transactionId_ = request.transactionId;
}

}  // namespace engine
