/*
 * Keeps shader properties by name, in a separate map for each value type, so a float and a vector
 * may share a name. Each setter replaces the value and then reports to written(), which counts and
 * logs it.
 */
#include "engine/Material.h"

namespace engine {

void Material::written(std::string_view property) {
  // The count keeps rising when the log is cut: a write that finds 4096 names drops the oldest
  // 2048 and leaves 2049.
  ++writes_;
  // The log is for tests and tools; a long-running game that never clears it keeps the last writes.
  if (log_.size() >= 4096) log_.erase(log_.begin(), log_.begin() + 2048);
  log_.emplace_back(property);
}

void Material::setFloat(std::string_view property, float value) {
  floats_.insert_or_assign(std::string(property), value);
  written(property);
}

void Material::setVector(std::string_view property, const Vec4& value) {
  vectors_.insert_or_assign(std::string(property), value);
  written(property);
}

void Material::setTextureOffset(std::string_view property, const Vec2& offset) {
  offsets_.insert_or_assign(std::string(property), offset);
  written(property);
}

std::optional<float> Material::getFloat(std::string_view property) const {
  // The map's transparent comparison takes the string_view as it is, without building a string.
  auto it = floats_.find(property);
  if (it == floats_.end()) return std::nullopt;
  return it->second;
}

std::optional<Vec4> Material::getVector(std::string_view property) const {
  auto it = vectors_.find(property);
  if (it == vectors_.end()) return std::nullopt;
  return it->second;
}

std::optional<Vec2> Material::getTextureOffset(std::string_view property) const {
  auto it = offsets_.find(property);
  if (it == offsets_.end()) return std::nullopt;
  return it->second;
}

Material& MaterialLibrary::get(std::string_view name, std::string_view shader) {
  auto it = materials_.find(name);
  // The shader counts only on creation; a later call naming another one gets the existing material
  // unchanged.
  if (it == materials_.end())
    it = materials_.emplace(std::string(name), std::make_unique<Material>(std::string(name), std::string(shader))).first;
  return *it->second;
}

Material* MaterialLibrary::find(std::string_view name) const {
  auto it = materials_.find(name);
  return it == materials_.end() ? nullptr : it->second.get();
}

std::vector<std::string> MaterialLibrary::names() const {
  std::vector<std::string> out;
  // Names come out sorted, in the map's key order.
  for (const auto& [n, m] : materials_) out.push_back(n);
  return out;
}

}  // namespace engine
