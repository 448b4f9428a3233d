#pragma once

namespace engine {
class World;
}
namespace online {
class StatusConnectionGUI;
}

namespace scenes {

// The sprite names of the status icon: waiting, then connection error.
inline constexpr const char* kIconaAttesaConnessione = "connection-wait";
inline constexpr const char* kIconaErroreConnessione = "connection-error";

// Builds the waiting and connection error panel of a scene on a canvas of its own, over everything
// else: the background that dims the screen, the panel with the status icon, the spinning loading
// indicator, the error message and the close button. Everything starts hidden.
online::StatusConnectionGUI& buildStatusConnectionPanel(engine::World& world);

}  // namespace scenes
