/*
 * Builds one text from the form fields, escaping each name and value straight into the output.
 */
#include "services/FormBody.h"

namespace services {

std::string formBody(const std::vector<engine::FormField>& form) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  auto escape = [](std::string& out, const std::string& s) {
    for (const char c : s) {
      // Unsigned, so that the byte 0xE9 gives the indexes 14 and 9, hence "%E9", and not a
      // negative index.
      const auto b = static_cast<unsigned char>(c);
      if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.' || b == '_' ||
          b == '~') {
        out.push_back(c);
      } else {
        out.push_back('%');
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 0xF]);
      }
    }
  };
  std::string out;
  for (const engine::FormField& f : form) {
    if (!out.empty()) out.push_back('&');
    escape(out, f.name);
    out.push_back('=');
    escape(out, f.value);
  }
  return out;
}

}  // namespace services
