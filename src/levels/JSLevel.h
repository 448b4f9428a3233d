#pragma once

#include <cstdint>
#include <string>

namespace levels {

// One level of the game as it stands on one line of the levels text: a JSON object whose member
// names are these fields. Absent members keep the defaults below.
struct JSLevel {
  std::int32_t level = 0;        // the level's number, from 1 (line N holds level N)
  std::int32_t dimensione = 0;   // number of tiles (a perfect square), not the side length
  std::string piastrelle;        // tile codes separated by ",", in tile order
  float bonusDifficolta = 0.f;   // spare starting energy, percent above the cheapest cost
  std::string nemici;            // enemies "B-5,Z-10,E-3": kind letter, "-", tile index
  std::string extra;             // level flags; "LOFF" anywhere means a night level
  float timeToMove = 0.f;        // seconds per move before the timer bites; 0: no timer
  std::string powerUP;           // offered power-ups "PT-PK-PL-PP", in button order

  JSLevel() = default;
  // The order of the arguments is the order the editor fills them in; bonus is a whole percentage.
  JSLevel(std::int32_t level, std::int32_t dimensione, std::string piastrelle, std::int32_t bonusDifficolta,
          float timeToMove, std::string nemici, std::string extra, std::string powerUP);

  bool isNight() const { return extra.find("LOFF") != std::string::npos; }

  // The record as one line of the levels text, members in field order.
  std::string toJson() const;

  friend bool operator==(const JSLevel&, const JSLevel&) = default;
};

}  // namespace levels
