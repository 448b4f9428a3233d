#include "services/web/BrowserDigest.h"

#include <emscripten/emscripten.h>

#include <array>
#include <string>

EM_JS(int, passo_md5_hex, (const char* text, int length, char* out), {
  if (typeof md5 !== "function") return 0;
  var hex = md5(UTF8ToString(text, length));
  stringToUTF8(hex, out, 33);
  return 1;
});

namespace services {

namespace {

// Whether the bytes are UTF-8 that decodes and encodes back to the same bytes (no NUL, which the
// page's text would end at).
bool plainUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : 9;
    if (b == 0 || extra == 9 || (extra == 1 && b < 0xC2) || i + extra >= s.size() + (extra == 0 ? 1 : 0)) return false;
    for (std::size_t k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += extra + 1;
  }
  return true;
}

}  // namespace

std::optional<std::string> BrowserDigest::md5Hex(std::string_view bytes) const {
  if (!plainUtf8(bytes)) return std::nullopt;
  std::array<char, 33> out{};
  const std::string text(bytes);
  if (passo_md5_hex(text.c_str(), static_cast<int>(text.size()), out.data()) == 0) return std::nullopt;
  return std::string(out.data());
}

}  // namespace services
