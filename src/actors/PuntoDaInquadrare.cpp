/*
 * Moves a point smoothly toward one of several target objects, then chooses the next frame's
 * target and speed from the camera's height: the centre in a high view, the character otherwise.
 */
#include "actors/PuntoDaInquadrare.h"

#include <cmath>

#include "engine/Math.h"
#include "engine/Smoothing.h"
#include "engine/World.h"

namespace actors {

namespace {

constexpr float kTolleranza = 0.005f;  // close enough to the target: the point stops
constexpr int kGiocatore = 0;
constexpr int kCentro = 1;
constexpr float kVelocitaCentro = 2.f;
constexpr float kVelocitaGiocatore = 10.f;
constexpr float kRateVelocita = 2.f;

}  // namespace

bool PuntoDaInquadrare::IsApproximately(float a, float b, float tolerance) { return std::abs(a - b) < tolerance; }

void PuntoDaInquadrare::aggiornaPunto() {
  const std::uint64_t frame = world().time().frame;
  // A second call in the same frame would apply the smoothing step twice and speed up the glide.
  if (frame == ultimoFrame_) return;
  ultimoFrame_ = frame;

  // An index outside the array counts as no target.
  const bool indiceValido = idInquadra >= 0 && idInquadra < static_cast<int>(transDaInquadrare.size());
  const engine::GameObject* bersaglio =
      indiceValido ? transDaInquadrare[static_cast<std::size_t>(idInquadra)].get() : nullptr;
  if (bersaglio == nullptr) return;  // no target: the choice of target waits too

  const float dt = deltaTime();
  engine::GameObject& self = gameObject();
  const engine::Vec3 pos = self.position();
  const engine::Vec3 meta = bersaglio->position();
  const bool arrivato = IsApproximately(pos.x, meta.x, kTolleranza) && IsApproximately(pos.z, meta.z, kTolleranza) &&
                        IsApproximately(pos.y, meta.y, kTolleranza);
  if (!arrivato) self.setPosition(engine::smooth::lerp(pos, meta, velocitaSmoothPiastrella * dt));

  // Without a camera there is no top view: keep following the character.
  const SmoothFollow* camera = smoothFollow.get();
  // Chosen after the move, so a change of view takes effect on the next frame.
  if (camera != nullptr && camera->height > camera->sogliaVistaAlto) {
    idInquadra = kCentro;
    velocitaSmoothPiastrella = kVelocitaCentro;
  } else {
    idInquadra = kGiocatore;
    // After a high view the speed climbs from 2 toward 10 instead of jumping, so the return to the
    // character starts gently.
    velocitaSmoothPiastrella = engine::smooth::lerp(velocitaSmoothPiastrella, kVelocitaGiocatore, kRateVelocita * dt);
  }
}

}  // namespace actors
