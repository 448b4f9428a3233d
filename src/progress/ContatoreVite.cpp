#include "progress/ContatoreVite.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "engine/Log.h"

namespace progress {
namespace {

constexpr float minutiPredefiniti = 15.f;

}  // namespace

ContatoreVite::ContatoreVite(engine::SettingsStore& settings, const engine::Clock& clock, float minutiPerVita)
    : stato_(settings), clock_(clock), minutiPerVita_(minutiPerVita) {
  if (!std::isfinite(minutiPerVita_) || minutiPerVita_ <= 0.f) {
    engine::log::warning("minuti per vita non validi (" + std::to_string(minutiPerVita_) + "), uso 15");
    minutiPerVita_ = minutiPredefiniti;
  }
  nViteDisponibili = stato_.vite();
  timeUltimaVitaUsata = clock_.now();
}

Durata ContatoreVite::periodo() const {
  return std::chrono::duration_cast<Durata>(
      std::chrono::duration<double, std::ratio<60>>(static_cast<double>(minutiPerVita_)));
}

void ContatoreVite::salvaMomento(engine::Clock::TimePoint momento) {
  stato_.setTimeUltimaVitaUsata(momento);
  // Keep what a later read gives back: the stored text holds whole seconds.
  timeUltimaVitaUsata = std::chrono::floor<std::chrono::seconds>(momento);
}

int ContatoreVite::getUpViteDisponibili() {
  int n = stato_.vite();
  nViteDisponibili = n;
  if (n >= maxVite) return n;

  const auto adesso = clock_.now();
  if (auto letto = stato_.timeUltimaVitaUsata()) {
    timeUltimaVitaUsata = *letto;
  } else {
    // An absent or unreadable moment counts as now. It is stored as well: were it only assumed,
    // every later check would assume a new now and the stock would never refill.
    salvaMomento(adesso);
  }

  const double minuti = std::chrono::duration<double, std::ratio<60>>(timeUltimaVitaUsata - adesso).count();
  const float periodi = std::fabs(static_cast<float>(minuti) / minutiPerVita_);
  if (periodi >= 1.f) {
    // Held within a range an integer can take; far more than enough to fill any stock.
    const auto guadagnate = static_cast<std::int64_t>(std::min(std::floor(periodi), 1e9f));
    n = static_cast<int>(std::min<std::int64_t>(std::int64_t{n} + guadagnate, maxVite));
    stato_.setVite(n);
    nViteDisponibili = n;
    // The next life counts from now. For a moment in the past that is the moment moved forward by
    // the whole span waited; a moment in the future (the device clock was set back) has had its
    // distance paid out in lives too, and moving it further forward by that span would pay the
    // same lives again at every check without any waiting.
    salvaMomento(adesso);
  }
  return n;
}

void ContatoreVite::setUsaVitaInPartita() {
  // The waiting starts with the first life spent from a full stock; below that it is running.
  if (nViteDisponibili >= maxVite) salvaMomento(clock_.now());
  if (nViteDisponibili > 0) --nViteDisponibili;
  stato_.setVite(nViteDisponibili);
}

void ContatoreVite::restituisciVitaPartitaVinta() {
  if (getUpViteDisponibili() >= maxVite) return;
  ++nViteDisponibili;
  stato_.setVite(nViteDisponibili);
}

ContatoreVite::Countdown ContatoreVite::testoCountdown() const {
  const auto restante = timeUltimaVitaUsata + periodo() - clock_.now();
  return {testoDurata(restante), restante < Durata::zero()};
}

std::string testoDurata(Durata durata) {
  // Cut toward zero, as each of the minutes, seconds, hours and days of a signed span are.
  std::int64_t secondi = std::chrono::duration_cast<std::chrono::seconds>(durata).count();
  if (secondi < 0) secondi = -secondi;
  const std::int64_t ore = secondi / 3600;
  const int minuti = static_cast<int>(secondi / 60 % 60);
  const int sec = static_cast<int>(secondi % 60);
  char testo[48];
  if (ore == 0)
    std::snprintf(testo, sizeof testo, "%02d:%02d", minuti, sec);
  else
    std::snprintf(testo, sizeof testo, "%lld:%02d:%02d", static_cast<long long>(ore), minuti, sec);
  return testo;
}

}  // namespace progress
