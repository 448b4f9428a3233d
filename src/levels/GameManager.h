#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {
class GameObject;
class Light;
namespace ui {
class Slider;
}
}  // namespace engine

namespace match {
class GameOverManager;
class GestTimer;
}  // namespace match

namespace levels {

class Piastrella;
class Dijst;

// The board setup of the play scene (and of the editor): builds the board from the loaded level
// record on its first frame, hands the match to the player 3.5 s later, drops the enemies at
// 1.5 s, and fades the chosen light in between 4 and 6 s.
class GameManager : public engine::Component {
 public:
  // Set by the scene.
  std::string piastrella = "Piastrella";                          // the tile template
  std::string stellaTemplate = "Stella";                          // the star template
  std::array<std::string, 3> arrTipoEnemy{"Bunny", "Zoe", "Elephant"};
  std::string playerTemplate = "Player";
  engine::Light* luceGenerale = nullptr;
  std::string skyboxNotte = "night";
  std::string txtLivelli = "levels";                              // the levels text resource
  engine::ui::Slider* pbEnergia = nullptr;
  match::GestTimer* gestTimer = nullptr;

  // Made at start.
  engine::Ref<engine::GameObject> stella;   // the star
  engine::Ref<engine::GameObject> player;   // the character created by the start tile
  std::vector<engine::Ref<engine::GameObject>> listPiastrelle;
  engine::Light* luceAccesa = nullptr;
  float intensitaLuce = 1.f;
  std::int32_t nPiastrelle = 0;
  float timePass = 0.f;
  float multiplierEnergiaDifficolta = 1.f;
  match::GameOverManager* gameOverManager = nullptr;
  std::string rifiutato;  // why the loaded record cannot be played (problemiCostruzione); empty when it can

  void generaNemici();
  void setEnergiaInizialeSuLunghezzaPercorso();
  int setPiastrellaDaInqudrareDallAlto() const;
  void accendiLuceGenerale(bool comePowerUp);

  // Creates the character from the player template at the point (the start tile's code calls it).
  engine::GameObject* creaPlayer(const engine::Vec3& at);
  Piastrella* piastrellaAt(int index) const;

  // The record text of the level made when none is loaded: M tiles, start, destination of weight
  // 5, the rest random 1 to 9, all power-ups.
  static std::string testoLivelloPredefinito(int tiles);

  // How high above a point the camera stands to see, across the narrowest angle of the lens
  // (engine::Lens), everything within `semiampiezza` of it on both axes of the board.
  static float altezzaPerVedere(float semiampiezza);
  // The opening top view: how long after the match start the camera starts coming down, and in how
  // many seconds.
  static constexpr float kAttesaDiscesa = 2.5f;
  static constexpr float kDurataDiscesa = 3.f;

 protected:
  void start() override;
  void update() override;

 private:
  void disponiGriglia();
  void apriSullaTavola(const engine::GameObject& centrale);
};

}  // namespace levels
