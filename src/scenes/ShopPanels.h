#pragma once

#include <functional>

namespace engine {
class World;
}
namespace economy {
class CompraCoins;
class CompraCoins_InGame;
class CompraCoins_StartScene;
}  // namespace economy
namespace match {
class GameOverManager;
}
namespace online {
class StatusConnectionGUI;
class SyncManager;
}  // namespace online
namespace progress {
class StartManager;
}

namespace scenes {

// The coin shop's panels, on a canvas of their own over the scene (under the connection panel):
// the buy-coins panel "PanelBuyCoins" with the four pack buttons (tags "btnBuy1" to "btnBuy4",
// their coins and the store's price), whose close button runs `close`, and the purchase-result
// panel "PanelStatusBuyCoins" with its continue button. Wires them to `shop` and to the Purchaser
// on the shop's object.
void buildCoinShopPanels(engine::World& world, economy::CompraCoins& shop, std::function<void()> close);

// The start scene's shop ("Shop", with its Purchaser) and its panels, sharing the buy-coins panel
// with the start manager, whose refill button it serves.
economy::CompraCoins_StartScene& buildStartSceneShop(engine::World& world, progress::StartManager& sm,
                                                     online::SyncManager& sync);
// The play scene's shop ("Shop", with its Purchaser) and its panels, selling energy on the lose
// panel of `gom` and power-up packs on the scene's buy-power-up panel.
economy::CompraCoins_InGame& buildPlaySceneShop(engine::World& world, match::GameOverManager& gom,
                                                online::SyncManager& sync, online::StatusConnectionGUI& connection);

}  // namespace scenes
