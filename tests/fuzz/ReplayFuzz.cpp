// The replay reader, on any text a player may send: it reads a replay or says why not, never
// fails otherwise, and a replay it reads is written and read back to the same file.

#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "scenes/Replay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto replay = scenes::Replay::fromJson(text, error);
  fuzz::require(replay.has_value() == error.empty(), "a replay or a reason", error);
  if (!replay) return 0;
  const std::string written = replay->toJson().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  std::string again;
  const auto reread = scenes::Replay::fromJson(written, again);
  fuzz::require(reread.has_value(), "a written replay reads back", again);
  fuzz::require(reread->toJson().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) == written,
                "a replay read, written and read again is the same", written);
  return 0;
}
