/*
 * Bridges the settings' text storage to the page's localStorage through small JavaScript
 * functions. A listing takes two calls: the first builds the text, parks it on Module and returns
 * its size, the second copies it into a buffer of that size, and entries() splits it into a map.
 * Writing and removing report a JavaScript exception as false.
 */
#include "services/web/LocalStorage.h"

#include <emscripten/emscripten.h>

#include <vector>

// Names and values are letters, digits and "/", so the listing separates them with a tab and
// ends each entry with a line feed.
EM_JS(int, passo_storage_listing_size, (const char* prefix), {
  try {
    var p = UTF8ToString(prefix);
    var s = "";
    for (var i = 0; i < localStorage.length; ++i) {
      var name = localStorage.key(i);
      if (name !== null && name.startsWith(p)) s += name + "\t" + localStorage.getItem(name) + "\n";
    }
    Module.passoStorageListing = s;
    // The size counts UTF-8 bytes plus the closing zero, so an empty listing still needs 1.
    return lengthBytesUTF8(s) + 1;
  } catch (e) {
    Module.passoStorageListing = "";
    return 1;
  }
});

// Call this after the size call: it empties the parked text, so a second copy gives an empty
// string.
EM_JS(void, passo_storage_listing_copy, (char* out, int size), {
  stringToUTF8(Module.passoStorageListing || "", out, size);
  Module.passoStorageListing = "";
});

EM_JS(int, passo_storage_write, (const char* name, const char* value), {
  try {
    localStorage.setItem(UTF8ToString(name), UTF8ToString(value));
    return 1;
  } catch (e) {
    return 0;
  }
});

EM_JS(int, passo_storage_remove, (const char* name), {
  try {
    localStorage.removeItem(UTF8ToString(name));
    return 1;
  } catch (e) {
    return 0;
  }
});

namespace services {

std::map<std::string, std::string> LocalStorage::entries(std::string_view prefix) const {
  const std::string p(prefix);
  const int size = passo_storage_listing_size(p.c_str());
  std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
  passo_storage_listing_copy(buffer.data(), static_cast<int>(buffer.size()));
  std::map<std::string, std::string> out;
  std::string_view listing(buffer.data());
  while (!listing.empty()) {
    const std::size_t end = listing.find('\n');
    const std::string_view line = listing.substr(0, end);
    const std::size_t tab = line.find('\t');
    // The first tab splits the entry: a/b, tab, 12 gives the name a/b and the value 12. A line
    // without a tab is skipped.
    if (tab != std::string_view::npos) out.emplace(std::string(line.substr(0, tab)), std::string(line.substr(tab + 1)));
    if (end == std::string_view::npos) break;
    listing.remove_prefix(end + 1);
  }
  return out;
}

bool LocalStorage::write(const std::string& name, const std::string& value) {
  return passo_storage_write(name.c_str(), value.c_str()) != 0;
}

bool LocalStorage::remove(const std::string& name) { return passo_storage_remove(name.c_str()) != 0; }

}  // namespace services
