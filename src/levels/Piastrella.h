#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "levels/WeightCode.h"

namespace engine {
class GameObject;
class Renderer;
class BoxCollider;
namespace ui {
class Label;
}
}  // namespace engine

namespace levels {

class GameManager;

// One tile of the board: a slab (the object itself) with a column (its second child) and a label
// showing its weight. It knows its weight, whether it is the start or the destination, whether
// something stands on it, an optional forced direction and its up to four neighbours, which it
// finds itself by short ray casts 1 s after it first becomes active.
class Piastrella : public engine::Component {
 public:
  static constexpr float kRaggioVicini = 3.0f;  // how far a tile looks for its neighbours

  std::array<engine::Ref<Piastrella>, 4> pVicine;  // by VICINI 0..3; a destroyed tile reads as empty
  engine::Renderer* meshPiastrella = nullptr;
  engine::Renderer* meshColonnaPistrella = nullptr;
  bool occupata = false;
  bool isDestinazione = false;
  bool isPartenza = false;
  std::int32_t pesoPiastrella = 0;
  engine::ui::Label* lblPesoPiastrella = nullptr;
  VICINI forzaDirezione = VICINI::NESSUNO;
  std::string strPeso;
  std::int32_t idPiastrella = 0;
  engine::Color colLBLprec = engine::Color::white();

  void trovaVicini();
  // The centre of the neighbour that way, or the zero vector when there is none or (unless
  // ignoraSeOccupata) it is occupied.
  engine::Vec3 getPosVicini(VICINI enVicini, bool ignoraSeOccupata) const;
  Piastrella* getPiastrelleVicini(VICINI enVicini, bool ignoraSeOccupata) const;
  std::int32_t getPesoPiastrella() const { return pesoPiastrella; }
  // Applies a weight code (prefixes D, S, F nest around V, R, N).
  void setPesoPiastrella(std::string_view code);
  void setPesoPiastrella(std::int32_t nuovoPeso);
  void coloraPiastrella(const engine::Color& color);
  void invocaColore_dimezzaPeso(float timeToInvoke);
  void coloraPiastrellaPower();
  void coloraPiastrellaPowerRipristina();

  engine::Vec3 centro() const;

 protected:
  void awake() override;
  void start() override;
  void onContactBegin(engine::GameObject& other) override;
  void onContactEnd(engine::GameObject& other) override;

 private:
  GameManager* gameManager() const;
  void showWeight();
  void placeArrow(std::string_view token);

  engine::BoxCollider* collider_ = nullptr;
};

}  // namespace levels
