/*
 * Moves an enemy from tile to tile and plays its death. An order arrives as nuovaMossa; update
 * passes it to scegliMossa, which reserves a neighbour and sets the target position and rotation
 * that later updates ease toward. Contacts keep piastrellaAttuale current, which is where the next
 * choice starts, and call the hooks that subclasses override.
 */
#include "actors/Enemy.h"

#include "engine/Animator.h"
#include "engine/Physics.h"
#include "engine/Smoothing.h"
#include "engine/World.h"
#include "engine/ui/Widgets.h"
#include "levels/BoardModel.h"
#include "levels/Piastrella.h"

namespace actors {

using engine::GameObject;
using engine::Vec3;
using levels::Piastrella;
using levels::VICINI;

void Enemy::awake() {
  // Child 1 is the visible model and child 0 a helper for aiming. With fewer children the pointers
  // stay null, and later uses check for that.
  if (gameObject().childCount() > 1) anim = gameObject().child(1).getComponentInChildren<engine::Animator>(true);
  if (gameObject().childCount() > 0) transPerRotazione = &gameObject().child(0);
}

void Enemy::start() { nuovaRotazione = gameObject().rotation(); }

void Enemy::update() {
  if (!nemicoInVita) return;
  const float dt = deltaTime();
  timeToMove += dt;
  // Turn toward the facing target, starting from where the model points. Once a turn changes
  // nothing, it is not worked out again until the model, the target or the frame time changes.
  const GameObject& model = gameObject().childCount() > 1 ? gameObject().child(1) : gameObject();
  const std::uint64_t seen = model.transformStamp();
  const float factor = 3.f * dt;
  if (seen != settledAt_ || factor != settledFactor_ || nuovaRotazione != settledTarget_) {
    gameObject().setRotation(engine::smooth::lerp(model.rotation(), nuovaRotazione, factor));
    // An unchanged stamp means the turn had no effect, so the same inputs can be skipped; 0 forces
    // another try next frame.
    settledAt_ = model.transformStamp() == seen ? seen : 0;
    settledFactor_ = factor;
    settledTarget_ = nuovaRotazione;
  }
  // Walk only during the window after an order; after 2 s it stands wherever it got to.
  if (!engine::isZero(nuovaPosizione) && timeToMove > 0.25f && timeToMove < 2.f) {
    // The height is fixed at 0.6; only x and z follow the tile.
    const Vec3 target{nuovaPosizione.x, 0.6f, nuovaPosizione.z};
    gameObject().setPosition(engine::smooth::lerp(gameObject().position(), target, 1.5f * dt));
  }
  // Eases back from the 1.5 set at the start of a walk.
  if (anim) anim->speed = engine::smooth::lerp(anim->speed, 0.8f, 4.f * dt);
  if (nuovaMossa) scegliMossa();
}

void Enemy::scegliMossa() {
  // Cleared first, so an enemy with nowhere to go drops the order instead of retrying every frame.
  nuovaMossa = false;
  timeToMove = 0.f;
  std::vector<Piastrella*> candidates;
  // A zero position rules a direction out; without a current tile the list stays empty.
  if (Piastrella* here = piastrellaAttuale.get())
    for (VICINI d : {VICINI::AVANTI, VICINI::DIETRO, VICINI::SINISTRA, VICINI::DESTRA})
      if (!engine::isZero(here->getPosVicini(d, false))) candidates.push_back(here->getPiastrelleVicini(d, false));
  if (candidates.empty()) return;
  Piastrella* next = candidates[static_cast<std::size_t>(world().random().range(0, static_cast<int>(candidates.size())))];
  next->occupata = true;  // reserved before the enemy gets there
  nuovaPosizione = next->centro();
  muoviAnimazPersonaggio();
}

void Enemy::muoviAnimazPersonaggio() {
  if (engine::isZero(nuovaPosizione)) return;
  // Otherwise the timer of an earlier walk would end this walk's animation too soon.
  cancelInvoke("fineAnimazione");
  if (transPerRotazione) {
    // The helper snaps to the target at once, and its rotation becomes the goal that update turns
    // the whole enemy toward.
    transPerRotazione->lookAt(nuovaPosizione);
    nuovaRotazione = transPerRotazione->rotation();
  }
  if (anim) {
    anim->speed = 1.5f;
    anim->setBool("IsWalking", true);
  }
  invoke("fineAnimazione", 1.2f, [this] { fineAnimazione(); });
}

void Enemy::fineAnimazione() {
  if (anim) anim->setBool("IsWalking", false);
}

void Enemy::uccidiNemico() {
  if (world().hasTemplate(partFulmine)) world().instantiate(partFulmine, gameObject().position() + Vec3(0.f, 1.f, 0.f));
  if (anim) {
    anim->speed = 1.f;
    anim->setTrigger("Dead");
  }
  // Stops update at once, so a dead enemy neither turns, walks nor takes orders. Both timers count
  // from here: collisions end at 1.5 s, the object is switched off at 5 s.
  nemicoInVita = false;
  invoke("faiCadereEnemy", 1.5f, [this] { faiCadereEnemy(); });
  invoke("disattivaEnemy", 5.f, [this] { disattivaEnemy(); });
}

void Enemy::faiCadereEnemy() {
  if (auto* body = getComponent<engine::Body>()) body->setColliding(false);
}

void Enemy::disattivaEnemy() { gameObject().setActive(false); }

void Enemy::onContactBegin(GameObject& other) {
  if (!other.compareTag("Piastrella")) return;
  if (auto* tile = other.getComponent<Piastrella>()) {
    // Leaving a tile does not clear this, so between contacts it still holds the last tile landed
    // on.
    piastrellaAttuale = tile;
    atterraSu(*tile);
  }
}

void Enemy::onContactEnd(GameObject& other) {
  if (!other.compareTag("Piastrella")) return;
  if (auto* tile = other.getComponent<Piastrella>()) lascia(*tile);
}

void Enemy::atterraSu(Piastrella& tile) {
  // The new weight depends on the kind and the present weight, so repeated landings build on each
  // other.
  tile.setPesoPiastrella(levels::weightOfLandedTile(tipo(), tile.getPesoPiastrella()));
  if (tile.lblPesoPiastrella) tile.lblPesoPiastrella->color = engine::Color::red();
}

void Enemy::lascia(Piastrella&) {}

}  // namespace actors
