#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine::ui {

// A list of handlers that a widget calls when something happens to it (a click, a new value).
//
// Calling is safe against what handlers do: a handler may add or remove handlers (itself included),
// clear the list, or deactivate or destroy the widget. Handlers added during a call wait for the
// next one; handlers removed during a call are not called any more in that call.
template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  using Id = std::uint64_t;  // 0 is never a valid id

  Id add(Handler handler) {
    if (!handler) return 0;
    const Id id = nextId_++;
    entries_.push_back({id, std::make_shared<Handler>(std::move(handler))});
    return id;
  }
  // True when the handler was there.
  bool remove(Id id) {
    const auto before = entries_.size();
    std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
    return entries_.size() != before;
  }
  void clear() { entries_.clear(); }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  void invoke(Args... args) {
    // The snapshot keeps each handler alive while it runs, even when it removes itself.
    const std::vector<Entry> snapshot = entries_;
    for (const Entry& e : snapshot) {
      if (!contains(e.id)) continue;
      (*e.fn)(args...);
    }
  }

 private:
  struct Entry {
    Id id;
    std::shared_ptr<Handler> fn;
  };
  bool contains(Id id) const {
    return std::any_of(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
  }

  std::vector<Entry> entries_;
  Id nextId_ = 1;
};

}  // namespace engine::ui
