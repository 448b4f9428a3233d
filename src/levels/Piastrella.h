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
//
// The colour the game paints (coloraPiastrella) stays on the slab's renderer, where the rules and
// the tools read it. What the player sees on the tile's face is drawn by a face of its own (the
// slab renderer's overlay, which the tile adds when it has a slab), chosen from that colour and
// the tile's state by aspettoFaccia: the weight's colour while the tile is unpainted, the goal's pad on the
// destination, a trodden look where the player's character has stood.
class Piastrella : public engine::Component {
 public:
  static constexpr float kRaggioVicini = 3.0f;  // how far a tile looks for its neighbours
  static constexpr float kPesoRosso = 15.f;     // the weight shown in full red

  // The colour of a weight, from white (0) to full red (kPesoRosso): (1, g, g, 1) with
  // g = 1 - peso / 15, unclamped. The editor colours its tiles by it and the face of an unpainted
  // tile shows it.
  static engine::Color coloreDelPeso(float peso);

  // What the face of a tile shows.
  struct AspettoFaccia {
    std::string_view mesh;  // "tileFace", "tileGoal" or "tileTrail"
    engine::Color colore;   // each component in 0..1
  };
  static constexpr std::string_view kMeshFaccia = "tileFace";
  static constexpr std::string_view kMeshTraguardo = "tileGoal";
  static constexpr std::string_view kMeshCalpestata = "tileTrail";
  static constexpr engine::Color kColoreTraguardo{1.f, 0.85f, 0.14f, 1.f};   // the goal's gold
  static constexpr engine::Color kColoreCalpestata{1.f, 0.93f, 0.6f, 1.f};  // a pale trodden yellow
  // The face for a painted colour: white (the unpainted tile, or one the weight flash has
  // whitened) shows the weight's colour, as much of it as `visibilitaPeso` (0..1) lets through
  // toward white (the night hides far weights, their colour with them); the destination shows its
  // gold pad (gold while it is painted yellow); a yellow tile the character has stood on shows the
  // trodden look; any other colour (the cheapest path's green, the flash's blue, the editor's
  // colours) shows as painted.
  static AspettoFaccia aspettoFaccia(const engine::Color& colore, bool destinazione, bool calpestata, std::int32_t peso,
                                     float visibilitaPeso = 1.f);

  // Laid out without gaps between the fields, the flags first in the room the component leaves
  // after its own: a board carries a million tiles.
  bool occupata = false;
  bool isDestinazione = false;
  bool isPartenza = false;
  bool calpestata = false;                       // the player's character has stood on it
  std::int32_t pesoPiastrella = 0;
  VICINI forzaDirezione = VICINI::NESSUNO;
  std::int32_t idPiastrella = 0;

 private:
  float visibilitaPeso_ = 1.f;  // see setVisibilitaPeso

 public:
  engine::Color colLBLprec = engine::Color::white();
  std::array<engine::Ref<Piastrella>, 4> pVicine;  // by VICINI 0..3; a destroyed tile reads as empty
  engine::Renderer* meshPiastrella = nullptr;
  engine::Renderer* meshColonnaPistrella = nullptr;
  engine::Renderer* meshFaccia = nullptr;        // the face drawn over the slab, its overlay (see aspettoFaccia)
  engine::ui::Label* lblPesoPiastrella = nullptr;
  std::string strPeso;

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
  // How much of the weight shows (0..1, as its label's opacity): its colour on the face fades with
  // it. The night's dark sets it.
  void setVisibilitaPeso(float quanto);
  float visibilitaPeso() const { return visibilitaPeso_; }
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
  void aggiornaFaccia();
  void placeArrow(std::string_view token);

};

}  // namespace levels
