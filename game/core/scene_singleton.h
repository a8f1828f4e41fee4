// SceneSingleton<T>: base of a component that exists once. Instance() finds it
// in the loaded scene, or as a last resort makes an object for it, named
// "(singleton) " + T's name (with a warning); once the application has started
// quitting it returns nullptr and makes nothing.
//
//   class OAuthData : public Quillmoor::Framework::SceneSingleton<OAuthData> { ... };
//
// A derived class that overrides Awake, OnDestroy or OnApplicationQuit calls the
// base's. Lifetime: the stored instance is cleared when that component is
// destroyed, so Instance() never hands out a dead one.
#pragma once

#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace Quillmoor::Framework {

// The class name without namespaces ("OAuthData").
[[nodiscard]] std::string ShortTypeName(const std::type_info& type);

template <class T>
class SceneSingleton : public engine::Component {
 public:
  [[nodiscard]] static T* Instance();
  static void SetInstance(T* instance) { _instance = instance; }
  // Logs an error when the loaded scene holds two or more T components.
  static void CheckMultipleScripts();

 protected:
  void Awake() override;
  void OnDestroy() override;
  void OnApplicationQuit() override { _isApplicationExit = true; }

  static inline T* _instance = nullptr;
  static inline bool _isApplicationExit = false;
};

template <class T>
T* SceneSingleton<T>::Instance() {
  if (_isApplicationExit) return nullptr;
  if (_instance) return _instance;
  engine::World* world = engine::World::CurrentOrNull();
  if (!world) return nullptr;
  if (T* found = world->FindObjectOfType<T>()) {
    _instance = found;
    return found;
  }
  const std::string name = "(singleton) " + ShortTypeName(typeid(T));
  engine::SceneObject* object = world->CreateObject(name);
  T* made = object->AddComponent<T>();
  // Awake has stored it unless the object is built inside a builder.
  if (!_instance) _instance = made;
  engine::LogWarning(name + " created");
  return _instance;
}

template <class T>
void SceneSingleton<T>::CheckMultipleScripts() {
  engine::World* world = engine::World::CurrentOrNull();
  if (!world) return;
  std::vector<T*> found;
  for (engine::SceneObject* root : world->Roots()) root->GetComponentsInChildren<T>(found);
  if (found.size() >= 2) {
    engine::LogError("Found " + std::to_string(found.size()) + " instances of " + ShortTypeName(typeid(T)) +
                     " in the scene; there should be one.");
  }
}

template <class T>
void SceneSingleton<T>::Awake() {
  if (!_instance) _instance = static_cast<T*>(this);
  _isApplicationExit = false;
}

template <class T>
void SceneSingleton<T>::OnDestroy() {
  // Only its own: a duplicate going away must not orphan the real one.
  if (_instance == static_cast<T*>(this)) _instance = nullptr;
}

}  // namespace Quillmoor::Framework
