#pragma once

#include <functional>
#include <string>

namespace engine {
class World;
}

namespace app {

// The desktop store's question, drawn by the game over the active scene: a modal box on a canvas
// of its own, over every other (the connection panel too), "PurchaseDialog" with the question in
// "lblPurchaseQuestion" and the buttons "btnPurchaseBuy" and "btnPurchaseCancel". `answer` hears
// the player's choice once; a dialog that goes with its scene before the player chose answers
// cancel, so a purchase never waits for a question nobody sees.
void askPurchase(engine::World& world, std::string question, std::function<void(bool buy)> answer);

}  // namespace app
