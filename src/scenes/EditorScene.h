#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace scenes {

inline constexpr int kEditorSceneNumber = 2;
inline constexpr const char* kEditorSceneName = "p1Editor";

// Registers the editor scene: the board setup of the default board with an editing side on every
// tile, the editor's controller beside it, the side panel (level number, bonus, time per move,
// board size, light, power-ups, output, and the designer's save, open and play), the tool panel of
// sixteen buttons and their fields, lights and a camera over the whole board.
void registerEditorScene(engine::World& world);

// The pointer pressed on an object of the editor's board: the tile it belongs to toggles its
// selection. False when the object is no tile of the editor.
bool pressEditorObject(engine::World& world, engine::GameObject& object);
// The same for tile `index` of the board.
bool pressEditorTile(engine::World& world, int index);

// What the editor is given by the program: the check of a whole levels text (the problems, empty
// for none), the writing of the new text into the file (an empty answer, or why not) and the
// file's name for messages. Without them the editor's Save says there is no file.
struct EditorLevelsFile {
  std::function<std::vector<std::string>(std::string_view text)> check;
  std::function<std::string(const std::string& text)> write;
  std::string name;
};
void setEditorLevelsFile(engine::World& world, EditorLevelsFile file);
// Where the editor's copy button puts the output's text (the desktop's clipboard).
void setEditorClipboard(engine::World& world, std::function<void(const std::string&)> copy);

// The editor as a report reads it: the output field's text, and every tile's codes and colour.
struct EditorTileView {
  int id = 0;
  std::string code, direction, enemy, label;
  bool selected = false;
  float color[4] = {1.f, 1.f, 1.f, 1.f};
};
std::vector<EditorTileView> editorTiles(engine::World& world);

}  // namespace scenes
