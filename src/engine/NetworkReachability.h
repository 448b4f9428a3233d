#pragma once

#include "engine/Service.h"

namespace engine {

// Whether the device can reach the network at all, as the platform sees it: a quick question asked
// before a request, not a promise that the request will get through.
class NetworkReachability : public Service {
 public:
  virtual bool reachable() const = 0;
};

// Reachability set by hand: unreachable unless told otherwise. The world's default, for a run with
// no network; tests set it as the case needs.
class ManualReachability final : public NetworkReachability {
 public:
  explicit ManualReachability(bool reachable = false) : reachable_(reachable) {}
  bool reachable() const override { return reachable_; }
  void setReachable(bool reachable) { reachable_ = reachable; }

 private:
  bool reachable_;
};

}  // namespace engine
