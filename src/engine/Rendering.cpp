#include "engine/Rendering.h"

#include "engine/World.h"

namespace engine {

Renderer::~Renderer() = default;

Renderer& Renderer::addOverlay(std::string meshName, Color tint) {
  if (!overlay_) {
    auto made = std::make_unique<Renderer>(std::move(meshName), tint);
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
  if (!loop && elapsed_ >= duration) playing_ = false;
}

}  // namespace engine
