// The stored texts of the progress: the progress string and the moment of the last life. Whatever
// a server reply or a damaged store brings, reading never fails, what the game writes back always
// ends with "-" and reads back as what it wrote, and a moment read once reads the same after
// writing it again.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "progress/DataOra.h"
#include "progress/ProgressoLivelli.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  const int livello = in.range(-2, 70);
  const int stelle = in.range(1, 3);
  const std::string text(in.rest());
  const std::string detail = "\"" + text + "\"";

  const std::vector<int> voci = progress::vociProgresso(text);
  fuzz::require(!voci.empty(), "a progress string has at least one entry", detail);
  const std::vector<int> completati = progress::stelleLivelliCompletati(text);
  fuzz::require(static_cast<int>(completati.size()) == progress::livelliCompletati(text), "the count of completed levels", detail);
  fuzz::require(completati.size() <= voci.size(), "no more completed levels than entries", detail);

  const std::string scritto = progress::scriviVoci(voci);
  fuzz::require(!scritto.empty() && scritto.back() == '-', "a written progress string ends with \"-\"", scritto);
  fuzz::require(progress::vociProgresso(scritto) == voci, "a written progress string reads back", scritto);

  const progress::EsitoProgresso esito = progress::aggiornaProgresso(text, livello, stelle);
  if (esito.cambiato) {
    fuzz::require(!esito.statusLVL.empty() && esito.statusLVL.back() == '-', "a stored progress string ends with \"-\"",
                  detail + " -> " + esito.statusLVL);
    const std::vector<int> dopo = progress::vociProgresso(esito.statusLVL);
    fuzz::require(livello >= 1, "a level number below 1 changes nothing", detail);
    // The first completion of a level past the entries appends it; else the level's entry is raised.
    const bool appended = livello > static_cast<int>(voci.size());
    fuzz::require(esito.primoCompletamento == appended, "a first completion is one past the entries", detail);
    const std::size_t at = appended ? voci.size() : static_cast<std::size_t>(livello - 1);
    fuzz::require(dopo.size() == (appended ? voci.size() + 1 : voci.size()) && dopo[at] == stelle,
                  "the won level holds its stars", detail + " -> " + esito.statusLVL);
  } else {
    fuzz::require(esito.statusLVL == text, "nothing changed, nothing rewritten", detail);
  }

  if (const auto momento = progress::dataOra::leggi(text)) {
    const std::string scritta = progress::dataOra::formatta(*momento);
    const auto riletto = progress::dataOra::leggi(scritta);
    fuzz::require(riletto.has_value(), "a written moment reads back", scritta);
    fuzz::require(*riletto == std::chrono::floor<std::chrono::seconds>(*momento), "the same moment", detail + " -> " + scritta);
  }
  return 0;
}
