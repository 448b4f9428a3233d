/*
 * Keeps one copy of each mesh name per process, creates a renderer's overlay on demand, and runs
 * the clock that ends a particle effect.
 */
#include "engine/Rendering.h"

#include <mutex>
#include <unordered_set>

#include "engine/World.h"

namespace engine {

const std::string MeshName::kEmpty;

namespace {

// Mesh names are few and never let go of; worlds on other threads (tests, tools) share them.
struct MeshNames {
  std::mutex lock;
  std::unordered_set<std::string> texts;
};

MeshNames& meshNames() {
  static MeshNames names;
  return names;
}

}  // namespace

MeshName::MeshName(std::string_view name) {
  // text_ stays at kEmpty, so empty names compare equal by pointer.
  if (name.empty()) return;
  MeshNames& names = meshNames();
  const std::lock_guard<std::mutex> hold(names.lock);
  // Set elements keep their address through rehashing, so the pointer outlives the lock.
  text_ = &*names.texts.emplace(name).first;
}

Renderer::~Renderer() = default;

Renderer& Renderer::addOverlay(MeshName meshName, Color tint) {
  if (!overlay_) {
    auto made = std::make_unique<Renderer>(meshName, tint);
    adoptPart(*made);
    overlay_ = std::move(made);
  }
  return *overlay_;
}

void ParticleSystem::play() {
  playing_ = true;
  elapsed_ = 0.f;
  ++plays_;
}

void ParticleSystem::stop() { playing_ = false; }

void ParticleSystem::awake() {
  if (playOnAwake) play();
}

void ParticleSystem::update() {
  if (!playing_) return;
  elapsed_ += deltaTime();
  // elapsed_ keeps its last value after the end; only play() resets it.
  if (!loop && elapsed_ >= duration) playing_ = false;
}

}  // namespace engine
