#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {
class World;
}
namespace actors {
class Player;
}
namespace levels {
class GameManager;
}

namespace scenes {

// The four swipes of the game, as a finger makes them on the screen.
enum class Swipe { Up, Down, Left, Right };

// The screen direction of a swipe, y up: up walks forward (+z), right walks along +x.
engine::Vec2 swipeVector(Swipe swipe);
const char* swipeName(Swipe swipe);

// Plays as a player who knows the cheapest way: it tells when the character takes a swipe, which
// swipe leads along the way the game found, and presses buttons by name once they take a click.
// The desktop game's autoplay and the headless simulator drive the game through it; it reads the
// play scene and changes nothing but by pressing.
class PlayerDriver {
 public:
  explicit PlayerDriver(engine::World& world) : world_(&world) {}

  levels::GameManager* gameManager() const;
  actors::Player* player() const;

  // The character takes a swipe now: it stands ready in a running match and no panel holds it.
  bool canMove() const;
  // The match has begun (the character exists and moves are allowed) and is not over.
  bool matchStarted() const;
  // The match is over for the character: it arrived or it died.
  bool matchOver() const;

  // The cheapest way the game found, as tiles from the start to the destination; empty before the
  // solver ran or when the destination cannot be reached.
  std::vector<int> cheapestTiles() const;
  // The whole cheapest way as swipes from the start, one a tile.
  std::vector<Swipe> cheapestSwipes() const;
  // The swipe toward the next tile of the cheapest way from the tile the character stands on;
  // nothing when it stands off the way or has arrived.
  std::optional<Swipe> nextCheapestSwipe() const;

  // Clicks the button of that name when it is shown, takes clicks and no panel animation is moving
  // it; true when it clicked.
  bool pressIfReady(std::string_view buttonName) const;
  // Sets the text of the input field of that name on the same conditions, as a player's typing
  // would (its change handlers run); true when it did.
  bool typeIfReady(std::string_view fieldName, std::string text) const;

 private:
  engine::World* world_;
};

}  // namespace scenes
