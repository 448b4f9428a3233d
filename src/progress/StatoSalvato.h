#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/Clock.h"
#include "engine/Settings.h"
#include "progress/ProgressoLivelli.h"

namespace progress {

// The names under which the game keeps what must survive a restart. They are also what a device
// already holds and what the game server and the power-up packs call them, so they never change.
namespace chiavi {
inline constexpr std::string_view primoAvvio = "primoAvvio";        // int: 1 once the first-run grant was given
inline constexpr std::string_view nVite = "nVite";                  // int: lives available, 0..5
inline constexpr std::string_view timeUltimaVitaUsata = "timeUltimaVitaUsata";  // text: the next life counts from here
inline constexpr std::string_view statusLVL = "statusLVL";          // text: stars per completed level, "3-1-2-"
inline constexpr std::string_view nTentativiLVL = "nTentativiLVL";  // int: failed attempts at the next level
inline constexpr std::string_view nCoins = "nCoins";                // int: coins owned
inline constexpr std::string_view powTimer = "powTimer";            // int: power-up stocks, named as their packs
inline constexpr std::string_view powKillEnemy = "powKillEnemy";
inline constexpr std::string_view powFreeze = "powFreeze";
inline constexpr std::string_view powLuci = "powLuci";
inline constexpr std::string_view powPeso = "powPeso";
inline constexpr std::string_view idInstallazione = "idInstallazione";  // int: given by the game server, 0 = none yet
inline constexpr std::string_view idFacebook = "idFacebook";        // text: linked social account, "0" = none
inline constexpr std::string_view fbauth = "fbauth";                // int: 1 = logged in with the social network
inline constexpr std::string_view musicaOn = "musicaOn";            // int: 1 = music on
inline constexpr std::string_view suoniOn = "suoniOn";              // int: 1 = sound effects on
// text: the paid coin packs the game server has not confirmed, a JSON list (online/CreditiInSospeso.h)
inline constexpr std::string_view creditiInSospeso = "creditiInSospeso";
}  // namespace chiavi

// What each key reads as while it is absent. "timeUltimaVitaUsata" has none here: it reads as the
// present moment, which only a clock can give (see ContatoreVite).
namespace predefiniti {
inline constexpr int primoAvvio = 0;
inline constexpr int nVite = 0;
inline constexpr std::string_view statusLVL = kProgressoIniziale;  // no level completed
inline constexpr int nTentativiLVL = 0;
inline constexpr int nCoins = 0;
inline constexpr int powerUp = 0;  // each of the five stocks
inline constexpr int idInstallazione = 0;
inline constexpr std::string_view idFacebook = "0";
inline constexpr int fbauth = 0;
inline constexpr int musicaOn = 1;
inline constexpr int suoniOn = 1;
}  // namespace predefiniti

// The most lives a player can hold.
inline constexpr int maxVite = 5;

// Typed reads and writes of the stored keys, each read with its default. Holds a reference to the
// store, so it is cheap to make where it is needed and must not outlive the store.
class StatoSalvato {
 public:
  explicit StatoSalvato(engine::SettingsStore& store) : store_(store) {}

  bool primoAvvioFatto() const;

  int vite() const;
  void setVite(int n);

  // The stored moment from which the next life is counted; nothing when it is absent or its text
  // cannot be read (the latter is logged as a warning).
  std::optional<engine::Clock::TimePoint> timeUltimaVitaUsata() const;
  // Stores the moment to whole seconds (see DataOra.h).
  void setTimeUltimaVitaUsata(engine::Clock::TimePoint momento);

  std::string statusLVL() const;
  void setStatusLVL(std::string_view progresso);

  int tentativiLVL() const;
  void setTentativiLVL(int n);

  int coins() const;
  void setCoins(int n);

  // A power-up stock by its pack name (chiavi::powTimer ... chiavi::powPeso).
  int powerUp(std::string_view nomePowerUp) const;
  void setPowerUp(std::string_view nomePowerUp, int n);

  int idInstallazione() const;
  void setIdInstallazione(int id);

  std::string idFacebook() const;
  void setIdFacebook(std::string_view id);

  bool fbauth() const;
  void setFbauth(bool autenticato);

  bool musicaOn() const;
  void setMusicaOn(bool on);
  bool suoniOn() const;
  void setSuoniOn(bool on);

 private:
  engine::SettingsStore& store_;
};

// The first-run grant: when "primoAvvio" is 0, stores 5 lives and the starting power-ups and marks
// the grant as given. Returns whether it granted; once given it is never repeated, whatever the
// stocks hold by then. Coins and progress stay absent and read as their defaults.
bool concediPrimoAvvio(engine::SettingsStore& store);

}  // namespace progress
