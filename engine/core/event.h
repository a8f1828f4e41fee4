// Multicast event. Handlers may subscribe or unsubscribe (themselves or others)
// while the event is raised: removed handlers are skipped at once, handlers added
// during a raise are first called by the next raise.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

using EventToken = std::uint64_t;

template <typename... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // Returns a token for Unsubscribe; never 0.
  EventToken Subscribe(Handler handler) {
    const EventToken token = ++lastToken_;
    entries_.push_back({token, std::move(handler)});
    return token;
  }

  // Unknown or already removed tokens are ignored.
  void Unsubscribe(EventToken token) {
    if (token == 0) return;
    for (auto& e : entries_) {
      if (e.token == token) {
        e.token = 0;
        dirty_ = true;
      }
    }
    if (raising_ == 0) Compact();
  }

  void Clear() {
    for (auto& e : entries_) e.token = 0;
    dirty_ = true;
    if (raising_ == 0) Compact();
  }

  void Raise(Args... args) {
    ++raising_;
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
      if (entries_[i].token == 0) continue;
      // Copy: the handler may unsubscribe itself and a later Subscribe may move the vector.
      Handler h = entries_[i].handler;
      h(args...);
    }
    if (--raising_ == 0 && dirty_) Compact();
  }

  void operator()(Args... args) { Raise(args...); }

  [[nodiscard]] std::size_t Count() const {
    std::size_t n = 0;
    for (const auto& e : entries_) n += e.token != 0;
    return n;
  }
  [[nodiscard]] bool Empty() const { return Count() == 0; }

 private:
  struct Entry {
    EventToken token;
    Handler handler;
  };

  void Compact() {
    std::erase_if(entries_, [](const Entry& e) { return e.token == 0; });
    dirty_ = false;
  }

  std::vector<Entry> entries_;
  EventToken lastToken_ = 0;
  int raising_ = 0;
  bool dirty_ = false;
};

}  // namespace engine
