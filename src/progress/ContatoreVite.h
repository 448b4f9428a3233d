#pragma once

#include <string>

#include "engine/Clock.h"
#include "engine/Settings.h"
#include "progress/StatoSalvato.h"

namespace progress {

using Durata = engine::Clock::TimePoint::duration;

// The player's lives: a stock of at most 5 kept under "nVite", one spent at the start of every
// match and given back by a win, one coming back for every period of real time (15 minutes)
// counted from the moment kept under "timeUltimaVitaUsata". The start scene and the end of the
// match each hold one over the same store; the stored values are the truth, the in-memory ones are
// what this counter last read or wrote.
class ContatoreVite {
 public:
  // minutiPerVita is StaticValue::minutiToGetNuovaVita; a value that is not a positive number
  // falls back to 15 (logged). The in-memory stock starts as the stored one.
  ContatoreVite(engine::SettingsStore& settings, const engine::Clock& clock, float minutiPerVita);

  // Brings the stock up to date with the lives earned by waiting and returns it. A full stock (5
  // or more) is returned as it is. Otherwise every whole period between the stored moment and now
  // earns a life (up to 5), in either direction: a stored moment in the future, left by a device
  // clock that was set back, counts like a past one. When lives are earned the stored moment
  // becomes now, so the part of a period already waited is not carried over.
  int getUpViteDisponibili();

  // Takes the life of a match that starts (call getUpViteDisponibili just before): from a full
  // stock the waiting starts now; the stock never goes below 0.
  void setUsaVitaInPartita();

  // Gives the life of a won match back, unless the stock is full after bringing it up to date.
  // The stored moment is left alone.
  void restituisciVitaPartitaVinta();

  struct Countdown {
    std::string testo;     // the time to the next life, "07:45" or "1:07:45"
    bool scaduto = false;  // the time is over: call getUpViteDisponibili to add the life
  };
  // The countdown of the start scene, from the moment as last read or written. Only meaningful
  // while the stock is not full.
  Countdown testoCountdown() const;

  bool viteAlCompleto() const { return nViteDisponibili >= maxVite; }

  // The stock and the moment as this counter last read or wrote them (the moment to whole
  // seconds, as stored). Read them; the operations above keep them.
  int nViteDisponibili = 0;
  engine::Clock::TimePoint timeUltimaVitaUsata;

 private:
  Durata periodo() const;
  void salvaMomento(engine::Clock::TimePoint momento);

  StatoSalvato stato_;
  const engine::Clock& clock_;
  float minutiPerVita_;
};

// A span of time as the countdown shows it, its sign dropped and cut to whole seconds: minutes and
// seconds as two digits each when it is under an hour ("07:45"), else hours (days counted as 24
// hours), minutes and seconds ("1:07:45", "26:00:00").
std::string testoDurata(Durata durata);

}  // namespace progress
