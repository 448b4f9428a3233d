#pragma once

// Small scene pieces shared by the physics tests: boxes with and without bodies, and a component
// that writes the contact callbacks of its object into a shared log.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "engine/World.h"

namespace physics_test {

using engine::Body;
using engine::BoxCollider;
using engine::GameObject;
using engine::Vec3;
using engine::World;

inline constexpr float kFrame = 1.f / 30.f;
inline constexpr Vec3 kTileSize{3.4f, 0.2f, 3.4f};
inline constexpr float kSpacing = 3.5f;

// "begin body tile" or "end body tile": what `self` was told about `other`.
struct Contact {
  std::string text;
  std::uint64_t frame;
};

// Declare the log before the world: while the world tears its scene down, objects not yet
// destroyed are still told of contacts that end.
class ContactLog : public engine::Component {
 public:
  explicit ContactLog(std::vector<Contact>& log) : log_(&log) {}

 protected:
  void onContactBegin(GameObject& other) override { write("begin", other); }
  void onContactEnd(GameObject& other) override { write("end", other); }

 private:
  void write(const char* what, const GameObject& other) {
    log_->push_back({std::string(what) + " " + gameObject().name() + " " + other.name(), world().time().frame});
  }
  std::vector<Contact>* log_;
};

// Names parameterised cases after their `name` field.
struct CaseName {
  template <class P>
  std::string operator()(const ::testing::TestParamInfo<P>& p) const {
    return p.param.name;
  }
};

inline std::vector<std::string> texts(const std::vector<Contact>& log) {
  std::vector<std::string> out;
  for (const Contact& c : log) out.push_back(c.text);
  return out;
}

inline GameObject& makeStatic(World& w, const std::string& name, const Vec3& position, const Vec3& size = kTileSize) {
  GameObject& o = w.createObject(name);
  o.setPosition(position);
  o.addComponent<BoxCollider>().size = size;
  return o;
}

inline GameObject& makeBody(World& w, const std::string& name, const Vec3& position, const Vec3& size = Vec3(1.f)) {
  GameObject& o = w.createObject(name);
  o.setPosition(position);
  o.addComponent<BoxCollider>().size = size;
  o.addComponent<Body>();
  return o;
}

// Height of a box's centre when it rests on top of a static box.
inline float restingY(const GameObject& under, const Vec3& underSize, float height) {
  return under.position().y + underSize.y * 0.5f + height * 0.5f;
}

}  // namespace physics_test
