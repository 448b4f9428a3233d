#pragma once

// Temporary levels files and in-process runs of the passo-levels program for the tool tests.

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TestFolder.h"
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "lib/LevelTool.h"

namespace tool_test {

namespace fs = std::filesystem;

inline fs::path freshTestFolder() { return test_support::freshTestFolder("tools"); }

// Writes the bytes as they are: no line feed is added at the end.
inline std::string writeFile(const fs::path& dir, const std::string& name, std::string_view bytes) {
  const fs::path file = dir / name;
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return file.string();
}

// One levels line: a record with the given members (the rest absent).
inline std::string record(int level, int dimensione, const std::string& piastrelle, const std::string& more = "") {
  return "{\"level\":" + std::to_string(level) + ",\"dimensione\":" + std::to_string(dimensione) +
         ",\"piastrelle\":\"" + piastrelle + "\"" + (more.empty() ? "" : "," + more) + "}";
}

struct Run {
  int status = -1;
  std::string out, err;

  // The lines written to err.
  std::vector<std::string> errLines() const {
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
};

inline Run run(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  Run r;
  r.status = levelstool::runLevelTool(args, out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

}  // namespace tool_test
