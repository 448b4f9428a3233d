#include "progress/DataOra.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace progress::dataOra {
namespace {

using namespace std::chrono;

constexpr int annoMinimo = 1900;
constexpr int annoMassimo = 2200;
constexpr std::size_t lunghezzaSenzaOffset = 19;  // "2026-12-22 19:20:00"
constexpr std::size_t lunghezzaConOffset = 25;    // "2026-12-22 19:20:00 +0100"

// A date and time on the calendar, without a zone.
struct Campi {
  int anno = 1970;
  unsigned mese = 1, giorno = 1;
  int ore = 0, minuti = 0, secondi = 0;
};

// Seconds since 1970-01-01 00:00:00 of the fields read as if they were UTC.
std::int64_t secondiCivili(const Campi& c) {
  const sys_days giorno{year_month_day{year{c.anno}, month{c.mese}, day{c.giorno}}};
  return std::int64_t{giorno.time_since_epoch().count()} * 86400 + std::int64_t{c.ore} * 3600 +
         std::int64_t{c.minuti} * 60 + c.secondi;
}

Campi campiUtc(std::int64_t secondi) {
  const sys_seconds istante{seconds{secondi}};
  const sys_days giorno = floor<days>(istante);
  const year_month_day data{giorno};
  const hh_mm_ss ora{istante - giorno};
  return {static_cast<int>(data.year()), static_cast<unsigned>(data.month()), static_cast<unsigned>(data.day()),
          static_cast<int>(ora.hours().count()), static_cast<int>(ora.minutes().count()),
          static_cast<int>(ora.seconds().count())};
}

engine::Clock::TimePoint daSecondi(std::int64_t secondi) {
  return time_point_cast<engine::Clock::TimePoint::duration>(sys_seconds{seconds{secondi}});
}

// A moment is read only when it falls in the years read, in UTC: a date at the edge with an offset
// ("1900-01-01 00:00:00 +2359") would otherwise be a moment that no text of those years names.
std::optional<engine::Clock::TimePoint> negliAnni(std::int64_t secondi) {
  const int anno = campiUtc(secondi).anno;
  if (anno < annoMinimo || anno > annoMassimo) return std::nullopt;
  return daSecondi(secondi);
}

// The number written in testo[da, da + cifre), digits only.
std::optional<int> numero(std::string_view testo, std::size_t da, std::size_t cifre) {
  int valore = 0;
  for (std::size_t i = da; i < da + cifre; ++i) {
    const char c = testo[i];
    if (c < '0' || c > '9') return std::nullopt;
    valore = valore * 10 + (c - '0');
  }
  return valore;
}

}  // namespace

std::string formatta(engine::Clock::TimePoint momento) {
  const std::int64_t secondi = floor<seconds>(momento).time_since_epoch().count();
  const auto tt = static_cast<std::time_t>(secondi);
  Campi campi = campiUtc(secondi);
  std::int64_t offset = 0;
  std::tm locale{};
  if (localtime_r(&tt, &locale) != nullptr) {
    const Campi campiLocali{locale.tm_year + 1900, static_cast<unsigned>(locale.tm_mon + 1),
                            static_cast<unsigned>(locale.tm_mday), locale.tm_hour, locale.tm_min, locale.tm_sec};
    const std::int64_t offsetLocale = secondiCivili(campiLocali) - secondi;
    // Local fields outside the years read (the first or last hours of the range in a zone off
    // UTC) are written in UTC too, so that they read back.
    if (offsetLocale % 60 == 0 && campiLocali.anno >= annoMinimo && campiLocali.anno <= annoMassimo) {
      campi = campiLocali;
      offset = offsetLocale;
    }
  }
  const char segno = offset < 0 ? '-' : '+';
  const std::int64_t minutiOffset = (offset < 0 ? -offset : offset) / 60;
  char testo[64];
  std::snprintf(testo, sizeof testo, "%04d-%02u-%02u %02d:%02d:%02d %c%02d%02d", campi.anno, campi.mese, campi.giorno,
                campi.ore, campi.minuti, campi.secondi, segno, static_cast<int>(minutiOffset / 60),
                static_cast<int>(minutiOffset % 60));
  return testo;
}

std::optional<engine::Clock::TimePoint> leggi(std::string_view testo) {
  if (testo.size() != lunghezzaSenzaOffset && testo.size() != lunghezzaConOffset) return std::nullopt;
  if (testo[4] != '-' || testo[7] != '-' || testo[10] != ' ' || testo[13] != ':' || testo[16] != ':')
    return std::nullopt;
  const auto anno = numero(testo, 0, 4), mese = numero(testo, 5, 2), giorno = numero(testo, 8, 2);
  const auto ore = numero(testo, 11, 2), minuti = numero(testo, 14, 2), secondi = numero(testo, 17, 2);
  if (!anno || !mese || !giorno || !ore || !minuti || !secondi) return std::nullopt;
  if (*anno < annoMinimo || *anno > annoMassimo || *ore > 23 || *minuti > 59 || *secondi > 59) return std::nullopt;
  const Campi campi{*anno, static_cast<unsigned>(*mese), static_cast<unsigned>(*giorno), *ore, *minuti, *secondi};
  if (!year_month_day{year{campi.anno}, month{campi.mese}, day{campi.giorno}}.ok()) return std::nullopt;

  if (testo.size() == lunghezzaConOffset) {
    if (testo[19] != ' ' || (testo[20] != '+' && testo[20] != '-')) return std::nullopt;
    const auto oreOffset = numero(testo, 21, 2), minutiOffset = numero(testo, 23, 2);
    if (!oreOffset || !minutiOffset || *oreOffset > 23 || *minutiOffset > 59) return std::nullopt;
    const std::int64_t offset = (testo[20] == '-' ? -1 : 1) * (std::int64_t{*oreOffset} * 3600 + *minutiOffset * 60);
    return negliAnni(secondiCivili(campi) - offset);
  }

  std::tm locale{};
  locale.tm_year = campi.anno - 1900;
  locale.tm_mon = static_cast<int>(campi.mese) - 1;
  locale.tm_mday = static_cast<int>(campi.giorno);
  locale.tm_hour = campi.ore;
  locale.tm_min = campi.minuti;
  locale.tm_sec = campi.secondi;
  locale.tm_isdst = -1;  // let the C library decide whether summer time applies
  errno = 0;
  const std::time_t tt = std::mktime(&locale);
  // -1 is also the moment one second before 1970 UTC; only errno tells a failure apart.
  if (tt == static_cast<std::time_t>(-1) && errno != 0) return std::nullopt;
  return negliAnni(static_cast<std::int64_t>(tt));
}

}  // namespace progress::dataOra
