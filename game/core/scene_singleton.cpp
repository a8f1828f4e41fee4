/*
 * Turns a type_info into a plain class name by demangling it and cutting away template arguments
 * and scopes.
 */
#include "game/core/scene_singleton.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace Quillmoor::Framework {

std::string ShortTypeName(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle allocates with malloc, hence std::free as the deleter.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  // Drop template arguments before looking for the last scope.
  if (const auto angle = name.find('<'); angle != std::string::npos) name.erase(angle);
  // "ui::Box<core::Item>" is "ui::Box" by now and becomes "Box".
  if (const auto scope = name.rfind("::"); scope != std::string::npos) name.erase(0, scope + 2);
  return name;
}

}  // namespace Quillmoor::Framework
