/*
 * Puts the game together inside a world: the given services are installed, the settings of the
 * online, shop and social parts go into the world's globals, and the start, play and editor scenes
 * are registered. The levels text and its name for messages are kept in a global as well, so
 * openScene can later read a level without being handed the text again. assembleGame therefore has
 * to run before levelsText or openScene is used on the same world.
 */
#include "scenes/Game.h"

#include <algorithm>
#include <vector>

#include "engine/HttpClient.h"
#include "engine/NetworkReachability.h"
#include "engine/SocialClient.h"
#include "engine/Store.h"
#include "engine/World.h"
#include "progress/CaricaLivello.h"
#include "progress/StaticValue.h"
#include "progress/StatoSalvato.h"
#include "scenes/EditorScene.h"
#include "scenes/PlayScene.h"
#include "scenes/StartScene.h"

namespace scenes {

namespace {

// What the assembly keeps for opening scenes later.
struct Assembly {
  // levelsText() hands out a reference to this string, so it must stay in place while callers read
  // it.
  std::string levelsText;
  std::string levelsName;
};

}  // namespace

void assembleGame(engine::World& world, GameConfig config) {
  if (config.services.settings) world.setSettings(std::move(config.services.settings));
  if (config.services.analytics) world.setAnalytics(std::move(config.services.analytics));
  if (config.services.clock) world.setClock(std::move(config.services.clock));
  if (config.services.digest) world.setDigest(std::move(config.services.digest));
  if (config.services.reachability) world.setReachability(std::move(config.services.reachability));
  if (config.services.http) world.setHttp(config.services.http(world.mainThreadQueue()));
  if (config.services.store) world.setStore(config.services.store(world.mainThreadQueue()));
  if (config.services.social) world.setSocial(config.services.social(world.mainThreadQueue()));
  // Where the scenes' game server clients read the server's address and salts.
  world.globals<online::ImpostazioniOnline>() = std::move(config.online);
  world.globals<economy::IdentificativiNegozio>() = std::move(config.storeIds);
  world.globals<online::ImpostazioniSocial>() = std::move(config.social);
  auto& assembly = world.globals<Assembly>();
  // A resource that cannot be loaded becomes an empty text, so assembling goes on and the trouble
  // shows when a level is read.
  assembly.levelsText = config.levelsText ? std::move(*config.levelsText)
                                          : world.resources().loadText(kLevelsResource).value_or(std::string());
  assembly.levelsName = std::move(config.levelsName);
  // Passes the kept text, because the one in config has been moved out by now.
  registerStartScene(world, assembly.levelsText);
  registerPlayScene(world);
  registerEditorScene(world);
}

const std::string& levelsText(engine::World& world) { return world.globals<Assembly>().levelsText; }

bool openScene(engine::World& world, int scene, int level, std::string& error) {
  if (!world.hasScene(scene)) {
    error = "there is no scene " + std::to_string(scene) + " (" + std::to_string(kStartSceneNumber) + ": start, " +
            std::to_string(kPlaySceneNumber) + ": play, " + std::to_string(kEditorSceneNumber) + ": editor)";
    return false;
  }
  // The level is read before the scene is loaded, so a level that cannot be read leaves the
  // current scene running. The other scenes ignore `level`.
  if (scene == kPlaySceneNumber) {
    const auto& assembly = world.globals<Assembly>();
    const auto r = progress::caricaLivello(world.globals<progress::StaticValue>(), assembly.levelsText, level);
    if (!r.level) {
      error = assembly.levelsName + ":" + std::to_string(level) + ": " + r.reason;
      return false;
    }
  }
  world.loadScene(scene);
  return true;
}

void reachLevel(engine::SettingsStore& settings, int level) {
  // Level 4 stores three entries of one star. Level 1 or less stores none: the max keeps a
  // negative count from turning into a huge unsigned size.
  const std::vector<int> stars(static_cast<std::size_t>(std::max(level - 1, 0)), 1);
  progress::StatoSalvato(settings).setStatusLVL(progress::scriviVoci(stars));
}

}  // namespace scenes
