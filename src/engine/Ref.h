#pragma once

#include <memory>

namespace engine {

// Shared by an object or component and every Ref to it; cleared when it is destroyed.
struct Lifetime {
  bool alive = true;
};

// A reference to an object or component that reads as empty once its target is destroyed,
// like a tile that fell away. Plain pointers are fine within one frame; a Ref is what to keep.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) {  // NOLINT: implicit on purpose, a Ref stands for a pointer
    if (target) {
      ptr_ = target;
      life_ = target->lifetime();
    }
  }
  template <class U>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<const Lifetime> life_;
};

}  // namespace engine
