#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "levels/WeightCode.h"

namespace engine {
class GameObject;
namespace ui {
class Button;
class InputField;
}  // namespace ui
}  // namespace engine

namespace levels {
class GameManager;
class Piastrella;
}  // namespace levels

namespace editor {

// The editing side of one tile of the editor's board, beside its Piastrella. The pointer selects
// and deselects the tile; the buttons of the shared tool panel reach every tile, and each selected
// tile rewrites its code, its forced direction or its enemy. A selected tile is green; a deselected
// one takes the colour of its code, redder the heavier.
class EditorPiastrella : public engine::Component {
 public:
  enum class NEMICI { BUNNY = 0, ZOE = 1, ELLEPHANT = 2 };

  // The tool panel's buttons by object name, in the order of their table.
  static constexpr std::array<const char*, 16> kNomiPulsanti{
      "btnSetRandom", "btnSetValue", "btnSetNulla", "btnSetDest",   "btnSetStart", "btnSet",
      "btnZoe",       "btnBunny",    "btnEllephant", "btnSoloSu",   "btnSoloGiu",  "btnSoloDx",
      "btnSoloSx",    "btnSelectPlus", "btnDeselect", "btnSelezionaTutto"};

  levels::Piastrella* p = nullptr;
  engine::ui::InputField* lblRandFrom = nullptr;
  engine::ui::InputField* lblRandTo = nullptr;
  engine::ui::InputField* lblSetValore = nullptr;
  engine::ui::InputField* lblSelectDirezione = nullptr;
  engine::ui::InputField* lblSet = nullptr;
  // Enemy templates, from the board setup's arrTipoEnemy (1, 0 and 2).
  std::string enemyZoe, enemyBunny, enemyEllephant;
  std::string partFreccia = "FrecciaPart";  // set by the scene
  std::array<engine::ui::Button*, 16> pulsanti{};  // the tool panel, by kNomiPulsanti
  levels::GameManager* gm = nullptr;

  std::string strEnemy;                            // "B-12", "Z-3", "E-0"; empty: no enemy
  engine::Ref<engine::GameObject> e;               // the enemy standing on the tile
  engine::Ref<engine::GameObject> partFrecciaInst; // the arrow of the forced direction
  std::string strForzaDirezione;                   // "F-S-", "F-G-", "F-SX-", "F-DX-"; empty: none
  bool isAttiva = false;

  bool pAttiva() const { return isAttiva; }
  // Selects (green, the label's text copied into lblSet) or deselects (coloured by the code).
  void pAttiva(bool attiva);
  void setPAttiva() { pAttiva(true); }

  // The pointer pressed on the tile.
  void premutoDalPuntatore();

  void OnClickSetRand();
  void OnClickSetValue();
  void OnClickSetNulla();
  void OnClickSetDest();
  void OnClickSetStart();
  void OnClickSet();
  void OnClickBtnEnemy(NEMICI tipoNemico);
  void OnClickBtnForzaDirezione(levels::VICINI direzione);
  void OnClickSelectPlus();
  void selezionaDirezione(std::vector<std::string> direzioni);
  // Colours the tile by the parts of its code (split at "-").
  void coloraPiastrella(const std::vector<std::string>& parti);
  void scriviValSuPiastrella();

  // Shows a code of a level record on the tile: a leading forced direction becomes the tile's
  // arrow, the rest its code. Puts an enemy of that kind on the tile.
  void impostaDaRecord(std::string_view codiceIntero);
  void mettiNemico(NEMICI tipoNemico);

  // The tile's code (strPeso of its Piastrella).
  const std::string& codice() const;
  void setCodice(std::string codice);

 protected:
  void awake() override;
  void start() override;
  void update() override;

 private:
  void collegaPulsanti();
  void togliNemico();
  void mettiFreccia(levels::VICINI direzione);
};

}  // namespace editor
