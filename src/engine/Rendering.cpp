#include "engine/Rendering.h"

#include "engine/World.h"

namespace engine {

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
