/*
 * Decides whether the run talks to a game server and fills the game's configuration to match. The
 * offline flag is looked at first, then whether there is a file to read, then whether it can be
 * used; each refusal leaves through the same helper, which installs no HTTP client. With usable
 * settings, the network clients are installed as factories, since they need a queue that is handed
 * over only when they are called.
 */
#include "app/OnlineSetup.h"

#include <cstdlib>
#include <memory>

#include "engine/HttpClient.h"
#include "engine/NetworkReachability.h"
#include "scenes/Game.h"
#include "services/CurlHttpClient.h"
#include "services/GraphSocialClient.h"
#include "services/InterfaceReachability.h"
#include "services/OnlineConfig.h"
#include "services/OpenSslDigest.h"

namespace app {

OnlineSetup setUpOnline(const OnlineChoice& choice, const std::optional<std::filesystem::path>& lookIn,
                        scenes::GameConfig& config, std::shared_ptr<services::SocialDialogs> dialogs) {
  OnlineSetup setup;
  config.services.digest = std::make_unique<services::OpenSslDigest>();
  // `forced` is true only for --offline; the other refusals still let the reachability look at the
  // interfaces. Warnings must be set before the call, as it returns a copy of `setup`.
  auto offline = [&](bool forced, std::string why) {
    auto reachability = std::make_unique<services::InterfaceReachability>();
    reachability->setForcedOffline(forced);
    config.services.reachability = std::move(reachability);
    setup.description = "game server: none (" + why + ")";
    return setup;
  };

  if (choice.offline) return offline(true, "--offline");
  if (!choice.file && !lookIn) return offline(false, "a save kept in memory plays offline unless --online names the settings");
  setup.file = choice.file ? *choice.file : *lookIn;
  const services::OnlineConfig read = services::OnlineConfig::read(setup.file);
  if (read.status == services::OnlineConfig::Status::Missing) {
    if (choice.file) setup.warning = setup.file.string() + ": no such file; playing offline";
    return offline(false, "no " + setup.file.string());
  }
  if (!read.loaded()) {
    setup.warning = read.error + "; playing offline";
    return offline(false, setup.file.string() + " cannot be used");
  }

  const services::OnlineSettings& s = read.settings;
  services::copyServerSettings(s, config.online);
  config.services.reachability =
      std::make_unique<services::InterfaceReachability>(services::InterfaceReachability::isLoopbackUrl(s.baseUrl));
  services::CurlHttpClient::Options http;
  http.caFile = s.caFile;
  // The options are captured by value: `read`, and `s` which refers into it, are gone when the
  // factory is called.
  config.services.http = [http](engine::MainThreadQueue& queue) -> std::unique_ptr<engine::HttpClient> {
    return std::make_unique<services::CurlHttpClient>(queue, http);
  };
  config.social = {s.askLifeObject, s.sendLifeObject};
  if (!s.socialUrl.empty()) {
    services::GraphSocialClient::Options social;
    social.graphUrl = s.socialUrl;
    // A variable that is set but empty counts as unset.
    if (const char* token = std::getenv("PASSO_SOCIAL_TOKEN"); token && *token) social.accessToken = token;
    if (lookIn) social.sessionFile = lookIn->parent_path() / "social-session.json";
    if (!dialogs) dialogs = std::make_shared<services::ScriptedSocialDialogs>();
    // The graph client gets an HTTP client of its own, with the same caFile and queue as the
    // game's.
    config.services.social = [http, social, dialogs](engine::MainThreadQueue& queue) -> std::unique_ptr<engine::SocialClient> {
      return std::make_unique<services::GraphSocialClient>(queue, std::make_unique<services::CurlHttpClient>(queue, http),
                                                           dialogs, social);
    };
  }
  setup.online = true;
  setup.description = "game server: " + s.baseUrl + " (settings " + setup.file.string() +
                      (s.caFile.empty() ? "" : ", trusting the authorities of " + s.caFile.string()) + ")";
  return setup;
}

}  // namespace app
