#include "engine/Ref.h"

#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine::detail {

std::atomic<std::atomic<std::uint32_t>*> LifeSlots::pages_[LifeSlots::kPages];

namespace {

// The slots handed out so far and those given back; worlds on other threads (tests, tools) take
// slots too. Pages, once made, stay for the process, so a count is read with no lock.
struct SlotBook {
  std::mutex lock;
  std::uint32_t used = 1;  // slot 0 is never handed out
  std::vector<std::uint32_t> free;
};

SlotBook& slotBook() {
  static SlotBook book;
  return book;
}

struct SharedLives {
  std::mutex lock;
  std::unordered_map<const void*, std::shared_ptr<Lifetime>> byHolder;
};

SharedLives& sharedLives() {
  static SharedLives lives;
  return lives;
}

// The holder is gone: its shared Lifetime, if one was made, reads as dead and is let go of.
void endSharedLifetime(const void* holder) {
  SharedLives& lives = sharedLives();
  const std::lock_guard<std::mutex> hold(lives.lock);
  const auto it = lives.byHolder.find(holder);
  if (it == lives.byHolder.end()) return;
  it->second->alive = false;
  lives.byHolder.erase(it);
}

}  // namespace

std::uint32_t LifeSlots::acquire() {
  SlotBook& book = slotBook();
  const std::lock_guard<std::mutex> hold(book.lock);
  if (!book.free.empty()) {
    const std::uint32_t slot = book.free.back();
    book.free.pop_back();
    return slot;
  }
  const std::uint32_t slot = book.used;
  const std::size_t page = slot >> kPageBits;
  if (page >= kPages) throw std::length_error("too many objects and components referred to at once");
  if (pages_[page].load(std::memory_order_relaxed) == nullptr)
    pages_[page].store(new std::atomic<std::uint32_t>[std::size_t{1} << kPageBits](), std::memory_order_release);
  ++book.used;
  return slot;
}

void LifeSlots::release(std::uint32_t slot) {
  SlotBook& book = slotBook();
  const std::lock_guard<std::mutex> hold(book.lock);
  auto& count = pages_[slot >> kPageBits].load(std::memory_order_relaxed)[slot & kPageMask];
  count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  book.free.push_back(slot);
}

std::shared_ptr<Lifetime> sharedLifetime(const void* holder) {
  SharedLives& lives = sharedLives();
  const std::lock_guard<std::mutex> hold(lives.lock);
  auto& life = lives.byHolder[holder];
  if (!life) life = std::make_shared<Lifetime>();
  return life;
}

void endLife(std::uint32_t& slot, bool sharedMade, const void* holder) {
  if (slot != 0) LifeSlots::release(std::exchange(slot, 0u));
  if (sharedMade) endSharedLifetime(holder);
}

}  // namespace engine::detail
