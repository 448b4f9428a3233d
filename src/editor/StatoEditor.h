#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "levels/JSLevel.h"

namespace editor {

// What the editor keeps across its own reloads and a trial match: the levels text it reads and
// saves into, the board to show at the next set-up, and how the program lets it write the file.
// Reach it as world.globals<StatoEditor>().
struct StatoEditor {
  // The levels text; set once by the scene from the game's assembly, then by each save.
  std::optional<std::string> testoLivelli;

  // The board and panel the next set-up of the editor shows instead of the default board (a level
  // opened from the file, or the edits kept over a trial match), taken once.
  struct Pannello {
    levels::JSLevel record;
    std::string livello, bonus, tempo;  // the side panel's fields as they were typed
  };
  std::optional<Pannello> daMostrare;

  // The play scene was opened by the editor's Play: its way back leads to the editor.
  bool provaInCorso = false;

  // The file behind the levels text, installed by the program: the problems of a whole levels
  // text (as the level tool's check finds them; empty: none), and the writing of a new text (an
  // empty answer, or why it failed). Without them the editor has nowhere to save.
  std::function<std::vector<std::string>(std::string_view testo)> controlla;
  std::function<std::string(const std::string& testo)> scrivi;
  std::string nomeFile;  // how messages name the file
};

}  // namespace editor
