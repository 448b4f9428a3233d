#pragma once

#include <concepts>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>

#include "engine/Ref.h"

namespace engine {

// A callable run once, that may own what it captures: a reply moved into it, a unique_ptr. Unlike
// std::function it needs no copy of the callable.
class Handler {
 public:
  Handler() = default;
  template <class F>
    requires(!std::same_as<std::remove_cvref_t<F>, Handler> && std::invocable<std::remove_cvref_t<F>&>)
  Handler(F&& f)  // NOLINT: implicit, as std::function is, so a lambda can be posted as it is
      : impl_(std::make_unique<Impl<std::remove_cvref_t<F>>>(std::forward<F>(f))) {}
  Handler(Handler&&) noexcept = default;
  Handler& operator=(Handler&&) noexcept = default;

  explicit operator bool() const { return impl_ != nullptr; }
  void operator()() { impl_->call(); }

 private:
  struct Base {
    virtual ~Base() = default;
    virtual void call() = 0;
  };
  template <class F>
  struct Impl final : Base {
    template <class G>
    explicit Impl(G&& g) : fn(std::forward<G>(g)) {}
    void call() override { fn(); }
    F fn;
  };
  std::unique_ptr<Base> impl_;
};

// Whom a handler belongs to: the lifetime of an object or a component, or a Lifetime the poster
// keeps for itself. A handler whose owner is gone when its turn comes is dropped without running,
// so a reply that arrives after its component was destroyed (by a scene load, say) never reaches
// it. An empty owner belongs to nobody: its handler always runs, whatever the scene.
class Owner {
 public:
  Owner() = default;
  explicit Owner(std::shared_ptr<const Lifetime> life) : life_(std::move(life)) {}
  template <class T>
    requires requires(const T& t) {
      { t.lifetime() } -> std::convertible_to<std::shared_ptr<const Lifetime>>;
    }
  Owner(const T& target) : life_(target.lifetime()) {}  // NOLINT: implicit, so `*this` names a component

  // Asked on the main thread only: the main thread is the one that ends lifetimes.
  bool gone() const { return life_ && !life_->alive; }

 private:
  std::shared_ptr<const Lifetime> life_;
};

// Where work from outside the frame waits for the main thread: a reply from the network, the
// store's answer, a login. Any thread may post at any time; the world drains the queue once per
// frame on its own thread, near the start of World::step (after the services' poll, before
// start()), so handlers see a settled world and what they change is seen by that frame's updates.
// Game code never takes a lock and never sees another thread.
//
// - A drain runs what was posted before it began, in post order, so the handlers of one poster run
//   in the order it posted them. A handler posted while the queue drains, by a handler or by
//   another thread, waits for the next drain: a handler that posts itself cannot starve the frame.
// - A handler whose owner is gone when its turn comes is dropped. Handlers that belong to nobody
//   survive scene loads.
// - An exception from a handler leaves drain() (and World::step) at once. The handlers behind it
//   stay queued ahead of anything posted since, and run at the next drain.
// - Handlers are run and destroyed on the main thread; what one captures dies there. Those still
//   queued when the queue is destroyed are destroyed without running.
//
// Posting holds a lock that only the queue knows, for the moment of a push; handlers run outside
// it, so a handler may post.
class MainThreadQueue {
 public:
  // The thread that makes the queue is its main thread.
  MainThreadQueue();
  MainThreadQueue(const MainThreadQueue&) = delete;
  MainThreadQueue& operator=(const MainThreadQueue&) = delete;

  // Any thread. An empty handler is ignored.
  void post(Handler handler);
  void post(Owner owner, Handler handler);

  // Handlers waiting for a drain; any thread.
  std::size_t pending() const;
  bool onMainThread() const { return std::this_thread::get_id() == mainThread_; }

  // Runs what was posted before this call, as above. Main thread only (std::logic_error from
  // any other); inside a handler it does nothing.
  void drain();
  // Drops every waiting handler without running it. Main thread only.
  void clear();

 private:
  struct Entry {
    Owner owner;
    Handler handler;
  };

  void requireMainThread(const char* what) const;

  mutable std::mutex mutex_;
  std::deque<Entry> entries_;
  const std::thread::id mainThread_;
  bool draining_ = false;
};

}  // namespace engine
