/*
 * Fades the scene between day and night by easing light and label values a little each frame.
 * attiva stores the objects and the day's ambient colour; from then on lateUpdate moves everything
 * toward the night values, or back once illumina has set its flag.
 */
#include "actors/BuioNotte.h"

#include <algorithm>

#include "engine/Smoothing.h"
#include "engine/World.h"
#include "engine/ui/Widgets.h"
#include "levels/Piastrella.h"

namespace actors {

namespace {

// Directional lights are passed over, so a sun is never taken for the lantern. A null result makes
// lateUpdate skip that light.
engine::Light* puntiforme(engine::GameObject* o) {
  if (!o) return nullptr;
  for (engine::Light* l : o->getComponentsInChildren<engine::Light>(true))
    if (l->kind != engine::LightKind::Directional) return l;
  return nullptr;
}

}  // namespace

void BuioNotte::attiva(engine::GameObject* personaggio, engine::GameObject* stella,
                       std::vector<engine::ui::Label*> pesi) {
  attiva_ = true;
  personaggio_ = personaggio;
  lanterna_ = puntiforme(personaggio);
  luceStella_ = puntiforme(stella);
  pesi_.clear();
  for (engine::ui::Label* l : pesi) pesi_.emplace_back(l);
  // Read before lateUpdate darkens it, because illumina fades back to this colour.
  if (auto* env = world().findComponent<engine::Environment>()) ambienteGiorno_ = env->ambient;
}

void BuioNotte::illumina() { illuminata_ = true; }

float BuioNotte::visibilitaA(float distanza) const {
  // Equal or swapped radii would divide by zero or turn the fade round, so they give a hard edge
  // instead.
  if (raggioBuio <= raggioVisibile) return distanza <= raggioVisibile ? 1.f : 0.f;
  // With 4.5 and 7, a distance of 5.75 gives 1.25 / 2.5 = 0.5.
  return std::clamp((raggioBuio - distanza) / (raggioBuio - raggioVisibile), 0.f, 1.f);
}

void BuioNotte::lateUpdate() {
  if (!attiva_) return;
  const float t = rateLuce * deltaTime();
  if (auto* env = world().findComponent<engine::Environment>())
    env->ambient = engine::smooth::lerp(env->ambient, illuminata_ ? ambienteGiorno_ : ambienteNotte, t);
  if (engine::Light* l = lanterna_.get())
    l->intensity = engine::smooth::lerp(l->intensity, illuminata_ ? 0.f : intensitaLanterna, t);
  if (engine::Light* l = luceStella_.get())
    l->intensity = engine::smooth::lerp(l->intensity, illuminata_ ? 0.f : intensitaStella, t);
  // The weights fade with the distance from the character (written every frame after the
  // updates, over whatever colour the tile gave its label).
  const engine::GameObject* p = personaggio_.get();
  for (const auto& ref : pesi_) {
    engine::ui::Label* label = ref.get();
    if (!label) continue;
    // Full visibility is the target on a lit board or without a character.
    float voluta = 1.f;
    if (!illuminata_ && p) {
      engine::Vec3 d = label->gameObject().position() - p->position();
      // Height is dropped, so only the distance across the board counts.
      d.y = 0.f;
      voluta = visibilitaA(glm::length(d));
    }
    label->color.a = engine::smooth::lerp(label->color.a, voluta, 4.f * t);
    // The weight's colour on the tile's face goes with its number.
    if (const engine::GameObject* tile = label->gameObject().parent())
      if (auto* piastrella = tile->getComponent<levels::Piastrella>()) piastrella->setVisibilitaPeso(label->color.a);
  }
}

}  // namespace actors
