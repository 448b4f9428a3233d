#pragma once

#include <filesystem>

#include "scenes/EditorScene.h"

namespace levelstool {

// The levels file the editor saves into: a new text is checked as `passo-levels check` checks a
// file (every problem as "line N: reason"), and written in place of the file only when it has none.
// Writing keeps the file's previous text as FILE.bak and replaces the file in one rename, so a
// failed write leaves the old file whole.
scenes::EditorLevelsFile editorLevelsFile(const std::filesystem::path& file);

// The write alone: "" when the file now holds `text`, or why not.
std::string replaceWithBackup(const std::filesystem::path& file, const std::string& text);

}  // namespace levelstool
