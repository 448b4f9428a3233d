#include "engine/MainThreadQueue.h"

#include <stdexcept>
#include <string>

namespace engine {

MainThreadQueue::MainThreadQueue() : mainThread_(std::this_thread::get_id()) {}

void MainThreadQueue::post(Handler handler) { post(Owner{}, std::move(handler)); }

void MainThreadQueue::post(Owner owner, Handler handler) {
  if (!handler) return;
  const std::lock_guard lock(mutex_);
  entries_.push_back({std::move(owner), std::move(handler)});
}

std::size_t MainThreadQueue::pending() const {
  const std::lock_guard lock(mutex_);
  return entries_.size();
}

void MainThreadQueue::requireMainThread(const char* what) const {
  if (!onMainThread()) throw std::logic_error(std::string("MainThreadQueue::") + what + " called off the main thread");
}

void MainThreadQueue::drain() {
  requireMainThread("drain");
  if (draining_) return;

  std::deque<Entry> batch;
  {
    const std::lock_guard lock(mutex_);
    batch.swap(entries_);
  }

  // Whatever way the loop ends, the handlers not yet run go back to the front of the queue, ahead
  // of those posted while it ran.
  struct PutBack {
    MainThreadQueue& queue;
    std::deque<Entry>& rest;
    ~PutBack() {
      queue.draining_ = false;
      if (rest.empty()) return;
      const std::lock_guard lock(queue.mutex_);
      for (Entry& e : queue.entries_) rest.push_back(std::move(e));
      queue.entries_.swap(rest);
    }
  } putBack{*this, batch};
  draining_ = true;

  while (!batch.empty()) {
    Entry entry = std::move(batch.front());
    batch.pop_front();
    if (entry.owner.gone()) continue;
    entry.handler();
  }
}

void MainThreadQueue::clear() {
  requireMainThread("clear");
  std::deque<Entry> dropped;
  {
    const std::lock_guard lock(mutex_);
    dropped.swap(entries_);
  }
  // `dropped` dies here, outside the lock: a handler's captures may post as they are destroyed.
}

}  // namespace engine
