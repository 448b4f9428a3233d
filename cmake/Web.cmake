# The browser build, configured with Emscripten's toolchain (the `web` preset, `make web`): the
# engine, the game and its scenes as on the desktop, the front end's shared drawing code, and the
# browser's platform layer (src/app/web/) and services (src/services/web/). No tools, server,
# tests or benchmarks: those run natively. The page and its files land in build/web/.

# Header-only libraries come from the Debian packages; the toolchain's sysroot must not see the
# rest of /usr/include (the host's C library), so only their folders are linked in.
set(web_include "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${web_include}")
foreach(dir glm nlohmann stb)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/setup.sh")
  endif()
  file(CREATE_LINK "/usr/include/${dir}" "${web_include}/${dir}" SYMBOLIC)
endforeach()

set(PASSO_WEB_OUTPUT "${CMAKE_SOURCE_DIR}/build/web" CACHE PATH "Where the page and its files are written")
set(PASSO_WEB_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")
if(NOT EXISTS "${PASSO_WEB_FONT}")
  message(FATAL_ERROR "${PASSO_WEB_FONT} is missing: run scripts/setup.sh (fonts-dejavu-core)")
endif()

set(PASSO_WEB_MD5 "/usr/share/javascript/blueimp-md5/md5.js")
if(NOT EXISTS "${PASSO_WEB_MD5}")
  message(FATAL_ERROR "${PASSO_WEB_MD5} is missing: run scripts/setup.sh (node-blueimp-md5)")
endif()

include(cmake/Layers.cmake)

# The game catches what it can recover from (a level that cannot be built, a handler that fails):
# the browser build keeps C++ exceptions on.
# Routines hand over to each other by symmetric transfer, which needs WebAssembly tail calls.
add_compile_options(-fexceptions -mtail-call
  # Its libc++ has only the experimental coroutines, which engine/Coroutine.h picks on purpose.
  -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions -mtail-call)

add_library(passo_web_headers INTERFACE)
target_include_directories(passo_web_headers SYSTEM INTERFACE "${web_include}")
target_compile_definitions(passo_web_headers INTERFACE GLM_FORCE_RADIANS GLM_ENABLE_EXPERIMENTAL
  # Resources are read from the preloaded bundle's file system.
  PASSO_ASSETS_DIR="/assets" PASSO_FONT_DIR="/fonts")

function(passo_web_library name)
  set(srcs)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE dir_srcs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp")
    list(APPEND srcs ${dir_srcs})
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC passo_web_headers PRIVATE passo_warnings)
endfunction()

passo_web_library(passo_engine engine)

set(protocol_srcs ${PASSO_LAYER_FILES_protocol})
list(FILTER protocol_srcs INCLUDE REGEX "\\.cpp$")
list(TRANSFORM protocol_srcs PREPEND "${CMAKE_SOURCE_DIR}/")
add_library(passo_protocol STATIC ${protocol_srcs})
target_include_directories(passo_protocol PUBLIC "${CMAKE_SOURCE_DIR}/src")
target_link_libraries(passo_protocol PRIVATE passo_warnings)

passo_web_library(passo_game ${PASSO_GAME_FOLDERS})
get_target_property(game_srcs passo_game SOURCES)
list(REMOVE_ITEM game_srcs ${protocol_srcs})
set_property(TARGET passo_game PROPERTY SOURCES ${game_srcs})
target_link_libraries(passo_game PUBLIC passo_engine passo_protocol)

passo_web_library(passo_scenes scenes)
target_link_libraries(passo_scenes PUBLIC passo_game)

# The browser's adapters: stored settings, HTTP through fetch, the digest, the reachability.
passo_web_library(passo_services_web services/web)
target_sources(passo_services_web PRIVATE "${CMAKE_SOURCE_DIR}/src/services/StorageSettings.cpp"
  "${CMAKE_SOURCE_DIR}/src/services/FormBody.cpp")
target_link_libraries(passo_services_web PUBLIC passo_engine)

# The front end: the drawing, sound and input model shared with the desktop, and the platform
# layer of the browser in app/web/. What only the desktop has (the SDL window and events, the
# PNG screenshots, the command line, the headless run) stays out.
set(frontend_srcs)
foreach(dir render scene3d paint audio web)
  file(GLOB_RECURSE dir_srcs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/app/${dir}/*.cpp")
  list(APPEND frontend_srcs ${dir_srcs})
endforeach()
list(REMOVE_ITEM frontend_srcs "${CMAKE_SOURCE_DIR}/src/app/render/Png.cpp")
list(APPEND frontend_srcs "${CMAKE_SOURCE_DIR}/src/app/BackAction.cpp"
  "${CMAKE_SOURCE_DIR}/src/app/platform/InputModel.cpp")

add_executable(passo ${frontend_srcs})
target_link_libraries(passo PRIVATE passo_scenes passo_services_web passo_warnings)
set_target_properties(passo PROPERTIES OUTPUT_NAME passo SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY "${PASSO_WEB_OUTPUT}")

# The bundle the page preloads: the assets folder and the interface's font.
set(bundle "${CMAKE_BINARY_DIR}/bundle")
file(GLOB_RECURSE asset_files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*")
add_custom_command(OUTPUT "${bundle}/stamp"
  COMMAND "${CMAKE_COMMAND}" -E rm -rf "${bundle}/assets" "${bundle}/fonts"
  COMMAND "${CMAKE_COMMAND}" -E copy_directory "${CMAKE_SOURCE_DIR}/assets" "${bundle}/assets"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${bundle}/fonts"
  COMMAND "${CMAKE_COMMAND}" -E copy "${PASSO_WEB_FONT}" "${bundle}/fonts/"
  COMMAND "${CMAKE_COMMAND}" -E touch "${bundle}/stamp"
  DEPENDS ${asset_files}
  VERBATIM)
add_custom_target(passo_web_bundle DEPENDS "${bundle}/stamp")
add_dependencies(passo passo_web_bundle)
set_property(TARGET passo APPEND PROPERTY LINK_DEPENDS "${bundle}/stamp")

target_link_options(passo PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sFETCH=1 -sFILESYSTEM=1 -sEXIT_RUNTIME=0
  -sENVIRONMENT=web
  "-sEXPORTED_RUNTIME_METHODS=['ccall','UTF8ToString']"
  -lopenal
  "SHELL:--preload-file ${bundle}/assets@/assets"
  "SHELL:--preload-file ${bundle}/fonts@/fonts"
  # MD5 for the signed requests: blueimp-md5 of Debian's node-blueimp-md5, ahead of the program.
  "SHELL:--pre-js ${PASSO_WEB_MD5}")

# The page around the program.
foreach(page index.html)
  configure_file("${CMAKE_SOURCE_DIR}/src/app/web/${page}" "${PASSO_WEB_OUTPUT}/${page}" COPYONLY)
endforeach()
