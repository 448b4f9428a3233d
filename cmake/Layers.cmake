# The layers of the code: which folders make each one, and which layers a layer's files may
# include. The build of src/, the test suites of tests/ and the include check
# (cmake/CheckLayers.cmake) all read this file; docs/architecture.md shows the same table.

# The game: one library (passo_game) over these folders under src/. A folder listed here that does
# not exist yet adds nothing.
set(PASSO_GAME_FOLDERS levels actors match powerups progress economy online editor scenery)

set(PASSO_LAYERS engine protocol services game scenes app tools server)

# What the game and its server share, as single files of the game's online folder: the online
# settings and the signatures of the requests. A file listed here belongs to this layer and not to
# its folder's, so it may include nothing of the game or the engine, and the server can use it
# without taking anything else of the game.
set(PASSO_LAYER_FILES_protocol
  src/online/ImpostazioniOnline.h src/online/FirmaRichieste.h src/online/FirmaRichieste.cpp)

# The folders of each layer, from the top of the repository. Every file under src/ must belong to
# one of them (or be one of a layer's files, above).
set(PASSO_LAYER_FOLDERS_engine src/engine)
set(PASSO_LAYER_FOLDERS_services src/services)
list(TRANSFORM PASSO_GAME_FOLDERS PREPEND "src/" OUTPUT_VARIABLE PASSO_LAYER_FOLDERS_game)
set(PASSO_LAYER_FOLDERS_scenes src/scenes)
set(PASSO_LAYER_FOLDERS_app src/app)
set(PASSO_LAYER_FOLDERS_tools tools)
set(PASSO_LAYER_FOLDERS_server server)
# The files of those folders whose includes are checked.
set(PASSO_LAYER_CHECKED_EXTENSIONS h hpp cpp cc inl)

# The layers whose headers a file of each layer may include. The engine knows no game; the game
# knows nothing of the outside world (services), of the scenes assembled from it, or of the front
# end; the front end draws what the scenes hold and knows no game rule (of the tools it takes the
# level file the editor saves into, checked as the level tool checks it). The game server is a program
# of its own beside the game: of the game it takes only what both sides must compute alike.
# Tests and benchmarks may include anything and are not checked.
set(PASSO_LAYER_USES_engine engine)
set(PASSO_LAYER_USES_protocol protocol)
set(PASSO_LAYER_USES_services engine services)
set(PASSO_LAYER_USES_game engine protocol game)
set(PASSO_LAYER_USES_scenes engine protocol game scenes)
set(PASSO_LAYER_USES_app engine services scenes app tools)
set(PASSO_LAYER_USES_tools engine protocol services game scenes tools)
set(PASSO_LAYER_USES_server protocol server)
