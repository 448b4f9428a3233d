# The layers of the code: which folders make each one. The build of src/ and the test suites of
# tests/ read this file.

# The game: one library (passo_game) over these folders under src/. A folder listed here that does
# not exist yet adds nothing.
set(PASSO_GAME_FOLDERS levels actors match powerups progress economy online editor scenery)
