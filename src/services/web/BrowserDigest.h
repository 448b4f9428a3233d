#pragma once

// MD5 in the browser, by blueimp-md5 (Debian's node-blueimp-md5, bundled into the page's script):
// the browser's own crypto has no MD5. The bytes are handed over as UTF-8 text, which the game's
// signed fields are; bytes that are not UTF-8 get no digest, so such a request is not signed wrongly.

#include "engine/Digest.h"

namespace services {

class BrowserDigest final : public engine::Digest {
 public:
  std::optional<std::string> md5Hex(std::string_view bytes) const override;
};

}  // namespace services
