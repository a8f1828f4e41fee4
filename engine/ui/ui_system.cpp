#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/input/pointer.h"
#include "engine/render/painter.h"
#include "engine/render/render_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_internal.h"

namespace engine {

using ui_detail::Affine;
using ui_detail::CanvasList;
using ui_detail::Item;

namespace {

std::vector<std::unique_ptr<UiSystem>>& Registry() {
  static std::vector<std::unique_ptr<UiSystem>> r;
  return r;
}

// How many objects ahead the checks that the layout stands ask for the
// objects' memory: after the frame is shown the objects are rarely in the
// cache, and each waits for its own otherwise.
constexpr std::size_t kLookAhead = 12;

Rect ScreenRect() {
  const Vec2 size = Canvas::ScreenSize();
  return {0.0f, 0.0f, size.x, size.y};
}

// A handler component that can still take events, or nullptr.
template <typename T>
T* As(const Ref<Component>& ref) {
  Component* c = ref.Get();
  if (!c || !c->IsActiveAndEnabled()) return nullptr;
  return ComponentCast<T>(c);
}

// The first live component taking T on `o` or above it, up to its canvas.
template <typename T>
Ref<Component> FindHandler(SceneObject* o) {
  for (; o; o = o->Parent()) {
    for (const auto& c : o->Components()) {
      if (c->IsActiveAndEnabled() && ComponentCast<T>(c.get())) return Ref<Component>(c.get());
    }
    if (o->GetComponent<Canvas>()) break;
  }
  return {};
}

// Whether a graphic may show: its bounds, with a margin for what a graphic draws
// past its rectangle (outlines, shadows), meet the visible area. What lies out
// of view (a panel waiting off screen, a popup's far side) is not drawn, so its
// art is not rasterised before it is needed.
bool MayShow(const Rect& b, const Rect& visible) {
  if (!(visible.width > 0.0f && visible.height > 0.0f)) return false;
  const float margin = 16.0f + 0.25f * std::max(b.width, b.height);
  return b.x - margin < visible.x + visible.width && visible.x < b.x + b.width + margin &&
         b.y - margin < visible.y + visible.height && visible.y < b.y + b.height + margin;
}

// Flattens a tree into a CanvasList: appended after what the list holds, or,
// rewriting, over the places a subtree took in the last layout (the tree must
// be the one laid out then; anything else sets `ok` false).
struct Walker {
  CanvasList& out;
  RectTransform::Attached scratch;  // for objects without a RectTransform
  float canvasScale = 1.0f;         // the root canvas's
  Rect screen{};                    // screen pixels, y down
  bool rewrite = false;
  bool ok = true;
  std::size_t item = 0, clip = 0, watch = 0;  // rewrite cursors

  // The object's live UI components: cached on its RectTransform, else looked up.
  const RectTransform::Attached& AttachedOf(SceneObject& o, RectTransform* rt) {
    if (rt) return rt->AttachedComponents();
    scratch.graphics.clear();
    scratch.group = nullptr;
    scratch.mask = nullptr;
    scratch.canvas = nullptr;
    for (const auto& c : o.Components()) {
      Component* p = c.get();
      if (!p->IsActiveAndEnabled()) continue;
      if (auto* g = ComponentCast<Graphic>(p)) scratch.graphics.push_back(g);
      if (auto* g = ComponentCast<CanvasGroup>(p); g && !scratch.group) scratch.group = g;
      if (auto* m = ComponentCast<RectMask>(p); m && !scratch.mask) scratch.mask = m;
      if (auto* k = ComponentCast<Canvas>(p); k && !scratch.canvas) scratch.canvas = k;
    }
    return scratch;
  }

  [[nodiscard]] std::size_t ItemAt() const { return rewrite ? item : out.items.size(); }
  [[nodiscard]] std::size_t ClipAt() const { return rewrite ? clip : out.clips.size(); }
  [[nodiscard]] std::size_t WatchAt() const { return rewrite ? watch : out.watched->size(); }

  void PutItem(const Item& it) {
    if (!rewrite) {
      out.items.push_back(it);
    } else if (item < out.items.size() && out.items[item].graphic == it.graphic) {
      out.items[item++] = it;
    } else {
      ok = false;
    }
  }
  int PutClip(const Rect& r) {
    if (!rewrite) {
      out.clips.push_back(r);
      return int(out.clips.size()) - 1;
    }
    if (clip >= out.clips.size()) {
      ok = false;
      return -1;
    }
    out.clips[clip] = r;
    return int(clip++);
  }
  // The object's Watched (its place is at the same index), or nullptr for a
  // one-off collection.
  ui_detail::Watched* PutWatched(const SceneObject& o) {
    ui_detail::Watches* ws = out.watched;
    if (ws == nullptr) return nullptr;
    if (!rewrite) return &ws->Add();
    if (watch >= ws->size() || ws->objects[watch].object != &o) {
      ok = false;
      return nullptr;
    }
    return &ws->objects[watch++];
  }

  // `parent`: the walk's inputs for this object (null for where a walk starts).
  struct Parent {
    const Affine& world;
    const Rect& rect;
    float alpha;
    bool blocks, interactable;
    int clip;
  };

  void Walk(SceneObject& o, RectTransform* rt, const Affine& world, const Rect& rect, float alpha, bool blocks,
            bool interactable, int clip, const Parent* parent) {
    if (!ok) return;
    const RectTransform::Attached& a = AttachedOf(o, rt);
    o.MarkInUi();
    std::size_t self = 0;
    if (out.watched != nullptr) self = WatchAt();
    if (ui_detail::Watched* w = PutWatched(o)) {
      w->Take(o, rt, a.group);
      ui_detail::WatchedPlace& place = out.watched->places[self];
      place.inSubtree = parent != nullptr;
      place.list = out.index;
      place.itemBegin = ItemAt();
      place.clipBegin = ClipAt();
      place.canvasScale = canvasScale;
      if (parent != nullptr) {
        place.parentWorld = parent->world;
        place.parentRect = parent->rect;
        place.parentAlpha = parent->alpha;
        place.parentBlocks = parent->blocks;
        place.parentInteractable = parent->interactable;
        place.parentClip = parent->clip;
      }
    } else if (!ok) {
      return;
    }
    if (const CanvasGroup* g = a.group) {
      if (g->ignoreParentGroups) {
        alpha = g->alpha;
        blocks = g->blocksRaycasts;
        interactable = g->interactable;
      } else {
        alpha *= g->alpha;
        blocks = blocks && g->blocksRaycasts;
        interactable = interactable && g->interactable;
      }
    }
    if (!a.graphics.empty()) {
      Item item{nullptr, {}, clip, blocks, interactable};
      item.state.world = world;
      item.state.rect = rect;
      item.state.alpha = alpha;
      item.state.screenHeight = out.screenHeight;
      item.state.canvasScale = rt != nullptr ? canvasScale : 1.0f;
      item.state.Finish();
      item.bounds = ui_detail::ScreenBounds(world, rect, out.screenHeight);
      item.shown =
          MayShow(item.bounds, clip >= 0 ? ui_detail::Intersect(out.clips[std::size_t(clip)], screen) : screen);
      for (Graphic* gr : a.graphics) {
        item.graphic = gr;
        PutItem(item);
      }
    }
    if (a.mask) {
      Rect r = ui_detail::ScreenBounds(world, rect, out.screenHeight);
      if (clip >= 0) r = ui_detail::Intersect(r, out.clips[std::size_t(clip)]);
      clip = PutClip(r);
    }
    const Parent here{world, rect, alpha, blocks, interactable, clip};
    for (SceneObject* child : o.Children()) {
      if (!ok) return;
      if (!child->ActiveInHierarchy()) continue;
      RectTransform* crt = child->GetComponent<RectTransform>();
      // A nested canvas that sorts by itself is drawn in its own turn.
      const Canvas* own = crt ? crt->AttachedComponents().canvas : child->GetComponent<Canvas>();
      if (own != nullptr && own->overrideSorting) continue;
      Rect childRect{};
      if (crt) childRect = crt->LayoutIn(rect);
      const Affine m = world * Affine::Trs(child->LocalPosition(), child->LocalRotation(), child->LocalScale());
      Walk(*child, crt, m, childRect, alpha, blocks, interactable, clip, &here);
    }
    if (out.watched != nullptr && ok) {
      ui_detail::WatchedPlace& place = out.watched->places[self];
      place.itemEnd = ItemAt();
      place.clipEnd = ClipAt();
      place.end = WatchAt();
    }
  }
};

}  // namespace

UiSystem::UiSystem(World& world)
    : world_(&world), scratch_(std::make_unique<CanvasList>()), watched_(std::make_unique<ui_detail::Watches>()) {}

UiSystem::~UiSystem() {
  // Only a render system that is still the current one is known to be alive;
  // a pass left elsewhere finds no system for its world and draws nothing.
  if (render_ && RenderSystem::Current() == render_) render_->RemoveOverlay(overlayId_);
}

UiSystem* UiSystem::For(const World& world) { return FindByPointer(&world); }

UiSystem* UiSystem::FindByPointer(const World* world) {
  for (auto& s : Registry()) {
    if (s->world_ == world) return s.get();
  }
  return nullptr;
}

void UiSystem::AttachToRenderer() {
  RenderSystem* current = RenderSystem::Current();
  if (current == render_ || !current) return;
  render_ = current;
  const World* world = world_;
  overlayId_ = current->AddOverlay(kOverlayOrder, [world](Painter& p) {
    if (UiSystem* s = FindByPointer(world)) s->Draw(p);
  });
}

UiSystem& UiSystem::Ensure(World& world) {
  if (UiSystem* s = For(world)) return *s;
  Registry().push_back(std::unique_ptr<UiSystem>(new UiSystem(world)));
  UiSystem& s = *Registry().back();
  world.AddSystem(&s);
  s.AttachToRenderer();
  return s;
}

void UiSystem::Register(Canvas* c) {
  if (std::find(canvases_.begin(), canvases_.end(), c) != canvases_.end()) return;
  c->order_ = nextOrder_++;
  canvases_.push_back(c);
}

void UiSystem::Unregister(Canvas* c) {
  std::erase(canvases_, c);
  for (auto& l : lists_) {
    if (l->canvas == c) l->items.clear();
  }
  ReleaseIfEmpty();
}

void UiSystem::ReleaseIfEmpty() {
  if (!canvases_.empty()) return;
  if (busy_ > 0) {
    releasePending_ = true;
    return;
  }
  world_->RemoveSystem(this);
  auto& reg = Registry();
  auto it = std::find_if(reg.begin(), reg.end(), [this](const auto& p) { return p.get() == this; });
  if (it == reg.end()) return;
  std::unique_ptr<UiSystem> self = std::move(*it);
  reg.erase(it);
  // `self` deletes this system on return; nothing may follow.
}

void UiSystem::SortCanvases() {
  // Ties go by tree: a root canvas's registration, then nesting depth, so a
  // nested canvas at its root's order draws after its root whenever either was
  // enabled. Trees change rarely; this walk is a few parents per canvas.
  for (Canvas* c : canvases_) {
    c->treeOrder_ = c->order_;
    c->depth_ = 0;
    for (const SceneObject* o = c->Object().Parent(); o; o = o->Parent()) {
      if (const Canvas* above = o->GetComponent<Canvas>()) {
        c->treeOrder_ = above->order_;
        ++c->depth_;
      }
    }
  }
  // sortOrder is a plain field and may change any frame; order_ is unique, so a
  // plain sort (which, unlike stable_sort, allocates nothing) gives one order.
  std::sort(canvases_.begin(), canvases_.end(), [](const Canvas* a, const Canvas* b) {
    if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
    if (a->treeOrder_ != b->treeOrder_) return a->treeOrder_ < b->treeOrder_;
    if (a->depth_ != b->depth_) return a->depth_ < b->depth_;
    return a->order_ < b->order_;
  });
}

void UiSystem::CollectNested(Canvas& canvas, CanvasList& out) {
  // Down from the root canvas, laid out and faded as the parent tree would.
  std::vector<SceneObject*>& chain = chainScratch_;
  chain.clear();
  Canvas* root = nullptr;
  for (SceneObject* o = &canvas.Object(); o; o = o->Parent()) {
    chain.push_back(o);
    if (Canvas* c = o->GetComponent<Canvas>(); c && o != &canvas.Object()) {
      root = c;
      if (c->IsRoot()) break;
    }
  }
  if (root == nullptr) return;
  const Vec2 size = root->Size();
  Rect rect{-0.5f * size.x, -0.5f * size.y, size.x, size.y};
  Affine world = ui_detail::CanvasMatrix(*root);
  float alpha = 1.0f;
  bool blocks = true;
  bool interactable = true;
  for (std::size_t i = chain.size(); i-- > 0;) {
    SceneObject* o = chain[i];
    RectTransform* rt = o->GetComponent<RectTransform>();
    if (i > 0) {
      o->MarkInUi();
      if (out.watched != nullptr) {
        const CanvasGroup* g = rt ? rt->AttachedComponents().group : o->GetComponent<CanvasGroup>();
        out.watched->Add().Take(*o, rt, g);
      }
    }
    if (i + 1 < chain.size()) {
      if (rt) rect = rt->LayoutIn(rect);
      world = world * Affine::Trs(o->LocalPosition(), o->LocalRotation(), o->LocalScale());
    }
    if (i == 0) break;
    const CanvasGroup* g = rt ? rt->AttachedComponents().group : o->GetComponent<CanvasGroup>();
    if (g == nullptr || !g->IsActiveAndEnabled()) continue;
    alpha = g->ignoreParentGroups ? g->alpha : alpha * g->alpha;
    blocks = g->ignoreParentGroups ? g->blocksRaycasts : blocks && g->blocksRaycasts;
    interactable = g->ignoreParentGroups ? g->interactable : interactable && g->interactable;
  }
  Walker w{out, {}, root->ScaleFactor(), ScreenRect()};
  w.Walk(canvas.Object(), canvas.GetRectTransform(), world, rect, alpha, blocks, interactable, -1, nullptr);
}

void UiSystem::Collect(Canvas& canvas, CanvasList& out) {
  out.canvas = &canvas;
  out.items.clear();
  out.clips.clear();
  const Vec2 screen = Canvas::ScreenSize();
  out.screenHeight = screen.y;
  // A nested canvas that draws in place is collected with its parent's tree.
  if (!canvas.IsRoot()) {
    if (canvas.overrideSorting) CollectNested(canvas, out);
    return;
  }
  SceneObject& root = canvas.Object();
  const float s = canvas.ScaleFactor();
  if (root.LocalPosition() != screen * 0.5f) root.SetLocalPosition(screen * 0.5f);
  if (root.LocalScale() != Vec2{s, s}) root.SetLocalScale(s);
  const Vec2 size = screen / s;
  const Rect rect{-0.5f * size.x, -0.5f * size.y, size.x, size.y};
  Walker w{out, {}, s, ScreenRect()};
  w.Walk(root, root.GetComponent<RectTransform>(), ui_detail::CanvasMatrix(canvas), rect, 1.0f, true, true, -1,
         nullptr);
}

void UiSystem::Layout() {
  ++layouts_;
  ++wholeLayouts_;
  SortCanvases();
  watched_->clear();
  canvasesSeen_.clear();
  for (const Canvas* c : canvases_) {
    canvasesSeen_.push_back(
        {c, c->sortOrder, c->overrideSorting, c->ScaleFactor(), c->referenceResolution, c->matchWidthOrHeight});
  }
  while (lists_.size() < canvases_.size()) lists_.push_back(std::make_unique<CanvasList>());
  for (std::size_t i = 0; i < lists_.size(); ++i) {
    if (i < canvases_.size()) {
      lists_[i]->watched = watched_.get();
      lists_[i]->index = i;
      Collect(*canvases_[i], *lists_[i]);
      lists_[i]->watched = nullptr;
    } else {
      lists_[i]->canvas = nullptr;
      lists_[i]->items.clear();
    }
  }
}

void ui_detail::Watched::Take(SceneObject& o, RectTransform* rt, const CanvasGroup* g) {
  object = &o;
  rect = rt;
  group = g;
  if (rt != nullptr) {
    anchorMin = rt->anchorMin;
    anchorMax = rt->anchorMax;
    pivot = rt->pivot;
    anchoredPosition = rt->anchoredPosition;
    sizeDelta = rt->sizeDelta;
  }
  position = o.LocalPosition();
  scale = o.LocalScale();
  rotation = o.LocalRotation();
  if (g != nullptr) {
    alpha = g->alpha;
    interactable = g->interactable;
    blocksRaycasts = g->blocksRaycasts;
    ignoreParentGroups = g->ignoreParentGroups;
  }
}

void ui_detail::Watched::Prefetch() const {
  // The transform is the last thing a scene object holds; a hint only.
  const char* end = reinterpret_cast<const char*>(object) + sizeof(SceneObject);
  __builtin_prefetch(end - 33);
  __builtin_prefetch(end - 1);
  if (rect != nullptr) {
    __builtin_prefetch(&rect->anchorMin);
    __builtin_prefetch(&rect->sizeDelta + 1);
  }
  if (group != nullptr) __builtin_prefetch(&group->alpha);
}

bool ui_detail::Watched::Same() const {
  if (object->LocalPosition() != position || object->LocalScale() != scale || object->LocalRotation() != rotation) {
    return false;
  }
  if (rect != nullptr && (rect->anchoredPosition != anchoredPosition || rect->sizeDelta != sizeDelta ||
                          rect->anchorMin != anchorMin || rect->anchorMax != anchorMax || rect->pivot != pivot)) {
    return false;
  }
  return group == nullptr ||
         (group->alpha == alpha && group->interactable == interactable && group->blocksRaycasts == blocksRaycasts &&
          group->ignoreParentGroups == ignoreParentGroups);
}

bool UiSystem::CanvasesStand() const {
  if (canvasesSeen_.size() != canvases_.size()) return false;
  for (std::size_t i = 0; i < canvases_.size(); ++i) {
    const Canvas* c = canvases_[i];
    const ui_detail::CanvasSeen& seen = canvasesSeen_[i];
    if (seen.canvas != c || seen.sortOrder != c->sortOrder || seen.overrideSorting != c->overrideSorting ||
        seen.referenceResolution != c->referenceResolution || seen.match != c->matchWidthOrHeight) {
      return false;
    }
  }
  return true;
}

bool UiSystem::LayoutStands() const {
  if (!TreeUnchangedSinceLayout() || !CanvasesStand()) return false;
  // Pointers are good: nothing in the interface was destroyed since (the tree stands).
  const std::vector<ui_detail::Watched>& objects = watched_->objects;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (i + kLookAhead < objects.size()) objects[i + kLookAhead].Prefetch();
    if (!objects[i].Same()) return false;
  }
  return true;
}

bool UiSystem::RelayoutChanged() {
  if (!TreeUnchangedSinceLayout() || !CanvasesStand()) return false;
  bool counted = false;
  const std::vector<ui_detail::Watched>& objects = watched_->objects;
  for (std::size_t i = 0; i < objects.size();) {
    if (i + kLookAhead < objects.size()) objects[i + kLookAhead].Prefetch();
    if (objects[i].Same()) {
      ++i;
      continue;
    }
    // Pointers are good: the tree stands. The walk below takes new values into
    // the entries, so it works from a copy of the place.
    const ui_detail::WatchedPlace before = watched_->places[i];
    if (!before.inSubtree || before.list >= lists_.size() || before.end <= i) return false;
    if (!counted) {
      counted = true;
      ++layouts_;
    }
    CanvasList& list = *lists_[before.list];
    list.watched = watched_.get();
    Walker walker{list, {}, before.canvasScale, ScreenRect()};
    walker.rewrite = true;
    walker.item = before.itemBegin;
    walker.clip = before.clipBegin;
    walker.watch = i;
    SceneObject& o = *objects[i].object;
    RectTransform* rt = objects[i].rect;
    const Rect rect = rt != nullptr ? rt->LayoutIn(before.parentRect) : Rect{};
    const Affine world = before.parentWorld * Affine::Trs(o.LocalPosition(), o.LocalRotation(), o.LocalScale());
    const Walker::Parent parent{before.parentWorld,  before.parentRect,         before.parentAlpha,
                                before.parentBlocks, before.parentInteractable, before.parentClip};
    walker.Walk(o, rt, world, rect, parent.alpha, parent.blocks, parent.interactable, parent.clip, &parent);
    list.watched = nullptr;
    if (!walker.ok || walker.watch != before.end || walker.item != before.itemEnd || walker.clip != before.clipEnd) {
      return false;
    }
    i = before.end;
  }
  if (counted) laidOutFrame_ = world_->FrameCount();
  return true;
}

void UiSystem::Refresh() {
  // Only what changed is laid out again; with nothing changed, nothing is.
  if (listsKept_ && RelayoutChanged()) return;
  LayoutNow();
}

UiSystem::Hit UiSystem::RaycastHit(Vec2 screen) {
  for (std::size_t li = std::min(lists_.size(), canvases_.size()); li-- > 0;) {
    const CanvasList& list = *lists_[li];
    const Vec2 world{screen.x, list.screenHeight - screen.y};
    for (std::size_t i = list.items.size(); i-- > 0;) {
      const Item& it = list.items[i];
      if (!it.blocksRaycasts) continue;
      // Far from its screen bounds (a pixel of room for rounding), the point
      // cannot be inside: most graphics are passed over without reading them.
      const Rect& b = it.bounds;
      if (!(screen.x >= b.x - 1.0f && screen.x <= b.x + b.width + 1.0f && screen.y >= b.y - 1.0f &&
            screen.y <= b.y + b.height + 1.0f)) {
        continue;
      }
      if (!it.graphic->raycastTarget) continue;
      if (it.clip >= 0 && !list.clips[std::size_t(it.clip)].Contains(screen)) continue;
      Affine inv;
      if (!it.state.world.Invert(inv)) continue;
      if (!it.state.rect.Contains(inv.Apply(world))) continue;
      // A shield: the interface below gets nothing, the world gets the pointer.
      if (it.graphic->passesPointerToWorld) return {};
      return {it.graphic, it.interactable};
    }
  }
  return {};
}

Graphic* UiSystem::Raycast(Vec2 screen) {
  listsKept_ = false;
  Layout();
  Graphic* g = RaycastHit(screen).graphic;
  for (auto& l : lists_) l->items.clear();
  return g;
}

void UiSystem::LayoutNow() {
  Layout();
  laidOutTree_ = world_->UiTreeChanges();
  laidOutFrame_ = world_->FrameCount();
  laidOutScreen_ = Canvas::ScreenSize();
}

bool UiSystem::TreeUnchangedSinceLayout() const {
  return laidOutFrame_ >= 0 && laidOutTree_ == world_->UiTreeChanges() && laidOutScreen_ == Canvas::ScreenSize();
}

void UiSystem::EarlyUpdate(World& world) {
  ++busy_;
  // The last layout (made after some frame's LateUpdate, and drawn) is routed
  // through while it stands: nothing it read has changed since, between frames
  // included. What the routing's handlers change is found by the next check.
  const Pointer& pointer = world.Input();
  Refresh();
  RoutePointer(world);
  routedPosition_ = pointer.Position();
  listsKept_ = true;
  --busy_;
  if (releasePending_ && busy_ == 0) {
    releasePending_ = false;
    ReleaseIfEmpty();  // may delete this system
  }
}

void UiSystem::LateFrame(World&) {
  AttachToRenderer();
  ++busy_;
  // Only when something it reads changed: an interface at rest is not laid out again.
  Refresh();
  // Kept for drawing and the next frames' pointer routing.
  listsKept_ = true;
  --busy_;
}

// --- pointer routing --------------------------------------------------------------

void UiSystem::ResetGesture() {
  gesture_ = false;
  dragging_ = false;
  pressCancelled_ = false;
  pressTarget_ = {};
  clickTarget_ = {};
  dragTarget_ = {};
}

void UiSystem::BeginDrag(PointerEventData& e) {
  auto* d = As<DragHandler>(dragTarget_);
  if (!d) return;
  dragging_ = true;
  e.dragging = true;
  // The press belongs to someone else (a button in a scroll view): it gets no click.
  if (!(pressTarget_ == dragTarget_) && !pressCancelled_) {
    pressCancelled_ = true;
    if (auto* u = As<PointerUpHandler>(pressTarget_)) u->OnPointerUp(e);
  }
  if ((d = As<DragHandler>(dragTarget_))) d->OnBeginDrag(e);
}

void UiSystem::CancelGesture(const PointerEventData& e) {
  if (dragging_) {
    if (auto* d = As<DragHandler>(dragTarget_)) d->OnEndDrag(e);
  }
  if (!pressCancelled_) {
    if (auto* u = As<PointerUpHandler>(pressTarget_)) u->OnPointerUp(e);
  }
  ResetGesture();
}

void UiSystem::UpdateHover(const PointerEventData& e, SceneObject* hit) {
  hoverScratch_.clear();
  for (SceneObject* o = hit; o; o = o->Parent()) {
    for (const auto& c : o->Components()) {
      if (c->IsActiveAndEnabled() && ComponentCast<PointerEnterExitHandler>(c.get()))
        hoverScratch_.emplace_back(c.get());
    }
    if (o->GetComponent<Canvas>()) break;
  }
  for (const Ref<Component>& old : hovered_) {
    if (std::find(hoverScratch_.begin(), hoverScratch_.end(), old) != hoverScratch_.end()) continue;
    if (auto* h = As<PointerEnterExitHandler>(old)) h->OnPointerExit(e);
  }
  for (const Ref<Component>& now : hoverScratch_) {
    if (std::find(hovered_.begin(), hovered_.end(), now) != hovered_.end()) continue;
    if (auto* h = As<PointerEnterExitHandler>(now)) h->OnPointerEnter(e);
  }
  hovered_.swap(hoverScratch_);
}

void UiSystem::RoutePointer(World& world) {
  Pointer& pointer = world.Input();
  const Vec2 pos = pointer.Position();
  const Hit hit = RaycastHit(pos);
  SceneObject* hitObject = hit.graphic ? &hit.graphic->Object() : nullptr;
  bool overUi = hitObject != nullptr || gesture_;

  PointerEventData e;
  e.position = pos;
  e.pressPosition = pressPosition_;
  e.delta = pos - lastPosition_;
  e.hitObject = hitObject;
  e.dragging = dragging_;

  UpdateHover(e, hitObject);

  if (pointer.WentDown()) {
    if (gesture_) CancelGesture(e);  // the release was never seen
    if (hitObject) {
      ResetGesture();
      gesture_ = true;
      pressPosition_ = pos;
      lastPosition_ = pos;
      e.pressPosition = pos;
      e.delta = {};
      e.dragging = false;
      // A non-interactable group keeps the pointer from what lies below, but acts on nothing.
      if (hit.interactable) {
        pressTarget_ = FindHandler<PointerDownHandler>(hitObject);
        clickTarget_ = FindHandler<PointerClickHandler>(hitObject);
        dragTarget_ = FindHandler<DragHandler>(hitObject);
        if (auto* h = As<PointerDownHandler>(pressTarget_)) h->OnPointerDown(e);
        if (auto* d = As<DragHandler>(dragTarget_)) {
          d->OnInitializePotentialDrag(e);
          if (!d->UsesDragThreshold()) BeginDrag(e);
        }
      }
    }
  }

  if (gesture_ && pos != lastPosition_) {
    e.delta = pos - lastPosition_;
    if (!dragging_ && dragTarget_.Get() && Vec2::Distance(pos, pressPosition_) >= dragThresholdPx) BeginDrag(e);
    if (dragging_) {
      if (auto* d = As<DragHandler>(dragTarget_)) d->OnDrag(e);
    }
    lastPosition_ = pos;
  }

  if (pointer.WentUp() && gesture_) {
    e.delta = {};
    if (dragging_) {
      if (auto* d = As<DragHandler>(dragTarget_)) d->OnEndDrag(e);
    }
    const bool clickable = !pressCancelled_ && hit.interactable;
    if (!pressCancelled_) {
      if (auto* u = As<PointerUpHandler>(pressTarget_)) u->OnPointerUp(e);
    }
    // A click is a release over the same handler that was pressed.
    if (clickable && clickTarget_.Get() && FindHandler<PointerClickHandler>(hitObject) == clickTarget_) {
      if (auto* c = As<PointerClickHandler>(clickTarget_)) c->OnPointerClick(e);
    }
    ResetGesture();
  }

  if (pointer.WheelDelta() != 0.0f && hitObject && hit.interactable) {
    e.scrollDelta = pointer.WheelDelta();
    if (auto* s = As<ScrollHandler>(FindHandler<ScrollHandler>(hitObject))) s->OnScroll(e);
  }

  if (overUi || gesture_) pointer.SetOverUi(true);
}

// --- drawing -------------------------------------------------------------------------

namespace {

// Asks for a graphic's memory ahead of its drawing (a hint only): its first
// lines hold what drawing it reads.
void PrefetchGraphic(const Graphic* g) {
  const char* p = reinterpret_cast<const char*>(g);
  __builtin_prefetch(p);
  __builtin_prefetch(p + 64);
  __builtin_prefetch(p + 128);
  __builtin_prefetch(p + 192);
}

void DrawList(const CanvasList& list, Painter& painter) {
  // A few of the graphics that show are asked for ahead: after the frame is
  // shown they are rarely in the cache, and each would wait for its own.
  // Two steps: the graphic itself four ahead, then, two ahead, what it points
  // to (its art's path, its texture).
  constexpr int kAhead = 4;
  const std::vector<Item>& items = list.items;
  std::size_t ahead = 0;  // the graphics that show before it were asked for
  int inFlight = 0;       // of those, the ones not drawn yet
  std::size_t near = 0;   // the graphics that show before it had PrefetchDraw
  int nearInFlight = 0;
  int current = -1;
  for (std::size_t i = 0; i < items.size(); ++i) {
    for (; inFlight < kAhead && ahead < items.size(); ++ahead) {
      if (!items[ahead].shown) continue;
      PrefetchGraphic(items[ahead].graphic);
      ++inFlight;
    }
    for (; nearInFlight < kAhead / 2 && near < items.size(); ++near) {
      if (!items[near].shown) continue;
      items[near].graphic->PrefetchDraw();
      ++nearInFlight;
    }
    const Item& it = items[i];
    if (it.shown) {
      --inFlight;
      --nearInFlight;
    }
    if (it.clip != current) {
      if (current >= 0) painter.PopClip();
      current = it.clip;
      if (current >= 0) painter.PushClip(list.clips[std::size_t(current)]);
    }
    // Whether it may show was settled with the layout (the screen and clips included).
    if (it.shown) it.graphic->Draw(painter, it.state);
  }
  if (current >= 0) painter.PopClip();
}

}  // namespace

void UiSystem::Draw(Painter& painter) {
  ++busy_;
  // Nothing between LateFrame and drawing moved the tree: its layout stands.
  Refresh();
  listsKept_ = true;
  // Sprites of the interface's sorting layers go between the canvases by order.
  RenderSystem* render = RenderSystem::Exists(render_) ? render_ : nullptr;
  for (std::size_t i = 0; i < canvases_.size() && i < lists_.size(); ++i) {
    if (render && !lists_[i]->items.empty()) render->DrawInterfaceSprites(painter, canvases_[i]->sortOrder);
    DrawList(*lists_[i], painter);
  }
  if (render) render->DrawInterfaceSprites(painter, std::nullopt);
  --busy_;
}

void UiSystem::DrawCanvas(Canvas& canvas, Painter& painter) {
  ++busy_;
  Collect(canvas, *scratch_);
  DrawList(*scratch_, painter);
  scratch_->items.clear();
  --busy_;
}

}  // namespace engine
