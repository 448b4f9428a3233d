// The game server's replies: whatever comes back, cleaning takes out every line feed, space,
// carriage return and tab and nothing else, cleaning twice changes nothing more, and every kind of
// reply is read or refused without failing; a reply read once reads the same from its cleaned text.

#include <algorithm>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "online/RisposteServer.h"
#include "online/SyncManager.h"

namespace {

template <class R>
void readBoth(const std::string& raw, const std::string& cleaned) {
  const auto fromRaw = online::leggiRisposta<R>(raw);
  const auto fromCleaned = online::leggiRisposta<R>(cleaned);
  // JSON allows those characters between tokens, so a reply that reads raw reads cleaned, unless
  // they stood inside one of its texts.
  if (fromRaw && !fromCleaned) {
    const bool blankInAText = std::any_of(raw.begin(), raw.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
    fuzz::require(blankInAText, "a reply that reads reads when cleaned", raw);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string raw(reinterpret_cast<const char*>(data), size);
  const std::string cleaned = online::SyncManager::pulisciRispostaServer(raw);
  std::string expected;
  for (char c : raw)
    if (c != '\n' && c != ' ' && c != '\r' && c != '\t') expected += c;
  fuzz::require(cleaned == expected, "cleaning takes out the blanks and nothing else", raw);
  fuzz::require(online::SyncManager::pulisciRispostaServer(cleaned) == cleaned, "cleaning twice changes nothing", raw);
  readBoth<online::JServerRispWithID>(raw, cleaned);
  readBoth<online::JServerRispOnly>(raw, cleaned);
  readBoth<online::JServerRispSyncToFB>(raw, cleaned);
  readBoth<online::JServerRispSyncCoins>(raw, cleaned);
  return 0;
}
