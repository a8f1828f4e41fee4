/*
 * Tracks which painters exist and which one is current, so that destroying the current one falls
 * back to the newest still alive instead of leaving a dangling pointer.
 */
#include "engine/render/painter.h"

#include <algorithm>

namespace engine {
namespace {
std::vector<Painter*>& Alive() {
  static std::vector<Painter*> list;
  return list;
}
Painter* g_current = nullptr;
}  // namespace

Painter::Painter() : life_(std::make_shared<int>(0)) { Alive().push_back(this); }

Painter::~Painter() {
  std::erase(Alive(), this);
  if (g_current == this) g_current = nullptr;
}

Painter* Painter::Current() {
  if (g_current) return g_current;
  return Alive().empty() ? nullptr : Alive().back();
}

void Painter::MakeCurrent() { g_current = this; }

}  // namespace engine
