# The layers of the code: which folders make each one, and which layers a layer's files may
# include. The build of src/, the test suites of tests/ and the include check
# (cmake/CheckLayers.cmake) all read this file; docs/architecture.md shows the same table.

# The game: one library (passo_game) over these folders under src/. A folder listed here that does
# not exist yet adds nothing.
set(PASSO_GAME_FOLDERS levels actors match powerups progress economy online editor scenery)

set(PASSO_LAYERS engine services game scenes app tools)

# The folders of each layer, from the top of the repository. Every file under src/ must belong to
# one of them.
set(PASSO_LAYER_FOLDERS_engine src/engine)
set(PASSO_LAYER_FOLDERS_services src/services)
list(TRANSFORM PASSO_GAME_FOLDERS PREPEND "src/" OUTPUT_VARIABLE PASSO_LAYER_FOLDERS_game)
set(PASSO_LAYER_FOLDERS_scenes src/scenes)
set(PASSO_LAYER_FOLDERS_app src/app)
set(PASSO_LAYER_FOLDERS_tools tools)
# The files of those folders whose includes are checked.
set(PASSO_LAYER_CHECKED_EXTENSIONS h hpp cpp cc inl)

# The layers whose headers a file of each layer may include. The engine knows no game; the game
# knows nothing of the outside world (services), of the scenes assembled from it, or of the front
# end; the front end draws what the scenes hold and knows no game rule. Tests and benchmarks may
# include anything and are not checked.
set(PASSO_LAYER_USES_engine engine)
set(PASSO_LAYER_USES_services engine services)
set(PASSO_LAYER_USES_game engine game)
set(PASSO_LAYER_USES_scenes engine game scenes)
set(PASSO_LAYER_USES_app engine services scenes app)
set(PASSO_LAYER_USES_tools engine services game scenes tools)
