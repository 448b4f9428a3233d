#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "levels/BoardModel.h"
#include "levels/WeightCode.h"

namespace engine {
class Animator;
class AudioSource;
class GameObject;
class ParticleSystem;
namespace ui {
class Image;
class Label;
class Slider;
}  // namespace ui
}  // namespace engine

namespace levels {
class Piastrella;
}
namespace match {
class GameOverManager;
class GestTimer;
}  // namespace match
namespace progress {
class SoundManager;
}

namespace actors {

class LookAtText;
class Stella;

// The swipe being gathered: right and up positive.
struct VectDirezione {
  float dxSx = 0.f;
  float suGiu = 0.f;
};

// The player's character: falls onto the start tile, moves one tile per swipe along the links,
// pays the weight of every tile it lands on, shows its energy counting one unit per frame and
// greys the stars as thresholds pass, orders the enemies' turn after each move, and reports the
// stars still lit at the destination or at its death.
class Player : public engine::Component {
 public:
  static constexpr float kSogliaSwipe = 1.5f;
  static constexpr float kScalaSwipe = 500.f;

  std::int32_t energia = 0;
  std::int32_t energiaMostrata = 0;
  engine::Ref<levels::Piastrella> piastrellaAttuale;
  engine::Vec3 nuovaPosizione{0.f};
  engine::Quat nuovaRotazione = engine::identityRotation();
  engine::Animator* anim = nullptr;
  bool puoiMuoverti = true;
  engine::ui::Label* lblEnergia = nullptr;  // set by the scene
  engine::ui::Slider* pbEnergia = nullptr;  // given at match start
  std::vector<engine::Ref<engine::GameObject>> lstEnemy;
  LookAtText* lblEnergiaPersa = nullptr;
  bool gameOver = false;
  bool partitaIniziata = false;
  std::array<engine::ui::Image*, 3> starScore{nullptr, nullptr, nullptr};
  match::GameOverManager* gameOverManager = nullptr;
  match::GestTimer* gestTimer = nullptr;
  engine::ParticleSystem* partStelleFireworks = nullptr;
  Stella* stellaDestinazione = nullptr;
  progress::SoundManager* soundManager = nullptr;
  engine::AudioSource* audioPlayer = nullptr;
  engine::AudioSource* audioRifiuto = nullptr;  // the knock of a refused swipe (scene)
  std::int32_t energiaIniziale = 0;
  std::int32_t energiaPercorsoMinimo = 0;
  VectDirezione vectDir;
  std::int32_t nNemicoDaMuovereEff = 0;
  bool invocaGameOver = false;
  std::int32_t pesoUltimaPiastrella = 0;

  std::int32_t t3() const { return levels::starThresholds(energiaIniziale, energiaPercorsoMinimo).t3; }
  std::int32_t t2() const { return levels::starThresholds(energiaIniziale, energiaPercorsoMinimo).t2; }

  void muoviNemico();
  void muoviEffettivoNemico();
  void ritornaAmuoverti();
  void fineAnimazione();
  void perdiEnergiaTimerFinito(std::int32_t quantita);
  void rianima();
  void callGameOver();
  void playStelleFireworks();
  void muoviAnimazPersonaggio(const engine::Vec3& direzione);

  // The number of stars the last callGameOver reported, and how many times it was called.
  int ultimeStelle() const { return ultimeStelle_; }
  int chiamateGameOver() const { return chiamateGameOver_; }
  // Swipes refused because no free neighbour lies that way; each one nudges the model toward it
  // and back and knocks, and costs nothing.
  int mosseRifiutate() const { return mosseRifiutate_; }
  // The model's nudge now, along the refused way (0 when none is under way).
  float urto() const;

 protected:
  void awake() override;
  void start() override;
  void update() override;
  void onContactBegin(engine::GameObject& other) override;

 private:
  void passoMovimento();
  void passoEnergia();
  void mostraEnergia();
  void muori();

  void rifiutaMossa(const engine::Vec3& direzione);

  int ultimeStelle_ = 0;
  int chiamateGameOver_ = 0;
  int mosseRifiutate_ = 0;
  engine::Vec3 direzioneUrto_{0.f};
  float tempoUrto_ = -1.f;  // seconds into the nudge; below 0 when none
};

}  // namespace actors
