/*
 * Reads one level record, refuses it if its board cannot be built, and publishes only accepted
 * records to the shared values.
 */
#include "progress/CaricaLivello.h"

#include "levels/BoardCheck.h"
#include "progress/StaticValue.h"

namespace progress {

levels::LevelReadResult leggiLivelloGiocabile(std::string_view txtLivelli, int numero,
                                              const levels::JSLevel* giaGiocabile) {
  levels::LevelReadResult r = levels::JSLevelFileReader().leggi(txtLivelli, numero);
  if (r.level && !(giaGiocabile && *r.level == *giaGiocabile))
    if (const auto problemi = levels::problemiCostruzione(*r.level); !problemi.empty()) {
      r.reason = problemi.front();
      r.error = "line " + std::to_string(numero) + ": " + r.reason;
      // Clearing the record is what marks the refusal: caricaLivello tests nothing else.
      r.level.reset();
    }
  return r;
}

levels::LevelReadResult caricaLivello(StaticValue& sv, std::string_view txtLivelli, int numero,
                                      const levels::JSLevel* giaGiocabile) {
  levels::LevelReadResult r = leggiLivelloGiocabile(txtLivelli, numero, giaGiocabile);
  // Leaving before both assignments keeps the stored record and number paired.
  if (!r.level) return r;
  sv.livelloCaricato = r.level;
  sv.numLVLattuale = numero;
  return r;
}

}  // namespace progress
