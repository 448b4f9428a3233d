/*
 * Translates typed settings to and from named text entries. The constructor decodes the entries
 * under the prefix into values_, and the getters read only that map. A change updates values_
 * first, then store() puts the key in pending_ and flushPending() brings the storage in line with
 * the map. Since pending_ holds keys and not values, a retry after a refusal writes whatever the
 * map holds by then.
 */
#include "services/StorageSettings.h"

#include <charconv>

#include "engine/Log.h"

namespace services {

namespace {

constexpr char kHex[] = "0123456789abcdef";

std::string toHex(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    // Where char is signed, a byte such as 0xE9 would be negative and index outside kHex; as
    // unsigned it gives "e9".
    const auto b = static_cast<unsigned char>(c);
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 0xF]);
  }
  return out;
}

// Capitals are refused because toHex() never writes them, so a key has just one name that decodes
// to it.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Empty input gives an empty string, not a failure, so an empty key or text survives the round
// trip.
std::optional<std::string> fromHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>(hi * 16 + lo));
  }
  return out;
}

std::optional<std::variant<int, std::string>> decodeValue(std::string_view v) {
  if (v.empty()) return std::nullopt;
  const std::string_view body = v.substr(1);
  if (v[0] == 'i') {
    int n = 0;
    const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), n);
    // from_chars stops at the first character that doesn't fit, so "i12x" parses 12 and is caught
    // by the end check; a number too large for int sets ec.
    if (ec != std::errc() || end != body.data() + body.size() || body.empty()) return std::nullopt;
    return n;
  }
  if (v[0] == 's') {
    if (auto text = fromHex(body)) return std::move(*text);
  }
  return std::nullopt;
}

}  // namespace

std::string StorageSettings::entryName(std::string_view key) { return std::string(kPrefix) + toHex(key); }

std::string StorageSettings::entryValue(const std::variant<int, std::string>& value) {
  if (const int* n = std::get_if<int>(&value)) return "i" + std::to_string(*n);
  return "s" + toHex(std::get<std::string>(value));
}

StorageSettings::StorageSettings(std::unique_ptr<TextStorage> storage) : storage_(std::move(storage)) {
  for (const auto& [name, value] : storage_->entries(kPrefix)) {
    // The substr relies on entries() returning only names that start with kPrefix.
    auto key = fromHex(std::string_view(name).substr(kPrefix.size()));
    auto decoded = decodeValue(value);
    if (!key || !decoded) {
      ++unreadable_;
      continue;
    }
    values_.insert_or_assign(std::move(*key), std::move(*decoded));
  }
  if (unreadable_ > 0)
    engine::log::warning("impostazioni: " + std::to_string(unreadable_) + " voci illeggibili nella memoria del browser");
}

bool StorageSettings::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

int StorageSettings::getInt(std::string_view key, int defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  // A value of the other type counts as missing and isn't converted: after setString("a", "5"),
  // getInt("a", 1) returns 1.
  const int* n = std::get_if<int>(&it->second);
  return n ? *n : defaultValue;
}

std::string StorageSettings::getString(std::string_view key, std::string_view defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(defaultValue);
  const std::string* s = std::get_if<std::string>(&it->second);
  return s ? *s : std::string(defaultValue);
}

void StorageSettings::setInt(std::string_view key, int value) {
  values_.insert_or_assign(std::string(key), value);
  store(std::string(key));
}

void StorageSettings::setString(std::string_view key, std::string_view value) {
  values_.insert_or_assign(std::string(key), std::string(value));
  store(std::string(key));
}

void StorageSettings::deleteKey(std::string_view key) {
  if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
  // Runs even when the map lacks the key, since an entry skipped at loading for its undecodable
  // value may still be in the storage.
  store(std::string(key));
}

void StorageSettings::deleteAll() {
  // The keys must be queued before clear() loses them; flushPending() then finds no value for them
  // and removes their entries.
  for (const auto& [key, value] : values_) pending_.insert(key);
  values_.clear();
  // Every entry of ours the storage holds goes, also those this store could not read: one with
  // a readable key is removed as that key's change, one without is removed here.
  int left = 0;
  for (const auto& [name, value] : storage_->entries(kPrefix)) {
    if (auto key = fromHex(std::string_view(name).substr(kPrefix.size())))
      pending_.insert(std::move(*key));
    else if (!storage_->remove(name))
      ++left;
  }
  // Entries with a readable key are now tracked by pending_, so only undecodable names whose
  // removal was refused still count.
  unreadable_ = left;
  flushPending();
}

std::vector<std::string> StorageSettings::keys() const {
  std::vector<std::string> out;
  out.reserve(values_.size());
  for (const auto& [key, value] : values_) out.push_back(key);
  return out;
}

void StorageSettings::store(const std::string& key) {
  pending_.insert(key);
  flushPending();
}

void StorageSettings::flushPending() {
  for (auto it = pending_.begin(); it != pending_.end();) {
    const auto value = values_.find(*it);
    // Presence in values_ alone decides between writing and removing, so a key set and then
    // deleted while waiting ends as one removal.
    const bool ok = value == values_.end() ? storage_->remove(entryName(*it))
                                           : storage_->write(entryName(*it), entryValue(value->second));
    if (!ok) {
      if (!refusing_)
        engine::log::warning("impostazioni: la memoria del browser rifiuta la scrittura; i valori restano in memoria");
      refusing_ = true;
      return;  // the rest waits for the next write that succeeds
    }
    it = pending_.erase(it);
  }
  // Reached only with pending_ empty, so a later refusal is logged anew.
  refusing_ = false;
}

std::optional<std::string> StorageSettings::storageProblem() const {
  if (!pending_.empty())
    return "the browser's storage refuses to keep " + std::to_string(pending_.size()) +
           " setting(s); they last until the page is closed";
  if (unreadable_ > 0) return std::to_string(unreadable_) + " stored setting(s) could not be read and were skipped";
  return std::nullopt;
}

}  // namespace services
