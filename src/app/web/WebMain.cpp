// The program of the browser page: the game, started once the preloaded files are there, and
// run by the page's animation frames. A few functions are exported for the page's script: what
// is on the screen (for a test driving the page as a player, and for its figures).

#include <emscripten/emscripten.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/web/WebGame.h"
#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiAnimation.h"
#include "engine/ui/Widgets.h"
#include "scenes/PlayerDriver.h"

EM_JS(void, passo_page_failed, (const char* reason), {
  if (typeof Module.onFailure === "function") Module.onFailure(UTF8ToString(reason));
});

namespace {

app::WebGame* game = nullptr;
std::string reply;

void runFrame(void*) { game->frame(); }

// What a player sees of one object: whether it is shown, its colour and text, where it is on the
// canvas in CSS pixels from the top left, and whether, as a button, it takes a tap now.
nlohmann::json describe(const std::string& name) {
  nlohmann::json d = {{"shown", false}};
  engine::GameObject* o = game->world().find(name);
  if (o == nullptr) return d;
  d["shown"] = o->activeInHierarchy();
  if (const auto* image = o->getComponent<engine::ui::Image>()) {
    const engine::Color c = image->drawnColor();
    d["color"] = {c.r, c.g, c.b, c.a};
  }
  if (const auto* label = o->getComponent<engine::ui::Label>()) d["text"] = label->text;
  if (const auto* button = o->getComponent<engine::ui::Button>()) {
    const auto* anim = o->getComponentInParent<engine::ui::UiAnimation>();
    d["ready"] = button->isInteractable() && !(anim && anim->isPlaying());
  }
  const auto* rect = o->getComponent<engine::ui::Rect>();
  engine::ui::Canvas* canvas = rect ? rect->canvas() : nullptr;
  if (rect && canvas) {
    const glm::vec2 screen = canvas->canvasToScreen(rect->drawnBox().center());
    const glm::vec2 scale = game->pixelScale();
    const float height = static_cast<float>(game->drawableSize().y);
    d["x"] = screen.x / scale.x;
    d["y"] = (height - screen.y) / scale.y;
  }
  return d;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

extern "C" {

// The state of the game for the page's script, as JSON: the scene, the game's time, whether the
// character takes a swipe and which one the cheapest way takes next, and the objects named in
// the comma-separated `names`.
EMSCRIPTEN_KEEPALIVE const char* passo_probe(const char* names) {
  nlohmann::json out;
  engine::World& world = game->world();
  out["scene"] = world.activeSceneName();
  out["time"] = world.time().time;
  out["frames"] = game->framesDrawn();
  const scenes::PlayerDriver driver(world);
  out["canMove"] = driver.canMove();
  out["matchOver"] = driver.matchOver();
  const auto next = driver.nextCheapestSwipe();
  out["next"] = next ? nlohmann::json(scenes::swipeName(*next)) : nlohmann::json();
  nlohmann::json objects = nlohmann::json::object();
  std::stringstream list(names ? names : "");
  for (std::string name; std::getline(list, name, ',');)
    if (!name.empty()) objects[name] = describe(name);
  out["objects"] = std::move(objects);
  reply = out.dump();
  return reply.c_str();
}

// The frame figures of the recent frames: the medians of the work per frame, of its part before
// the drawing (the game's step and the sound) and of the interval between frames, in milliseconds. `measure` turns on waiting for the GPU inside the work.
EMSCRIPTEN_KEEPALIVE const char* passo_frame_stats(int measure) {
  game->setMeasuring(measure != 0);
  nlohmann::json out = {{"frames", game->workMs().size()},
                        {"workMedianMs", median(game->workMs())},
                        {"stepMedianMs", median(game->stepMs())},
                        {"intervalMedianMs", median(game->intervalMs())}};
  reply = out.dump();
  return reply.c_str();
}

}  // extern "C"

int main() {
  static app::WebGame theGame;
  game = &theGame;
  std::string error;
  if (!theGame.init(error)) {
    passo_page_failed(error.c_str());
    return 1;
  }
  // One frame per animation frame of the page, for as long as the page is open.
  emscripten_set_main_loop_arg(runFrame, nullptr, 0, EM_FALSE);
  return 0;
}
