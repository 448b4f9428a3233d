# Runs the include check (cmake/CheckLayers.cmake) on a small tree written here, and checks what it
# says about it.
#
#   cmake -DCHECKER=<CheckLayers.cmake> -DWORK_DIR=<folder> -DCASE=rejects|accepts -P LayerCheckTest.cmake
#
# rejects: the tree holds allowed and forbidden includes and a folder of no layer; the check must
#   fail, name every forbidden include with its file and line and the stray folder, and name no
#   allowed include.
# accepts: the same tree with only the allowed includes; the check must pass and touch its stamp.

cmake_minimum_required(VERSION 3.25)
foreach(var CHECKER WORK_DIR CASE)
  if(NOT ${var})
    message(FATAL_ERROR "LayerCheckTest.cmake: ${var} is not set")
  endif()
endforeach()

# The tree, one line per entry: <file>|<line of the file>|<what the check must say>, where the
# verdict is "ok" (nothing), "bad" (a forbidden include) or "stray" (a file of no layer). The lines
# of a file come in this order, after three lines that every file begins with: a comment, a line of
# code with the characters a CMake list reads specially (a semicolon, a bracket left open, a
# backslash), and an empty line; they must neither hide an include nor shift the line numbers.
set(entries
  "src/engine/Clock.h|#include \"engine/Math.h\"|ok"
  "src/engine/Clock.h|#include <vector>|ok"
  "src/engine/Log.cpp|#include \"engine/Clock.h\"|ok"
  "src/engine/Log.cpp|#include \"nlohmann/json.hpp\"|ok"
  "src/engine/Log.cpp|#include \"levels/Board.h\"|bad"
  "src/engine/Log.cpp|#include <levels/Board.h>|ok"
  "src/services/Db.cpp|#include \"engine/Log.h\"|ok"
  "src/services/Db.cpp|#include \"scenes/Play.h\"|bad"
  "src/levels/Board.h|#include \"engine/Clock.h\"|ok"
  "src/levels/Board.cpp|#include \"Board.h\"|ok"
  "src/levels/Board.cpp|#include \"actors/Player.h\"|ok"
  "src/levels/Board.cpp|  #  include \"scenes/Play.h\"|bad"
  "src/levels/Board.cpp|#include \"services/Db.h\"|bad"
  "src/levels/Board.cpp|#include \"app/Window.h\"|bad"
  "src/actors/Player.cpp|#include \"progress/Stars.h\"|ok"
  "src/scenes/Play.cpp|#include \"levels/Board.h\"|ok"
  "src/scenes/Play.cpp|#include \"app/Window.h\"|bad"
  "src/scenes/Play.cpp|#include \"services/Db.h\"|bad"
  "src/app/Game.cpp|#include \"scenes/Play.h\"|ok"
  "src/app/Game.cpp|#include \"services/Db.h\"|ok"
  "src/app/Game.cpp|#include \"progress/Stars.h\"|bad"
  "src/app/Game.cpp|#include \"../levels/Board.h\"|bad"
  "src/app/render/Draw.cpp|#include \"app/Game.h\"|ok"
  "src/app/render/Draw.cpp|#include \"actors/Player.h\"|bad"
  "tools/lib/Check.h|#include \"levels/Board.h\"|ok"
  "tools/lib/Check.cpp|#include \"Check.h\"|ok"
  "tools/lib/Check.cpp|#include \"scenes/Play.h\"|ok"
  "tools/lib/Check.cpp|#include \"services/Db.h\"|ok"
  "tools/lib/Check.cpp|#include \"app/Window.h\"|bad"
  "tools/main.cpp|#include \"lib/Check.h\"|ok"
  "tests/app/GameTest.cpp|#include \"levels/Board.h\"|ok"
  "bench/BoardBench.cpp|#include \"app/Window.h\"|ok"
  "src/online/FirmaRichieste.h|#include \"online/ImpostazioniOnline.h\"|ok"
  "src/online/FirmaRichieste.cpp|#include \"FirmaRichieste.h\"|ok"
  "src/online/FirmaRichieste.cpp|#include \"engine/Digest.h\"|bad"
  "src/online/FirmaRichieste.cpp|#include \"levels/Board.h\"|bad"
  "src/online/SyncManager.cpp|#include \"online/FirmaRichieste.h\"|ok"
  "src/online/SyncManager.cpp|#include \"engine/Digest.h\"|ok"
  "src/scenes/Play.cpp|#include \"online/ImpostazioniOnline.h\"|ok"
  "src/app/Game.cpp|#include \"online/ImpostazioniOnline.h\"|bad"
  "server/Rules.h|#include <string>|ok"
  "server/Rules.cpp|#include \"server/Rules.h\"|ok"
  "server/Rules.cpp|#include \"online/FirmaRichieste.h\"|ok"
  "server/Rules.cpp|#include \"online/SyncManager.h\"|bad"
  "server/Rules.cpp|#include \"engine/Log.h\"|bad"
  "server/Rules.cpp|#include \"scenes/Play.h\"|bad"
  "src/levels/Board.cpp|#include \"server/Rules.h\"|bad"
  "src/shop/Cart.cpp|#include \"engine/Log.h\"|stray"
)

set(root "${WORK_DIR}/${CASE}")
set(stamp "${WORK_DIR}/${CASE}.stamp")
file(REMOVE_RECURSE "${root}")
file(REMOVE "${stamp}")

# Writes the tree; `expected` gets "<file>:<line>:|<included>" for each forbidden include and
# `allowed` "<file>:<line>:" for each allowed one.
set(expected)
set(allowed)
set(stray)
foreach(entry ${entries})
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 file)
  list(GET fields 1 line)
  list(GET fields 2 verdict)
  if(CASE STREQUAL "accepts" AND NOT verdict STREQUAL "ok")
    continue()
  endif()
  if(NOT EXISTS "${root}/${file}")
    file(WRITE "${root}/${file}" "// ${file}\nint cells[4] = {1, 2};  // a [ left open, a \\ inside\n\n")
    set(lines_of_${file} 3)
  endif()
  file(APPEND "${root}/${file}" "${line}\n")
  math(EXPR lines_of_${file} "${lines_of_${file}} + 1")
  set(where "${file}:${lines_of_${file}}:")
  if(verdict STREQUAL "bad")
    string(REGEX MATCH "\"([^\"]+)\"" unused "${line}")
    list(APPEND expected "${where}|${CMAKE_MATCH_1}")
  elseif(verdict STREQUAL "stray")
    list(APPEND stray "${file}")
  else()
    list(APPEND allowed "${where}")
  endif()
endforeach()

execute_process(COMMAND "${CMAKE_COMMAND}" "-DPASSO_ROOT=${root}" "-DSTAMP=${stamp}" -P "${CHECKER}"
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
message("${output}")

set(failures)
foreach(where ${allowed})
  string(FIND "${output}" "${where}" at)
  if(NOT at EQUAL -1)
    list(APPEND failures "an allowed include was reported: ${where}")
  endif()
endforeach()

if(CASE STREQUAL "accepts")
  if(NOT result EQUAL 0)
    list(APPEND failures "the check failed on a tree with only allowed includes")
  endif()
  if(NOT EXISTS "${stamp}")
    list(APPEND failures "the check passed but did not touch its stamp")
  endif()
elseif(CASE STREQUAL "rejects")
  if(result EQUAL 0)
    list(APPEND failures "the check passed a tree with forbidden includes")
  endif()
  if(EXISTS "${stamp}")
    list(APPEND failures "the check touched its stamp although it failed")
  endif()
  foreach(item ${expected})
    string(REPLACE "|" ";" item "${item}")
    list(GET item 0 where)
    list(GET item 1 included)
    string(FIND "${output}" "${where} includes \"${included}\"" at)
    if(at EQUAL -1)
      list(APPEND failures "not reported: ${where} \"${included}\"")
    endif()
  endforeach()
  foreach(file ${stray})
    string(FIND "${output}" "${file}: src/shop/ belongs to no layer" at)
    if(at EQUAL -1)
      list(APPEND failures "not reported: ${file} is in a folder of no layer")
    endif()
  endforeach()
  # What a file may include is said with each report, from the table.
  foreach(said
      "src/engine/Log.cpp:6: includes \"levels/Board.h\" (the game); engine/ may include only engine/"
      "includes \"app/Window.h\" (app/); levels/, a game folder, may include only engine/, the protocol files (online/ImpostazioniOnline.h, online/FirmaRichieste.h, online/FirmaRichieste.cpp), the game's folders ("
      "src/app/Game.cpp:6: includes \"progress/Stars.h\" (the game); app/ may include only engine/, services/, scenes/, app/"
      "src/scenes/Play.cpp:5: includes \"app/Window.h\" (app/); scenes/ may include only engine/, the protocol files (online/ImpostazioniOnline.h, online/FirmaRichieste.h, online/FirmaRichieste.cpp), the game's folders ("
      "src/online/FirmaRichieste.cpp:5: includes \"engine/Digest.h\" (engine/); online/FirmaRichieste.cpp, a protocol file, may include only the protocol files ("
      "server/Rules.cpp:7: includes \"engine/Log.h\" (engine/); server/ may include only the protocol files (online/ImpostazioniOnline.h, online/FirmaRichieste.h, online/FirmaRichieste.cpp), server/"
      "src/levels/Board.cpp:9: includes \"server/Rules.h\" (server/); levels/, a game folder, may include only engine/, the protocol files (")
    string(FIND "${output}" "${said}" at)
    if(at EQUAL -1)
      list(APPEND failures "not said: ${said}")
    endif()
  endforeach()
  list(LENGTH expected forbidden)
  list(LENGTH stray strays)
  math(EXPR problems "${forbidden} + ${strays}")
  string(FIND "${output}" "${problems} problem(s) with the layers' includes" at)
  if(at EQUAL -1)
    list(APPEND failures "the summary does not count ${problems} problems")
  endif()
else()
  message(FATAL_ERROR "LayerCheckTest.cmake: unknown CASE ${CASE}")
endif()

if(failures)
  list(JOIN failures "\n  " failures)
  message(FATAL_ERROR "the include check misjudged the tree:\n  ${failures}")
endif()
