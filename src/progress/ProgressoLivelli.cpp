/*
 * Turns the dash-separated progress string into star counts and back. Readers pass it through
 * resto, which settles the ending, then pezzi, which splits it, then stelle, which converts one
 * piece. aggiornaProgresso works on the pieces as text, so entries it does not raise keep their
 * exact spelling.
 */
#include "progress/ProgressoLivelli.h"

#include <charconv>
#include <cstddef>

#include "engine/Log.h"

namespace progress {
namespace {

// The string without its final "-". A string with no piece at all is replaced by the default; one
// that only lacks its final "-" keeps its levels, since dropping them would let the next win
// overwrite stars that were earned.
std::string_view resto(std::string_view statusLVL) {
  // The returned view points into the caller's characters or the constant, so the caller's string
  // must outlive it.
  if (statusLVL.empty() || statusLVL == "-") {
    engine::log::warning("statusLVL vuoto, letto come \"" + std::string(kProgressoIniziale) + "\": \"" +
                         std::string(statusLVL) + "\"");
    statusLVL = kProgressoIniziale;
  } else if (statusLVL.back() != '-') {
    engine::log::warning("statusLVL senza \"-\" finale, letto con i suoi livelli: \"" + std::string(statusLVL) + "\"");
    return statusLVL;
  }
  statusLVL.remove_suffix(1);
  return statusLVL;
}

std::vector<std::string_view> pezzi(std::string_view resto) {
  std::vector<std::string_view> out;
  for (;;) {
    // With no dash left, substr takes the whole remainder, so at least one piece comes out,
    // possibly empty: "3--2" gives "3", "" and "2".
    const std::size_t trattino = resto.find('-');
    out.push_back(resto.substr(0, trattino));
    if (trattino == std::string_view::npos) return out;
    resto.remove_prefix(trattino + 1);
  }
}

int stelle(std::string_view pezzo) {
  int valore = 0;
  const auto [fine, errore] = std::from_chars(pezzo.data(), pezzo.data() + pezzo.size(), valore);
  // from_chars stops at the first character it cannot use: "3x" yields 3 with fine before the end,
  // so the whole piece must be consumed to count. A number too large for int also gives 0.
  if (pezzo.empty() || errore != std::errc() || fine != pezzo.data() + pezzo.size()) return 0;
  return valore;
}

}  // namespace

std::vector<int> vociProgresso(std::string_view statusLVL) {
  std::vector<int> voci;
  for (std::string_view pezzo : pezzi(resto(statusLVL))) voci.push_back(stelle(pezzo));
  return voci;
}

std::vector<int> stelleLivelliCompletati(std::string_view statusLVL) {
  const std::string_view r = resto(statusLVL);
  if (r.size() == 1) {
    // A single character is the default "0" or one completed level.
    const int s = stelle(r);
    return s > 0 ? std::vector<int>{s} : std::vector<int>{};
  }
  std::vector<int> voci;
  for (std::string_view pezzo : pezzi(r)) voci.push_back(stelle(pezzo));
  return voci;
}

int livelliCompletati(std::string_view statusLVL) {
  return static_cast<int>(stelleLivelliCompletati(statusLVL).size());
}

std::string scriviVoci(const std::vector<int>& voci) {
  if (voci.empty()) return std::string(kProgressoIniziale);
  std::string out;
  for (int v : voci) out += std::to_string(v) + "-";
  return out;
}

EsitoProgresso aggiornaProgresso(const std::string& statusLVL, int livello, int nStelle) {
  EsitoProgresso risultato{statusLVL, false, false};
  if (livello < 1) return risultato;
  const std::string_view r = resto(statusLVL);
  std::vector<std::string_view> voci = pezzi(r);
  const std::string nuove = std::to_string(nStelle);

  if (static_cast<std::size_t>(livello) > voci.size()) {
    // One entry is added however far ahead the level is: "3-1-" with level 7 won at 2 stars
    // becomes "3-1-2-".
    risultato.statusLVL = std::string(r) + "-" + nuove + "-";
    risultato.cambiato = true;
    risultato.primoCompletamento = true;
  } else if (voci.size() == 1 && voci[0] == "0") {
    // Only level 1 gets here, and it is written without comparing stars.
    risultato.statusLVL = nuove + "-";
    risultato.cambiato = true;
  } else if (nStelle > stelle(voci[static_cast<std::size_t>(livello) - 1])) {
    // The entry is only a view of nuove, which must stay alive until the loop below has copied it.
    voci[static_cast<std::size_t>(livello) - 1] = nuove;
    std::string riscritta;
    for (std::string_view v : voci) riscritta.append(v).append("-");
    risultato.statusLVL = std::move(riscritta);
    risultato.cambiato = true;
  }
  return risultato;
}

}  // namespace progress
