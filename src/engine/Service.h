#pragma once

namespace engine {

// An adapter to the outside world that the world holds: the HTTP client, the store, the social
// network client, the network reachability. The world calls poll() of each once per frame, on
// the main thread, just before it drains the main-thread queue: a client that has to be driven
// (transfers advanced by polling) needs no thread of its own, and what a poll finishes is handled
// in the same frame.
//
// Services are installed between frames, through the world's setters. One that posts from threads
// of its own stops them in its destructor, before the world's queue goes away.
class Service {
 public:
  virtual ~Service() = default;
  virtual void poll() {}
};

}  // namespace engine
