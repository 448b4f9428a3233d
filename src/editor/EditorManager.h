#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "levels/JSLevel.h"

namespace engine::ui {
class InputField;
class Label;
class Toggle;
}  // namespace engine::ui

namespace levels {
class GameManager;
}

namespace editor {

class EditorPiastrella;

// The editor's controller, beside the board setup of the editor scene: the side panel with the
// level number, the bonus, the time per move, the light and the power-ups, the print action (key
// P) that turns the board into one record of the levels text, and the rebuild of the board with
// another tile count. Beyond printing, a designer can save the record into the levels file, see
// the board's cheapest cost and star thresholds as it changes, open a level of the file and try
// the board in the play scene.
class EditorManager : public engine::Component {
 public:
  static constexpr int kScenaEditor = 2;
  static constexpr int kScenaGioco = 1;

  levels::GameManager* gm = nullptr;
  engine::ui::Label* lblLevelSelect = nullptr;  // set by the scene
  engine::ui::InputField* lblLivello = nullptr;
  engine::ui::InputField* lblSetBonusDiff = nullptr;
  engine::ui::InputField* lblOutputJson = nullptr;
  engine::ui::InputField* lblNPiastrelle = nullptr;  // the object "lblDimensione"
  engine::ui::InputField* lblTimeToMove = nullptr;
  engine::ui::Toggle* toggleLuceGenerale = nullptr;
  engine::ui::Toggle* togglePowerPeso = nullptr;
  engine::ui::Toggle* togglePowerKill = nullptr;
  engine::ui::Toggle* togglePowerLuce = nullptr;
  engine::ui::Toggle* togglePowerTimer = nullptr;
  std::int32_t livello = 0;
  engine::ui::Label* lblNumLivelli = nullptr;  // set by the scene

  // The designer's additions, set by the scene: the live figures and the number of the level to open.
  engine::ui::Label* lblStatistiche = nullptr;
  engine::ui::InputField* lblApriLivello = nullptr;
  engine::ui::Label* lblEsito = nullptr;  // what the last save, open or play did

  void disabilitaPlayer();
  void stampaJsonLivello();
  void rigenera();
  void OnChangeLevelLabel();

  // The record the board and the panel make now, whatever the print's checks say; nothing when the
  // bonus or the time is not a whole number.
  std::optional<levels::JSLevel> recordComposto() const;
  // The live figures of recordComposto(), as the label shows them.
  std::string statistiche() const;

  // Writes the printed record into the levels file: appended as the next level, or in place of the
  // level of its number; refused when the print refuses or the file's check finds a problem.
  void OnClickSalva();
  // Shows the level of lblApriLivello's number from the levels text.
  void OnClickApri();
  // Plays the board in the play scene; its way back returns to this board.
  void OnClickProva();
  // Tells the designer, under the panel, what the last action did.
  void esito(const std::string& testo);

 protected:
  void start() override;
  void update() override;

 private:
  // The tiles' codes and enemies into the record's texts, in board order.
  void componi(std::string& piastrelle, std::string& nemici) const;
  std::string testoLivelli() const;
  // The output of the print action: the record's text, or its message; nothing when it stops.
  std::optional<std::string> stampa(std::optional<levels::JSLevel>* record) const;
  void mostraRecord(const levels::JSLevel& record);
  void ricaricaCon(const levels::JSLevel& record);
  void ricolora();

  std::string ultimaMisura_;  // the record the figures were last measured on
};

}  // namespace editor
