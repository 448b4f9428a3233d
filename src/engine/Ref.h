#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace engine {

// Shared by an object or component and whoever holds its lifetime (a handler waiting on the
// main-thread queue); cleared when it is destroyed.
struct Lifetime {
  bool alive = true;
};

namespace detail {

// How a Ref tells that its target is gone. Every object or component that has been referred to
// holds a slot of one table for the whole process, and the slot's count moves on when its holder
// is destroyed; a Ref keeps the slot and the count it saw. So a Ref is two words, copying one
// counts nothing, and a board of a million tiles that refer to each other allocates nothing for it.
// A slot given back is handed out again, with its count where it stands.
class LifeSlots {
 public:
  // A slot for a new holder, never 0. Any thread.
  static std::uint32_t acquire();
  // Its holder is gone: every Ref that saw the slot's present count reads empty from now on.
  static void release(std::uint32_t slot);
  static std::uint32_t count(std::uint32_t slot) {
    return pages_[slot >> kPageBits].load(std::memory_order_acquire)[slot & kPageMask].load(std::memory_order_relaxed);
  }

 private:
  static constexpr unsigned kPageBits = 16;
  static constexpr std::uint32_t kPageMask = (1u << kPageBits) - 1;
  static constexpr std::size_t kPages = 4096;  // 268 million slots
  static std::atomic<std::atomic<std::uint32_t>*> pages_[kPages];
};

// The Lifetime of a holder (an object or component) for those that keep it as a shared pointer,
// made on the first ask and kept beside the holder rather than in it: few are ever asked for.
std::shared_ptr<Lifetime> sharedLifetime(const void* holder);
// The holder (an object or component) is gone: its slot, when it took one, goes back and `slot`
// reads 0, so its Refs read empty; and its shared Lifetime, when `sharedMade`, reads as dead.
void endLife(std::uint32_t& slot, bool sharedMade, const void* holder);

}  // namespace detail

// A reference to an object or component that reads as empty once its target is destroyed,
// like a tile that fell away. Plain pointers are fine within one frame; a Ref is what to keep.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) {  // NOLINT: implicit on purpose, a Ref stands for a pointer
    if (target) {
      slot_ = target->lifeSlot();
      if (slot_ != 0) {
        ptr_ = target;
        count_ = detail::LifeSlots::count(slot_);
      }
    }
  }
  template <class U>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const { return (ptr_ != nullptr && detail::LifeSlots::count(slot_) == count_) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  T* ptr_ = nullptr;  // null when made empty or from a target already gone
  std::uint32_t slot_ = 0;
  std::uint32_t count_ = 0;
};

}  // namespace engine
