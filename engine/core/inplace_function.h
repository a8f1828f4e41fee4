// InplaceFunction<R(Args...), Capacity>: a copyable callable wrapper like
// std::function, whose target lives inside the object when it fits in
// `Capacity` bytes (and moves without throwing), so storing a small lambda
// allocates nothing. A bigger target goes to the heap, as std::function would
// put it; InplaceFunction::FitsInline<F> tells which at compile time.
//
//   InplaceFunction<void()> f = [self, handle] { ... };
//
// Empty when default-made, made from nullptr, or from an empty function pointer
// or std::function; calling an empty one is a bug (asserted, then it does
// nothing or returns R{}). A moved-from InplaceFunction is empty.
#pragma once

#include <cassert>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

template <typename Signature, std::size_t Capacity = 56>
class InplaceFunction;

template <typename R, typename... Args, std::size_t Capacity>
class InplaceFunction<R(Args...), Capacity> {
 public:
  template <typename F>
  static constexpr bool FitsInline = sizeof(F) <= Capacity &&
                                     alignof(F) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<F>;

  InplaceFunction() noexcept = default;
  InplaceFunction(std::nullptr_t) noexcept {}  // NOLINT: implicit like std::function

  template <typename F, typename D = std::decay_t<F>,
            typename = std::enable_if_t<!std::is_same_v<D, InplaceFunction> && std::is_invocable_r_v<R, D&, Args...>>>
  InplaceFunction(F&& f) {  // NOLINT: implicit like std::function
    static_assert(std::is_copy_constructible_v<D>, "an InplaceFunction target must be copyable");
    if constexpr (kMayBeEmpty<D>) {
      // Function pointers and std::function may be empty; so is the wrapper then.
      if (!static_cast<bool>(f)) return;
    }
    if constexpr (FitsInline<D>) {
      ::new (static_cast<void*>(storage_)) D(std::forward<F>(f));
      ops_ = &kInlineOps<D>;
    } else {
      *reinterpret_cast<D**>(storage_) = new D(std::forward<F>(f));
      ops_ = &kHeapOps<D>;
    }
  }

  InplaceFunction(const InplaceFunction& o) : ops_(o.ops_) {
    if (ops_ != nullptr) ops_->copy(storage_, o.storage_);
  }
  InplaceFunction(InplaceFunction&& o) noexcept : ops_(o.ops_) {
    if (ops_ != nullptr) {
      ops_->relocate(storage_, o.storage_);
      o.ops_ = nullptr;
    }
  }
  InplaceFunction& operator=(const InplaceFunction& o) {
    if (this != &o) {
      InplaceFunction copy(o);
      *this = std::move(copy);
    }
    return *this;
  }
  InplaceFunction& operator=(InplaceFunction&& o) noexcept {
    if (this != &o) {
      Reset();
      if (o.ops_ != nullptr) {
        o.ops_->relocate(storage_, o.storage_);
        ops_ = std::exchange(o.ops_, nullptr);
      }
    }
    return *this;
  }
  InplaceFunction& operator=(std::nullptr_t) noexcept {
    Reset();
    return *this;
  }
  ~InplaceFunction() { Reset(); }

  explicit operator bool() const noexcept { return ops_ != nullptr; }
  // Whether the target sits on the heap (it was too big to fit).
  [[nodiscard]] bool OnHeap() const noexcept { return ops_ != nullptr && ops_->heap; }

  R operator()(Args... args) const {
    assert(ops_ != nullptr && "called an empty InplaceFunction");
    if (ops_ == nullptr) {
      if constexpr (std::is_void_v<R>)
        return;
      else
        return R{};
    }
    return ops_->invoke(storage_, std::forward<Args>(args)...);
  }

 private:
  struct Ops {
    R (*invoke)(void* self, Args&&... args);
    void (*copy)(void* to, const void* from);
    void (*relocate)(void* to, void* from) noexcept;  // move, then destroy the source
    void (*destroy)(void* self) noexcept;
    bool heap;
  };

  template <typename D>
  static constexpr Ops kInlineOps = {
      [](void* self, Args&&... args) -> R {
        if constexpr (std::is_void_v<R>)
          (*static_cast<D*>(self))(std::forward<Args>(args)...);
        else
          return (*static_cast<D*>(self))(std::forward<Args>(args)...);
      },
      [](void* to, const void* from) { ::new (to) D(*static_cast<const D*>(from)); },
      [](void* to, void* from) noexcept {
        D* source = static_cast<D*>(from);
        ::new (to) D(std::move(*source));
        source->~D();
      },
      [](void* self) noexcept { static_cast<D*>(self)->~D(); },
      false,
  };

  template <typename D>
  static constexpr Ops kHeapOps = {
      [](void* self, Args&&... args) -> R {
        if constexpr (std::is_void_v<R>)
          (**static_cast<D**>(self))(std::forward<Args>(args)...);
        else
          return (**static_cast<D**>(self))(std::forward<Args>(args)...);
      },
      [](void* to, const void* from) { *static_cast<D**>(to) = new D(**static_cast<D* const*>(from)); },
      [](void* to, void* from) noexcept { *static_cast<D**>(to) = *static_cast<D**>(from); },
      [](void* self) noexcept { delete *static_cast<D**>(self); },
      true,
  };

  // Pointers, and classes with an explicit bool (std::function); a captureless
  // lambda converts to bool implicitly and is never empty.
  template <typename D>
  static constexpr bool kMayBeEmpty = std::is_pointer_v<D> ||
                                      (std::is_class_v<D> && std::is_constructible_v<bool, const D&> &&
                                       !std::is_convertible_v<const D&, bool>);

  void Reset() noexcept {
    if (ops_ != nullptr) std::exchange(ops_, nullptr)->destroy(storage_);
  }

  // Storage first: with the default capacity the whole object is 64 bytes.
  alignas(std::max_align_t) mutable unsigned char storage_[Capacity < sizeof(void*) ? sizeof(void*) : Capacity];
  const Ops* ops_ = nullptr;
};

}  // namespace engine
