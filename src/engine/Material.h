#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {

// A material as the game writes it: named shader properties (floats, 4-vectors and texture offsets)
// that a front end hands to the shader of the same name. The game never draws; it only writes.
// Every write is counted, so a caller can tell how much a frame wrote.
class Material {
 public:
  explicit Material(std::string materialName = {}, std::string shaderName = {})
      : name_(std::move(materialName)), shader_(std::move(shaderName)) {}

  const std::string& name() const { return name_; }
  const std::string& shader() const { return shader_; }

  void setFloat(std::string_view property, float value);
  void setVector(std::string_view property, const Vec4& value);
  void setTextureOffset(std::string_view property, const Vec2& offset);

  std::optional<float> getFloat(std::string_view property) const;
  std::optional<Vec4> getVector(std::string_view property) const;
  std::optional<Vec2> getTextureOffset(std::string_view property) const;

  const std::map<std::string, float, std::less<>>& floats() const { return floats_; }
  const std::map<std::string, Vec4, std::less<>>& vectors() const { return vectors_; }
  const std::map<std::string, Vec2, std::less<>>& textureOffsets() const { return offsets_; }

  // Number of set calls so far, equal values included.
  std::uint64_t writeCount() const { return writes_; }
  // The properties written since the last clearWriteLog(), in order, repeats included.
  const std::vector<std::string>& writeLog() const { return log_; }
  void clearWriteLog() { log_.clear(); }

 private:
  void written(std::string_view property);

  std::string name_;
  std::string shader_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, Vec4, std::less<>> vectors_;
  std::map<std::string, Vec2, std::less<>> offsets_;
  std::uint64_t writes_ = 0;
  std::vector<std::string> log_;
};

// The materials of the process by name (for example the day and the night sky), reached as
// world.globals<MaterialLibrary>(). A material lives as long as the process, like an asset, so a
// pointer to one stays valid across scene changes.
class MaterialLibrary {
 public:
  // The material of that name, made (with that shader) when it does not exist yet.
  Material& get(std::string_view name, std::string_view shader = {});
  Material* find(std::string_view name) const;
  std::vector<std::string> names() const;

 private:
  std::map<std::string, std::unique_ptr<Material>, std::less<>> materials_;
};

}  // namespace engine
