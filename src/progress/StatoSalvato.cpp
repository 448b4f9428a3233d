/*
 * Maps each piece of saved progress to its key and default in the settings store. Nothing is
 * cached, so separate StatoSalvato objects on one store see each other's writes. Values pass
 * through without range checks: limits such as 0 to 5 lives are up to the callers. The first-run
 * grant at the end writes to the store directly and depends on the order of its writes.
 */
#include "progress/StatoSalvato.h"

#include "engine/Log.h"
#include "progress/DataOra.h"

namespace progress {

bool StatoSalvato::primoAvvioFatto() const { return store_.getInt(chiavi::primoAvvio, predefiniti::primoAvvio) != 0; }

int StatoSalvato::vite() const { return store_.getInt(chiavi::nVite, predefiniti::nVite); }
void StatoSalvato::setVite(int n) { store_.setInt(chiavi::nVite, n); }

std::optional<engine::Clock::TimePoint> StatoSalvato::timeUltimaVitaUsata() const {
  // Tested first so that an absent key, normal before any life is used, returns nothing without a
  // warning; unreadable text returns nothing too, but is logged.
  if (!store_.hasKey(chiavi::timeUltimaVitaUsata)) return std::nullopt;
  const std::string testo = store_.getString(chiavi::timeUltimaVitaUsata);
  auto momento = dataOra::leggi(testo);
  if (!momento) engine::log::warning("timeUltimaVitaUsata illeggibile: \"" + testo + "\"");
  return momento;
}

void StatoSalvato::setTimeUltimaVitaUsata(engine::Clock::TimePoint momento) {
  store_.setString(chiavi::timeUltimaVitaUsata, dataOra::formatta(momento));
}

std::string StatoSalvato::statusLVL() const { return store_.getString(chiavi::statusLVL, predefiniti::statusLVL); }
void StatoSalvato::setStatusLVL(std::string_view progresso) { store_.setString(chiavi::statusLVL, progresso); }

int StatoSalvato::tentativiLVL() const { return store_.getInt(chiavi::nTentativiLVL, predefiniti::nTentativiLVL); }
void StatoSalvato::setTentativiLVL(int n) { store_.setInt(chiavi::nTentativiLVL, n); }

int StatoSalvato::coins() const { return store_.getInt(chiavi::nCoins, predefiniti::nCoins); }
void StatoSalvato::setCoins(int n) { store_.setInt(chiavi::nCoins, n); }

// The name serves as the key unchecked, so a misspelt one reads as an empty stock of 0.
int StatoSalvato::powerUp(std::string_view nomePowerUp) const { return store_.getInt(nomePowerUp, predefiniti::powerUp); }
void StatoSalvato::setPowerUp(std::string_view nomePowerUp, int n) { store_.setInt(nomePowerUp, n); }

int StatoSalvato::idInstallazione() const {
  return store_.getInt(chiavi::idInstallazione, predefiniti::idInstallazione);
}
void StatoSalvato::setIdInstallazione(int id) { store_.setInt(chiavi::idInstallazione, id); }

std::string StatoSalvato::idFacebook() const { return store_.getString(chiavi::idFacebook, predefiniti::idFacebook); }
void StatoSalvato::setIdFacebook(std::string_view id) { store_.setString(chiavi::idFacebook, id); }

// Switches are kept as integers: any value but 0 reads as true, and the setter writes 1 or 0.
bool StatoSalvato::fbauth() const { return store_.getInt(chiavi::fbauth, predefiniti::fbauth) != 0; }
void StatoSalvato::setFbauth(bool autenticato) { store_.setInt(chiavi::fbauth, autenticato ? 1 : 0); }

// Unlike the login flag, music and sounds default to 1, so a device with no stored choice starts
// with both on.
bool StatoSalvato::musicaOn() const { return store_.getInt(chiavi::musicaOn, predefiniti::musicaOn) != 0; }
void StatoSalvato::setMusicaOn(bool on) { store_.setInt(chiavi::musicaOn, on ? 1 : 0); }
bool StatoSalvato::suoniOn() const { return store_.getInt(chiavi::suoniOn, predefiniti::suoniOn) != 0; }
void StatoSalvato::setSuoniOn(bool on) { store_.setInt(chiavi::suoniOn, on ? 1 : 0); }

bool concediPrimoAvvio(engine::SettingsStore& store) {
  if (store.getInt(chiavi::primoAvvio, predefiniti::primoAvvio) != 0) return false;
  // Always written in this order: "primoAvvio" comes before the freeze stock, so a run cut short
  // between the two keeps the rest of the grant and is not granted again.
  store.setInt(chiavi::nVite, maxVite);
  // These writes set amounts instead of adding to them. A run cut short before "primoAvvio" is
  // written repeats the grant at the next start, and powTimer still ends at 2, not 4.
  store.setInt(chiavi::powTimer, 2);
  store.setInt(chiavi::powKillEnemy, 1);
  store.setInt(chiavi::powLuci, 1);
  store.setInt(chiavi::powPeso, 1);
  store.setInt(chiavi::primoAvvio, 1);
  store.setInt(chiavi::powFreeze, 2);
  return true;
}

}  // namespace progress
