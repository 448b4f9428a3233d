#pragma once

namespace engine {
class World;
}

namespace scenes {

// Adds the power-ups to the play scene being built, on its HUD canvas (the object "HUD"; a canvas
// of that name is made when there is none): the panel of prepared power-up buttons with their
// icons and stock labels, placed from the loaded level's list when the scene starts, and the
// buy-power-up panel tagged "PanelBuyPowerUp" with its backdrop, texts, buy and close buttons.
// Call it inside the scene builder, after the HUD.
void buildPowerUpPanels(engine::World& world);

}  // namespace scenes
