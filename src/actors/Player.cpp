/*
 * Runs the character's swipes, landings and energy. Each frame the body glides and the swipe is
 * read, then the shown energy moves one unit toward the real one. An accepted swipe sets the
 * target position and queues timed calls for the enemies' turn and the return of input. The
 * landing arrives separately through onContactBegin, which charges the tile's weight. Death
 * follows from the shown energy passing below zero, not from the charge itself, and both endings
 * report the stars through callGameOver.
 */
#include "actors/Player.h"

#include <cmath>

#include "actors/Enemy.h"
#include "actors/LookAtText.h"
#include "actors/PuntoDaInquadrare.h"
#include "actors/Stella.h"
#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Rendering.h"
#include "engine/Smoothing.h"
#include "engine/World.h"
#include "engine/ui/Widgets.h"
#include "levels/Piastrella.h"
#include "match/GameOverManager.h"
#include "match/GestTimer.h"
#include "progress/SoundManager.h"
#include "progress/StaticValue.h"

namespace actors {

using engine::Color;
using engine::GameObject;
using engine::Vec3;
using levels::VICINI;

namespace {
constexpr float kDurataUrto = 0.3f;    // the nudge of a refused swipe: out and back in this time
constexpr float kAmpiezzaUrto = 0.25f;  // and this far at most
}  // namespace

void Player::awake() {
  if (GameObject* o = world().findWithTag("lblEnergiaPersa")) lblEnergiaPersa = o->getComponent<LookAtText>();
  audioPlayer = getComponent<engine::AudioSource>();
  energia = 0;
  if (lblEnergia) lblEnergia->text.clear();
  energiaMostrata = 0;
  anim = gameObject().getComponentInChildren<engine::Animator>(true);
  // Starting from the model's present turn leaves the smoothing in passoMovimento nothing to do
  // until the first move.
  if (gameObject().childCount() > 0) nuovaRotazione = gameObject().child(0).rotation();
}

void Player::start() {
  // This empties the slots, so star images must be assigned after start or they are lost; paint
  // and callGameOver skip empty slots.
  starScore = {nullptr, nullptr, nullptr};
  // Slot 0 is the target aggiornaPunto follows while the view is not from above.
  if (GameObject* o = world().findWithTag("puntoDaInquadrare"))
    if (auto* punto = o->getComponent<PuntoDaInquadrare>()) punto->transDaInquadrare[0] = &gameObject();
  partStelleFireworks = gameObject().getComponentInChildren<engine::ParticleSystem>(true);
  if (GameObject* o = world().findWithTag("StellaDestinazione")) stellaDestinazione = o->getComponent<Stella>();
  if (GameObject* o = world().findWithTag("SoundManager")) soundManager = o->getComponent<progress::SoundManager>();
}

// The steps are separate because passoMovimento returns early whenever swipes are barred, while
// the energy must go on counting, even after the match is over.
void Player::update() {
  passoMovimento();
  passoEnergia();
}

void Player::passoMovimento() {
  const float dt = deltaTime();
  // Glide toward the target tile at walking height; before the first move the body falls.
  if (!engine::isZero(nuovaPosizione)) {
    const Vec3 target{nuovaPosizione.x, 0.85f, nuovaPosizione.z};
    gameObject().setPosition(engine::smooth::lerp(gameObject().position(), target, 2.f * dt));
  }
  // The model turns toward where it walks, and nudges toward a refused way and back.
  if (gameObject().childCount() > 0) {
    GameObject& model = gameObject().child(0);
    model.setRotation(engine::smooth::lerp(model.rotation(), nuovaRotazione, 3.f * dt));
    if (tempoUrto_ >= 0.f) {
      tempoUrto_ += dt;
      // Once the time has run out urto() gives 0, so the last write puts the model back at its
      // local origin before the timer is switched off.
      model.setLocalPosition(direzioneUrto_ * urto());
      if (tempoUrto_ > kDurataUrto) tempoUrto_ = -1.f;
    }
  }
  // The walk slows back to the idle pace.
  if (anim) anim->speed = engine::smooth::lerp(anim->speed, 0.65f, 3.f * dt);
  // Swipes count only when the character stands ready in a running match.
  if (!puoiMuoverti || !piastrellaAttuale || gameOver || !partitaIniziata ||
      world().globals<progress::StaticValue>().bloccaMossePlayer)
    return;
  // One finger, moving or resting, gathers the swipe.
  const auto& input = world().input();
  if (input.touchCount() == 1 && dt > 0.f &&
      (input.touch(0).phase == engine::TouchPhase::Moved || input.touch(0).phase == engine::TouchPhase::Stationary)) {
    const auto& t = input.touch(0);
    // The delta is turned into a speed and then summed over frames. At 60 frames per second a move
    // of 5 adds 5 * 60 / 500 = 0.6, so the third such frame reaches 1.8 and passes the threshold
    // of 1.5. The dt test above keeps this from dividing by zero.
    vectDir.dxSx += t.delta.x / dt / kScalaSwipe;
    vectDir.suGiu += t.delta.y / dt / kScalaSwipe;
    VICINI dir = VICINI::NESSUNO;
    Vec3 vec{0.f};
    // The vertical sum is tested first, so a diagonal swipe that passes both thresholds in one
    // frame counts as forward or back.
    if (vectDir.suGiu > kSogliaSwipe) {
      dir = VICINI::AVANTI;
      vec = {0.f, 0.f, 1.f};
    } else if (vectDir.suGiu < -kSogliaSwipe) {
      dir = VICINI::DIETRO;
      vec = {0.f, 0.f, -1.f};
    } else if (vectDir.dxSx > kSogliaSwipe) {
      dir = VICINI::DESTRA;
      vec = {1.f, 0.f, 0.f};
    } else if (vectDir.dxSx < -kSogliaSwipe) {
      dir = VICINI::SINISTRA;
      vec = {-1.f, 0.f, 0.f};
    } else {
      return;  // keep gathering
    }
    // A zero result means there is no free neighbour. muoviAnimazPersonaggio reads that from
    // nuovaPosizione, so it must be set before the call.
    nuovaPosizione = piastrellaAttuale->getPosVicini(dir, false);
    muoviAnimazPersonaggio(vec);
    vectDir = {};
    return;
  }
  // No finger, several, or one that begins or ends: the gathering starts again.
  vectDir = {};
}

float Player::urto() const {
  if (tempoUrto_ < 0.f || tempoUrto_ > kDurataUrto) return 0.f;
  // Half a sine wave: 0 at the start, the full 0.25 at 0.15 s, and 0 again at 0.3 s.
  return kAmpiezzaUrto * std::sin(3.1415927f * tempoUrto_ / kDurataUrto);
}

// Leaves puoiMuoverti as it is, so the player can swipe again at once; another refusal restarts
// the nudge from zero.
void Player::rifiutaMossa(const Vec3& direzione) {
  ++mosseRifiutate_;
  direzioneUrto_ = direzione;
  tempoUrto_ = 0.f;
  if (audioRifiuto) audioRifiuto->play();
}

void Player::muoviAnimazPersonaggio(const Vec3& direzione) {
  // A refused swipe (no free neighbour that way) costs nothing and moves nobody: the character
  // only shows it, with a nudge that way and a knock.
  if (engine::isZero(nuovaPosizione)) {
    rifiutaMossa(direzione);
    return;
  }
  if (audioPlayer) {
    audioPlayer->setPitch(world().random().range(0.8f, 1.2f));
    audioPlayer->play();
  }
  if (gestTimer) gestTimer->stopCoundDown();
  cancelInvoke("muoviNemico");
  invoke("muoviNemico", 0.5f, [this] { muoviNemico(); });
  puoiMuoverti = false;
  // Input returns after 0.8 s but the walk ends at 1.2 s, so a quick second move can find the
  // earlier call still pending. Left alone, it would stop the new walk and free the input too
  // soon.
  cancelInvoke("fineAnimazione");
  nuovaRotazione = engine::lookRotation(direzione, engine::kUp);
  if (anim) {
    anim->speed = 1.5f;
    anim->setBool("IsWalking", true);
  }
  invoke("ritornaAmuoverti", 0.8f, [this] { ritornaAmuoverti(); });
  invoke("fineAnimazione", 1.2f, [this] { fineAnimazione(); });
}

void Player::ritornaAmuoverti() {
  puoiMuoverti = true;
  // The landing may have ended the match since the swipe, and then the timer must not be started
  // again.
  if (!gameOver && gestTimer) gestTimer->resetTimer();
}

void Player::fineAnimazione() {
  if (anim) anim->setBool("IsWalking", false);
  puoiMuoverti = true;
}

// The queued calls carry no index: each takes the next one from nNemicoDaMuovereEff. The counter
// therefore goes back to 0 and leftover calls are cancelled before new ones are queued. With 25
// enemies the delays are 0 s for ten, 1 s for ten and 2 s for five.
void Player::muoviNemico() {
  nNemicoDaMuovereEff = 0;
  cancelInvoke("muoviEffettivoNemico");
  // Ten enemies at a time, one second apart.
  for (std::size_t i = 0; i < lstEnemy.size(); ++i)
    invoke("muoviEffettivoNemico", static_cast<float>(i / 10), [this] { muoviEffettivoNemico(); });
}

void Player::muoviEffettivoNemico() {
  const auto i = static_cast<std::size_t>(nNemicoDaMuovereEff);
  if (i < lstEnemy.size())
    if (GameObject* o = lstEnemy[i].get())
      if (auto* e = o->getComponent<Enemy>()) e->nuovaMossa = true;
  // Counts up even when the enemy is gone, so the calls after it still reach their own enemies.
  ++nNemicoDaMuovereEff;
}

void Player::onContactBegin(GameObject& other) {
  if (!other.compareTag("Piastrella")) return;
  auto* tile = other.getComponent<levels::Piastrella>();
  if (!tile) return;
  piastrellaAttuale = tile;
  const std::int32_t peso = tile->getPesoPiastrella();
  if (peso > 0 && lblEnergiaPersa) lblEnergiaPersa->isPersa(peso);
  // Kept for rianima, which gives this weight back.
  pesoUltimaPiastrella = peso;
  energia -= peso;
  tile->coloraPiastrella(Color::yellow());
  if (tile->isDestinazione) {
    if (gestTimer) gestTimer->stopCompletoCountDown();
    gameOver = true;
    invoke("callGameOver", 2.f, [this] { callGameOver(); });
    // Tests the real energy, because the shown one may still be counting down.
    if (energia >= 0) {
      playStelleFireworks();
      if (soundManager) soundManager->playClipWinLose(true);
    }
  }
}

void Player::mostraEnergia() {
  if (lblEnergia) lblEnergia->text = std::to_string(energiaMostrata);
  if (pbEnergia) pbEnergia->setValue(static_cast<float>(energiaMostrata));
}

void Player::passoEnergia() {
  auto paint = [this](std::size_t i, const Color& c) {
    if (starScore[i]) starScore[i]->color = c;
  };
  if (energiaMostrata == energia) return;
  if (energia < energiaMostrata) {
    --energiaMostrata;
    mostraEnergia();
    // At exactly t3 neither direction repaints: falling greys the third star at t3 - 1, rising
    // lights it at t3 + 1. The second star behaves the same way around t2.
    if (energiaMostrata < t3()) paint(2, Color::grey());
    if (energiaMostrata < t2()) paint(1, Color::grey());
    if (energiaMostrata < 0) {
      paint(0, Color::grey());
      muori();
    }
    return;
  }
  ++energiaMostrata;
  mostraEnergia();
  if (energiaMostrata > t3()) paint(2, Color::white());
  if (energiaMostrata > t2()) paint(1, Color::white());
  paint(0, Color::white());
}

void Player::muori() {
  if (lblEnergia) lblEnergia->text.clear();
  // Both values go to 0 together so that passoEnergia finds them equal and stops counting.
  energia = 0;
  energiaMostrata = 0;
  if (anim) anim->setTrigger("Die");
  gameOver = true;
  // The flag holds until rianima clears it, so a further energy loss that leads here again queues
  // no second report.
  if (!invocaGameOver) {
    if (gestTimer) gestTimer->stopCompletoCountDown();
    if (soundManager) soundManager->playClipWinLose(false);
    invoke("callGameOver", 3.f, [this] { callGameOver(); });
    invocaGameOver = true;
  }
}

void Player::callGameOver() {
  int n = 0;
  // The images themselves are the record of the score: a star counts only if its colour equals
  // white exactly, so a tint would drop it.
  for (const auto* img : starScore)
    if (img && img->color == Color::white()) ++n;
  ultimeStelle_ = n;
  ++chiamateGameOver_;
  if (gameOverManager) gameOverManager->isGameOver(n);
}

// Takes the same path as a landing: only energia falls, and passoEnergia does the counting, the
// greying and the death.
void Player::perdiEnergiaTimerFinito(std::int32_t quantita) {
  if (lblEnergiaPersa) lblEnergiaPersa->isPersa(quantita);
  energia -= quantita;
}

void Player::rianima() {
  if (gestTimer) gestTimer->resetTimer();
  if (anim) anim->setTrigger("rianima");
  const Vec3 p = gameObject().position();
  gameObject().setPosition({p.x, 1.f, p.z});
  // A last tile of weight 12 gives 42. After muori the shown energy is 0, so passoEnergia counts
  // up over 42 frames and relights the stars on the way.
  energia = pesoUltimaPiastrella + 30;
  invocaGameOver = false;
  gameOver = false;
}

void Player::playStelleFireworks() {
  if (partStelleFireworks) partStelleFireworks->play();
  if (stellaDestinazione) stellaDestinazione->setPartitaVinta();
}

}  // namespace actors
