// What the reference server reads from a request before its rules see it: the form of the body,
// the numbers in it and the progress string. A form read once reads the same from its own
// encoding; a number or a progress the server accepts is the one it would write itself; the
// server's reading of a progress never gives more than the game's own reading of it.

#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "progress/ProgressoLivelli.h"
#include "server/Form.h"
#include "server/Progress.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  if (const auto form = server::parseForm(text)) {
    std::string encoded;
    for (const auto& [name, value] : *form) {
      if (!encoded.empty()) encoded += '&';
      encoded += server::encodeForm({{name, value}});
    }
    const auto again = server::parseForm(encoded);
    fuzz::require(again && *again == *form, "a form read from its own encoding is the same", text + " -> " + encoded);
  }

  if (const auto n = server::parseInteger(text, INT64_MIN, INT64_MAX))
    fuzz::require(std::to_string(*n) == text, "a number the server takes is written as the client writes it", text);

  if (const auto progress = server::readProgress(text)) {
    fuzz::require(progress->size() <= server::kMostLevels, "no more levels than the server keeps", text);
    const std::string written = server::writeProgress(*progress);
    fuzz::require(server::readProgress(written) == progress, "a written progress reads back", written);
    // What the server keeps, the game reads as the same completed levels.
    if (!progress->empty())
      fuzz::require(progress::vociProgresso(written) == *progress, "the game reads what the server writes", written);
    const auto merged = server::mergeProgress(*progress, *progress);
    fuzz::require(merged == *progress, "a progress merged with itself is itself", text);
  }
  return 0;
}
