#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/HeadlessRuntime.h"
#include "scenes/EditorScene.h"
#include "scenes/MatchSimulation.h"

namespace editor {
class EditorManager;
class EditorPiastrella;
}  // namespace editor

namespace scenes {

struct EditorSimOptions {
  std::string levelsText;
  std::string levelsName = "levels";
  std::uint64_t seed = 0;
  float fps = 30.f;
  int tiles = 16;  // the board's tile count (nPiastrelle) when the editor opens
  // Moves: press:NAME (a button, or a toggle flipped), type:NAME=TEXT, tile:N, key:P, key:L, wait:S.
  std::vector<SimMove> moves;
  EditorLevelsFile file;  // where Save writes; none: Save says so
};

// Plays the editor scene headless: opens it on the default board, plays the moves as the author's
// pointer, keys and typing, and reports what the editor shows.
class EditorSimulation {
 public:
  explicit EditorSimulation(EditorSimOptions options);
  ~EditorSimulation();

  // Opens the editor and runs its first frame; false with the reason.
  bool load(std::string& error);
  // Plays the moves, then 1 s more; false with the move and why when one cannot be made.
  bool run(std::string& error);

  // One move now. A tile press, a key, a button or toggle by object name, typing into a field.
  bool pressTile(int index);
  void pressKey(char key);
  bool press(const std::string& name);
  bool type(const std::string& name, const std::string& text);
  void wait(double seconds);

  // The scene, the output field's text, the side panel's fields and toggles, the live figures and
  // every tile's codes, label and colour.
  nlohmann::ordered_json report() const;

  engine::World& world() { return rt_->world(); }
  engine::HeadlessRuntime& runtime() { return *rt_; }
  editor::EditorManager* manager() const;
  editor::EditorPiastrella* tile(int index) const;
  std::string output() const;

 private:
  void frame();

  EditorSimOptions options_;
  std::unique_ptr<engine::HeadlessRuntime> rt_;
  nlohmann::ordered_json events_ = nlohmann::ordered_json::array();
};

}  // namespace scenes
