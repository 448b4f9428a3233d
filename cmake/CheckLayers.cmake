# Checks that every file of the layers includes only headers of the layers it may use.
#
#   cmake [-DPASSO_ROOT=<tree>] [-DSTAMP=<file>] -P cmake/CheckLayers.cmake
#
# PASSO_ROOT is the top of a tree with src/, tools/ and server/ (this repository unless told). The rules are
# the table of cmake/Layers.cmake. Every include that crosses them is reported as
# "file:line: ..." with the layers that file may use, and the script fails; when none does, it
# touches STAMP, so a build can run it as a step that is redone only when a file changes.
#
# Only quoted includes are checked. A quoted include is looked for the way the compiler does: first
# beside the including file (so "Board.h" or "../scenes/Play.h" count as the file they reach), then
# under src/, where its first folder names the layer ("engine/Log.h"), then under tools/, then from
# the top of the tree ("server/Rules.h"). A file that a layer lists by name
# (PASSO_LAYER_FILES_<layer>) belongs to that layer, not to its folder's. System includes (<...>)
# and quoted headers of no layer (a library's) are left alone.

cmake_minimum_required(VERSION 3.25)

include("${CMAKE_CURRENT_LIST_DIR}/Layers.cmake")
if(NOT PASSO_ROOT)
  get_filename_component(PASSO_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()
get_filename_component(PASSO_ROOT "${PASSO_ROOT}" ABSOLUTE)

# The layer of a path from the top of the tree, in `out`; empty when it is in none.
function(layer_of path out)
  foreach(layer ${PASSO_LAYERS})
    if(path IN_LIST PASSO_LAYER_FILES_${layer})
      set(${out} ${layer} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  foreach(layer ${PASSO_LAYERS})
    foreach(folder ${PASSO_LAYER_FOLDERS_${layer}})
      if(path MATCHES "^${folder}/")
        set(${out} ${layer} PARENT_SCOPE)
        return()
      endif()
    endforeach()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

# How a layer is named in a message: `short` when it is what an include reached, `long` in the list
# of what a file may include.
function(layer_name layer short long)
  if(layer STREQUAL "game")
    list(JOIN PASSO_GAME_FOLDERS "/ " folders)
    set(${short} "the game" PARENT_SCOPE)
    set(${long} "the game's folders (${folders}/)" PARENT_SCOPE)
  elseif(layer STREQUAL "tools" OR layer STREQUAL "server")
    set(${short} "${layer}/" PARENT_SCOPE)
    set(${long} "${layer}/" PARENT_SCOPE)
  elseif(DEFINED PASSO_LAYER_FILES_${layer})
    list(TRANSFORM PASSO_LAYER_FILES_${layer} REPLACE "^src/" "" OUTPUT_VARIABLE files)
    list(JOIN files ", " files)
    set(${short} "${layer}" PARENT_SCOPE)
    set(${long} "the ${layer} files (${files})" PARENT_SCOPE)
  else()
    string(REGEX REPLACE "^src/" "" folder "${PASSO_LAYER_FOLDERS_${layer}}")
    set(${short} "${folder}/" PARENT_SCOPE)
    set(${long} "${folder}/" PARENT_SCOPE)
  endif()
endfunction()

# The layer the include `included` of the file `file` (from the top of the tree) reaches, in `out`;
# empty when it reaches none.
function(layer_of_include file included out)
  get_filename_component(dir "${PASSO_ROOT}/${file}" DIRECTORY)
  get_filename_component(beside "${dir}/${included}" ABSOLUTE)
  if(EXISTS "${beside}")
    file(RELATIVE_PATH reached "${PASSO_ROOT}" "${beside}")
    layer_of("${reached}" layer)
  else()
    layer_of("src/${included}" layer)
    if(NOT layer AND EXISTS "${PASSO_ROOT}/tools/${included}")
      set(layer tools)
    endif()
    if(NOT layer AND EXISTS "${PASSO_ROOT}/${included}")
      layer_of("${included}" layer)
    endif()
  endif()
  set(${out} "${layer}" PARENT_SCOPE)
endfunction()

set(patterns)
foreach(root src tools server)
  foreach(ext ${PASSO_LAYER_CHECKED_EXTENSIONS})
    list(APPEND patterns "${PASSO_ROOT}/${root}/*.${ext}")
  endforeach()
endforeach()
file(GLOB_RECURSE files RELATIVE "${PASSO_ROOT}" ${patterns})
list(SORT files)

set(problems 0)
foreach(file ${files})
  layer_of("${file}" layer)
  if(NOT layer)
    if(file MATCHES "^(src/[^/]+/)")
      set(folder "${CMAKE_MATCH_1}")
    else()
      set(folder "src/ itself")
    endif()
    message("${file}: ${folder} belongs to no layer; add the folder to a layer in cmake/Layers.cmake "
      "(a game folder to PASSO_GAME_FOLDERS)")
    math(EXPR problems "${problems} + 1")
    continue()
  endif()

  # The file as a list of lines. Characters that mean something to a CMake list are replaced
  # first; no include path of ours holds one.
  file(READ "${PASSO_ROOT}/${file}" text)
  string(REPLACE "\\" "/" text "${text}")
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "[" "(" text "${text}")
  string(REPLACE "]" ")" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")

  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      continue()
    endif()
    set(included "${CMAKE_MATCH_1}")
    layer_of_include("${file}" "${included}" reached)
    if(NOT reached OR reached IN_LIST PASSO_LAYER_USES_${layer})
      continue()
    endif()
    layer_name(${reached} what unused)
    set(allowed)
    foreach(used ${PASSO_LAYER_USES_${layer}})
      layer_name(${used} unused name)
      list(APPEND allowed "${name}")
    endforeach()
    list(JOIN allowed ", " allowed)
    # The including folder: src/levels/Board.cpp is in levels/, tools/lib/Check.cpp in tools/; a
    # file of a layer's own list is named itself.
    string(REGEX REPLACE "^(src/)?([^/]+)/.*" "\\2/" who "${file}")
    if(layer STREQUAL "game")
      string(APPEND who ", a game folder,")
    elseif(file IN_LIST PASSO_LAYER_FILES_${layer})
      string(REGEX REPLACE "^src/" "" who "${file}")
      string(APPEND who ", a ${layer} file,")
    endif()
    message("${file}:${number}: includes \"${included}\" (${what}); ${who} may include only ${allowed}")
    math(EXPR problems "${problems} + 1")
  endforeach()
endforeach()

if(problems GREATER 0)
  message(FATAL_ERROR "${problems} problem(s) with the layers' includes, listed above. Which layer "
    "may include which is the table of cmake/Layers.cmake (see docs/architecture.md).")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
