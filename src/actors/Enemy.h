#pragma once

#include <cstdint>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "levels/BoardModel.h"

namespace engine {
class Animator;
class GameObject;
}  // namespace engine
namespace levels {
class Piastrella;
}

namespace actors {

// A creature that stands on a tile and, when ordered, walks to a random free neighbour along the
// links. The tile it stands on or walks to is occupied, so the player cannot enter it. The bunny
// (this class) makes every tile it lands on 2 heavier.
class Enemy : public engine::Component {
 public:
  engine::Ref<levels::Piastrella> piastrellaAttuale;
  engine::Animator* anim = nullptr;
  engine::Vec3 nuovaPosizione{0.f};
  bool nuovaMossa = false;
  engine::Quat nuovaRotazione = engine::identityRotation();
  engine::GameObject* transPerRotazione = nullptr;
  float timeToMove = 0.f;
  std::string partFulmine = "Fulmine";  // the lightning effect's template
  bool nemicoInVita = true;

  void uccidiNemico();
  void muoviAnimazPersonaggio();
  void fineAnimazione();
  void faiCadereEnemy();
  void disattivaEnemy();

  virtual levels::EnemyKind tipo() const { return levels::EnemyKind::Bunny; }
  // The kind's letter in a level's enemy list: "B", "Z" or "E".
  char kind() const { return levels::enemyLetter(tipo()); }

 protected:
  void awake() override;
  void start() override;
  void update() override;
  void onContactBegin(engine::GameObject& other) override;
  void onContactEnd(engine::GameObject& other) override;

  // What the kind does to the board when it lands on a tile or leaves one.
  virtual void atterraSu(levels::Piastrella& tile);
  virtual void lascia(levels::Piastrella& tile);

 private:
  void scegliMossa();

  // The turn that last left the enemy as it was: the model's transform stamp (0: none), the
  // factor and the target it was worked out with.
  std::uint64_t settledAt_ = 0;
  float settledFactor_ = 0.f;
  engine::Quat settledTarget_ = engine::identityRotation();
};

}  // namespace actors
