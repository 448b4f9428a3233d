#pragma once

// The network as the browser sees it (navigator.onLine): unreachable only when the browser knows
// it is offline; whether the server answers is the requests' own business.

#include "engine/NetworkReachability.h"

namespace services {

class BrowserReachability final : public engine::NetworkReachability {
 public:
  bool reachable() const override;
};

}  // namespace services
