// The command lines: passo's options and the simulator's move and panel lists. Any words give
// either what they mean or a reason, never both and never neither, and the same words always the
// same answer.

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "app/CommandLine.h"
#include "scenes/MatchSimulation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The words of a command line, one per NUL-separated piece.
  std::vector<std::string> args(1);
  for (char c : text) {
    if (c == '\0') args.emplace_back();
    else args.back() += c;
  }
  std::string error;
  const auto command = app::parseCommandLine(args, error);
  fuzz::require(command.has_value() == error.empty(), "passo's options give a meaning or a reason", text + " -> " + error);
  std::string again;
  fuzz::require(app::parseCommandLine(args, again).has_value() == command.has_value() && again == error,
                "the same options, the same answer", text);

  for (const std::string& words : args) {
    std::string why;
    const auto moves = scenes::parseMoves(words, why);
    fuzz::require(moves.has_value() == why.empty(), "moves give a meaning or a reason", words + " -> " + why);
    if (moves) fuzz::require(moves->size() <= words.size(), "no more moves than characters", words);
    why.clear();
    const auto presses = scenes::parsePanelPresses(words, why);
    fuzz::require(presses.has_value() == why.empty(), "panel buttons give a meaning or a reason", words + " -> " + why);
  }
  return 0;
}
