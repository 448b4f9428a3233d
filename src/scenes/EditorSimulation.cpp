/*
 * Plays the level editor without a window and reports what it shows. The constructor assembles a
 * headless world, load() opens the editor scene in it, and each scripted move then acts on the
 * scene's objects and runs frames so that the effect can show. Tile presses, keys, button presses
 * and typing also append a record to events_, which report() returns beside the output text, the
 * panel and the tiles as they stand at that moment. The editor's objects are looked up in the
 * world at every use, so load() has to succeed before the moves find anything to act on.
 */
#include "scenes/EditorSimulation.h"

#include <cmath>

#include "editor/EditorManager.h"
#include "editor/EditorPiastrella.h"
#include "engine/World.h"
#include "engine/ui/UiAnimation.h"
#include "engine/ui/Widgets.h"
#include "levels/GameManager.h"
#include "levels/Piastrella.h"
#include "progress/StaticValue.h"
#include "scenes/Game.h"

namespace scenes {

using nlohmann::ordered_json;

// The frame time is the inverse of fps, so 60 gives steps of 1/60 s; a zero or negative fps falls
// back to 30 and cannot cause a division by zero.
EditorSimulation::EditorSimulation(EditorSimOptions options)
    : options_(std::move(options)),
      rt_(std::make_unique<engine::HeadlessRuntime>(
          engine::HeadlessRuntime::Options{1.f / (options_.fps > 0.f ? options_.fps : 30.f), options_.seed})) {
  GameConfig config;
  // Setting the optional makes assembleGame take this text and not load the levels resource.
  config.levelsText = options_.levelsText;
  config.levelsName = options_.levelsName;
  assembleGame(world(), std::move(config));
  setEditorLevelsFile(world(), options_.file);
}

EditorSimulation::~EditorSimulation() = default;

bool EditorSimulation::load(std::string& error) {
  // The tile count goes into the shared values before the scene opens, because the board is built
  // for the count it finds there. The level 1 passed to openScene below has no effect: only the
  // play scene reads a level.
  world().globals<progress::StaticValue>().nPiastrelle = options_.tiles;
  if (!openScene(world(), kEditorSceneNumber, 1, error)) return false;
  frame();
  return true;
}

void EditorSimulation::frame() { rt_->stepFrame(); }

// Searched anew at every call and null when the world holds no editor manager, so callers check it
// first.
editor::EditorManager* EditorSimulation::manager() const { return rt_->world().findComponent<editor::EditorManager>(); }

// Each link may be missing: the manager, its board, the tile at that index or the tile's editor
// component. Any of them gives null.
editor::EditorPiastrella* EditorSimulation::tile(int index) const {
  const editor::EditorManager* em = manager();
  levels::Piastrella* p = em && em->gm ? em->gm->piastrellaAt(index) : nullptr;
  return p ? p->getComponent<editor::EditorPiastrella>() : nullptr;
}

std::string EditorSimulation::output() const {
  const editor::EditorManager* em = manager();
  return em && em->lblOutputJson ? em->lblOutputJson->text() : std::string();
}

// A press that hits no tile is still recorded, with "pressed" false, and still runs its frame.
bool EditorSimulation::pressTile(int index) {
  const bool pressed = pressEditorTile(world(), index);
  events_.push_back({{"type", "tile"}, {"tile", index}, {"pressed", pressed}});
  frame();
  return pressed;
}

// Any character other than 'P' is taken as L; parseMoves lets only these two through. The key is
// held for one frame and a second frame runs without it, so two key moves in a row are two
// separate presses.
void EditorSimulation::pressKey(char key) {
  engine::InputFrame in;
  in.keysHeld.insert(key == 'P' ? engine::Key::P : engine::Key::L);
  rt_->setNextInput(std::move(in));
  frame();
  frame();  // let go of the key
  events_.push_back({{"type", "key"}, {"key", std::string(1, key)}});
}

// A button is preferred to a toggle on the same object. There is no waiting here: the object has
// to take the click now, or the event says "shown" false and the answer is false.
bool EditorSimulation::press(const std::string& name) {
  engine::GameObject* o = world().find(name);
  bool done = false;
  if (auto* b = o ? o->getComponent<engine::ui::Button>() : nullptr) done = b->click();
  else if (auto* t = o ? o->getComponent<engine::ui::Toggle>() : nullptr) done = t->toggle();
  events_.push_back({{"type", "press"}, {"button", name}, {"shown", done}});
  frame();
  return done;
}

// The text is set only in a field that is interactable at this moment; otherwise the field stays
// as it was and the event says "shown" false.
bool EditorSimulation::type(const std::string& name, const std::string& text) {
  engine::GameObject* o = world().find(name);
  auto* field = o ? o->getComponent<engine::ui::InputField>() : nullptr;
  const bool done = field && field->isInteractable();
  if (done) field->setText(text);
  events_.push_back({{"type", "type"}, {"field", name}, {"text", text}, {"shown", done}});
  frame();
  return done;
}

void EditorSimulation::wait(double seconds) {
  // Rounded to the nearest whole frame: at 30 fps 1 s is 30 frames, while 0.01 s is 0.3 of a frame
  // and runs none.
  const auto frames = static_cast<long long>(std::llround(seconds / static_cast<double>(rt_->frameTime())));
  for (long long i = 0; i < frames; ++i) frame();
}

// Stops at the first move that cannot be made; the moves before it keep their effects and events.
// Moves are numbered from 1 in the messages.
bool EditorSimulation::run(std::string& error) {
  for (std::size_t i = 0; i < options_.moves.size(); ++i) {
    const SimMove& m = options_.moves[i];
    const std::string where = "move " + std::to_string(i + 1) + " \"" + m.text + "\": ";
    switch (m.kind) {
      case SimMove::Kind::Wait: wait(m.seconds); break;
      case SimMove::Kind::Key: pressKey(m.key); break;
      case SimMove::Kind::Tile:
        if (!pressTile(m.tile)) {
          error = where + "the board has no tile " + std::to_string(m.tile) + " (the scene is \"" +
                  world().activeSceneName() + "\")";
          return false;
        }
        break;
      case SimMove::Kind::Press:
        if (!press(m.target)) {
          error = where + "no button or toggle \"" + m.target + "\" took a click (the scene is \"" +
                  world().activeSceneName() + "\")";
          return false;
        }
        break;
      case SimMove::Kind::Type:
        if (!type(m.target, m.typed)) {
          error = where + "no input field \"" + m.target + "\" took the text (the scene is \"" +
                  world().activeSceneName() + "\")";
          return false;
        }
        break;
      // Swipes, use: and store: moves come from the shared move parser but have no counterpart in
      // this scene, so they end the run.
      default:
        error = where + "swipes and power-ups are played in the play scene, not in the editor";
        return false;
    }
  }
  // Reached only when every move was made, so after a failure the report shows the editor right at
  // the failing move.
  wait(1.0);
  return true;
}

ordered_json EditorSimulation::report() const {
  ordered_json r;
  engine::World& w = rt_->world();
  r["scene"] = w.activeSceneName();
  r["output"] = output();
  // Without a manager the panel stays an empty object, so the "panel" key is there in either case.
  const editor::EditorManager* em = manager();
  ordered_json panel = ordered_json::object();
  if (em) {
    // A widget the manager does not have reads as an empty text or as off.
    auto field = [](const engine::ui::InputField* f) { return f ? f->text() : std::string(); };
    auto on = [](const engine::ui::Toggle* t) { return t && t->isOn(); };
    panel["caption"] = em->lblLevelSelect ? em->lblLevelSelect->text : "";
    panel["levels"] = em->lblNumLivelli ? em->lblNumLivelli->text : "";
    panel["livello"] = em->livello;
    panel["lblLivello"] = field(em->lblLivello);
    panel["lblSetBonusDiff"] = field(em->lblSetBonusDiff);
    panel["lblTimeToMove"] = field(em->lblTimeToMove);
    panel["lblDimensione"] = field(em->lblNPiastrelle);
    panel["toggleLuceGenerale"] = on(em->toggleLuceGenerale);
    panel["togglePowerKill"] = on(em->togglePowerKill);
    panel["togglePowerLuce"] = on(em->togglePowerLuce);
    panel["togglePowerTimer"] = on(em->togglePowerTimer);
    panel["togglePowerPeso"] = on(em->togglePowerPeso);
    panel["figures"] = em->lblStatistiche ? em->lblStatistiche->text : "";
    panel["status"] = em->lblEsito ? em->lblEsito->text : "";
  }
  r["panel"] = panel;
  r["nPiastrelle"] = w.globals<progress::StaticValue>().nPiastrelle;
  ordered_json tiles = ordered_json::array();
  for (const EditorTileView& t : editorTiles(w)) {
    ordered_json j;
    j["id"] = t.id;
    j["code"] = t.code;
    j["direction"] = t.direction;
    j["enemy"] = t.enemy;
    j["label"] = t.label;
    j["selected"] = t.selected;
    j["color"] = {t.color[0], t.color[1], t.color[2], t.color[3]};
    tiles.push_back(std::move(j));
  }
  r["tiles"] = tiles;
  r["events"] = events_;
  return r;
}

}  // namespace scenes
