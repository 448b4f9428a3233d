#pragma once

namespace engine {
class GameObject;
class World;
}  // namespace engine
namespace online {
class SocialManager;
class SyncManager;
}  // namespace online
namespace progress {
class StartManager;
}

namespace scenes {

inline constexpr const char* kTemplateRigaRichiesta = "PanelRichiestaLife";
inline constexpr const char* kTemplateRigaVitaRicevuta = "PanelAccettaLife";

// The start scene's social network pieces under `root`: the connect / log-out button with its
// explanation, the ask-for-lives button, the friends button with the badge of open requests, the
// friends panel with the list of request rows (and the two row templates), and the small status
// panel of a connection. The SocialManager sits on an object of its own ("SocialManager"); its
// connectionGUI is the caller's to set once the scene's connection panel exists.
online::SocialManager& buildSocialPanel(engine::World& world, engine::GameObject& root, progress::StartManager& sm,
                                        online::SyncManager& sync);

}  // namespace scenes
