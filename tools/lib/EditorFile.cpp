/*
 * Gives the level editor its check and write callbacks; a write goes through a temporary sibling
 * file, so the levels file itself is touched only by the final rename.
 */
#include "EditorFile.h"

#include <cstdio>
#include <fstream>
#include <system_error>

#include "LevelCheck.h"

namespace levelstool {

namespace fs = std::filesystem;

std::string replaceWithBackup(const fs::path& file, const std::string& text) {
  std::error_code ec;
  // Appending keeps the whole name, so levels.txt gives levels.txt.bak, and both siblings stay in
  // the file's own folder, where a rename needs no copy.
  const fs::path backup = fs::path(file) += ".bak";
  const fs::path temporary = fs::path(file) += ".new";
  if (fs::exists(file, ec)) {
    fs::copy_file(file, backup, fs::copy_options::overwrite_existing, ec);
    if (ec) return "cannot keep the old file as " + backup.string() + ": " + ec.message();
  }
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushed before the test, since a full disk may only show once buffered bytes go out.
    out.flush();
    if (!out) {
      out.close();
      fs::remove(temporary, ec);
      return "cannot write " + temporary.string();
    }
  }
  fs::rename(temporary, file, ec);
  if (ec) {
    // A separate code keeps the rename's error for the message.
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return "cannot replace " + file.string() + ": " + ec.message();
  }
  return {};
}

scenes::EditorLevelsFile editorLevelsFile(const fs::path& file) {
  scenes::EditorLevelsFile f;
  f.check = [](std::string_view text) {
    std::vector<std::string> out;
    for (const Problem& p : checkText(text))
      out.push_back(p.line > 0 ? "line " + std::to_string(p.line) + ": " + p.reason : p.reason);
    return out;
  };
  f.write = [file](const std::string& text) { return replaceWithBackup(file, text); };
  f.name = file.filename().string();
  return f;
}

}  // namespace levelstool
