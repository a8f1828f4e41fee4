/*
 * Keeps one shared table of named sorting layers and packs a renderer's layer, order and creation
 * order into a single integer to sort by. Changing the table bumps a version, so a renderer's
 * cached lookup refreshes when its key is next computed. Enabling a renderer lists it as live and
 * writes its key to its object.
 */
#include "engine/render/sorting.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/render/render_registry.h"

namespace engine {
namespace {

struct Layers {
  std::map<std::string, int, std::less<>> orders{{"Background", -100}, {"Default", 0}, {"UI", 100}};
  std::set<std::string, std::less<>> warned;
  std::set<std::string, std::less<>> withInterface{"UI"};
  int version = 0;
};

Layers& TheLayers() {
  static Layers l;
  return l;
}

}  // namespace

void SortingLayers::Register(std::string name, int order) {
  Layers& l = TheLayers();
  l.orders[std::move(name)] = std::clamp(order, -32768, 32767);
  ++l.version;
}

bool SortingLayers::Has(std::string_view name) { return TheLayers().orders.count(name) > 0; }

int SortingLayers::Order(std::string_view name) {
  Layers& l = TheLayers();
  if (auto it = l.orders.find(name); it != l.orders.end()) return it->second;
  if (l.warned.insert(std::string(name)).second) LogWarning("Unknown sorting layer: " + std::string(name));
  // Nothing erases from orders, so "Default" is there to dereference.
  return l.orders.find("Default")->second;
}

int SortingLayers::Version() { return TheLayers().version; }

void SortingLayers::SetDrawnWithInterface(std::string_view name, bool withInterface) {
  Layers& l = TheLayers();
  if (withInterface)
    l.withInterface.emplace(name);
  else if (auto it = l.withInterface.find(name); it != l.withInterface.end())
    l.withInterface.erase(it);
  // Renderers cache this flag with the order, so they need the bump to notice.
  ++l.version;
}

bool SortingLayers::DrawnWithInterface(std::string_view name) { return TheLayers().withInterface.count(name) > 0; }

std::int64_t SortedRenderer::SortKey() {
  // cachedVersion_ starts at -1, below any table version, which forces the first lookup.
  if (cachedVersion_ != SortingLayers::Version() || cachedLayer_ != sortingLayerName) {
    cachedLayer_ = sortingLayerName;
    cachedOrder_ = SortingLayers::Order(sortingLayerName);
    cachedVersion_ = SortingLayers::Version();
    cachedWithInterface_ = SortingLayers::DrawnWithInterface(sortingLayerName);
  }
  // 16 bits of layer, 16 of order, 31 of creation: positive and ordered.
  const std::int64_t layer = std::int64_t(std::clamp(cachedOrder_, -32768, 32767) + 32768);
  const std::int64_t order = std::int64_t(std::clamp(sortingOrder, -32768, 32767) + 32768);
  // Layer 0 and order 2 become 32768 and 32770: the offset keeps negatives sorting below zero, and
  // the clamps stop one field spilling into the next.
  return (layer << 47) | (order << 31) | std::int64_t(CreationOrder() & 0x7FFFFFFFu);
}

void SortedRenderer::RefreshDrawOrderKey() { Object().drawOrderKey = SortKey(); }

void SortedRenderer::OnEnable() {
  world_ = &Object().GetWorld();
  render_detail::LiveRenderers().push_back(this);
  RefreshDrawOrderKey();
}

void SortedRenderer::OnDisable() { std::erase(render_detail::LiveRenderers(), this); }

}  // namespace engine
