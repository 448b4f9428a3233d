/*
 * Keeps settings in an ordered map whose values are either an integer or a text. Reads neither
 * insert a missing key nor convert a value.
 */
#include "engine/Settings.h"

namespace engine {

bool MemorySettings::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

int MemorySettings::getInt(std::string_view key, int defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  // Null when the key holds a text: after setString("level", "3"), getInt("level", 1) gives 1.
  if (const int* v = std::get_if<int>(&it->second)) return *v;
  return defaultValue;
}

std::string MemorySettings::getString(std::string_view key, std::string_view defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(defaultValue);
  if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
  return std::string(defaultValue);
}

// Replaces the old value whatever its kind, so a text key becomes an integer one.
void MemorySettings::setInt(std::string_view key, int value) { values_.insert_or_assign(std::string(key), value); }

void MemorySettings::setString(std::string_view key, std::string_view value) {
  values_.insert_or_assign(std::string(key), std::string(value));
}

void MemorySettings::deleteKey(std::string_view key) {
  if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
}

void MemorySettings::deleteAll() { values_.clear(); }

// The map's own order is the byte order that the interface promises.
std::vector<std::string> MemorySettings::keys() const {
  std::vector<std::string> out;
  out.reserve(values_.size());
  for (const auto& [k, v] : values_) out.push_back(k);
  return out;
}

}  // namespace engine
