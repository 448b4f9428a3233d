#pragma once

#include <string>
#include <string_view>
#include <vector>

// The level progress string stored under "statusLVL": one decimal star count per completed level,
// each followed by "-", level 1 first ("3-1-2-" = levels 1 to 3 with 3, 1 and 2 stars). "0-", the
// default, means that no level is completed yet.
//
// Readers drop the final "-" and split the rest at "-". A piece that is not a decimal number ("x",
// "", " 3", "+3") reads as 0 stars. A string with no piece (the empty string, "-") is read as "0-",
// the string of no completed level; one that does not end with "-" ("3-1", which a server reply
// could bring) is read with its levels as if it did ("3-1" is 3 then 1). Both log a warning. The
// game itself never writes such a string.
namespace progress {

// The progress of a player who has completed no level: the default while "statusLVL" is absent.
inline constexpr std::string_view kProgressoIniziale = "0-";

// Every piece of the progress string as a number, in order: "3-1-2-" gives {3, 1, 2}, "0-" gives
// {0}, "x-" gives {0}. Its size is the count the end of a match compares with the level number.
std::vector<int> vociProgresso(std::string_view statusLVL);

// The stars of the completed levels as the level selection counts them (index 0 = level 1): a
// remainder of exactly one character is one level when it is a number above 0 and none otherwise
// ("2-" gives {2}, "0-" and "x-" give {}); any other remainder gives one level per piece ("10-"
// gives {10}, "3-1-2-" gives {3, 1, 2}).
std::vector<int> stelleLivelliCompletati(std::string_view statusLVL);

// How many levels the level selection counts as completed: the size of stelleLivelliCompletati.
int livelliCompletati(std::string_view statusLVL);

// The progress string of the given entries: every entry in decimal followed by "-". No entries give
// kProgressoIniziale, since an empty progress string is never stored.
std::string scriviVoci(const std::vector<int>& voci);

// The result of a won match for the stored progress.
struct EsitoProgresso {
  std::string statusLVL;            // the string to store; the one given when nothing changed
  bool cambiato = false;            // the stored stars went up: store it and report the new stars
  bool primoCompletamento = false;  // the level was beyond the entries: its first completion, which
                                    // resets the attempts counter and sends the "levelDone" event
};

// The progress after winning level `livello` (from 1) with `nStelle` stars, where E are the pieces
// of `statusLVL` (read as above):
//   1. livello beyond the count of E: one entry `nStelle` is appended (the first completion);
//   2. else, E is exactly the one piece "0" (the untouched default): the string becomes `nStelle-`;
//   3. else the entry of the level is raised to `nStelle` only when that is greater; the other
//      pieces are written back as they were.
// A level number below 1 changes nothing.
EsitoProgresso aggiornaProgresso(const std::string& statusLVL, int livello, int nStelle);

}  // namespace progress
