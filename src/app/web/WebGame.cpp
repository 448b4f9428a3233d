#include "app/web/WebGame.h"

#include <AL/al.h>
#include <emscripten/emscripten.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <chrono>
#include <cmath>
#include <optional>
#include <string_view>

#include "app/BackAction.h"
#include "app/audio/OpenAlOutput.h"
#include "app/render/FrameRenderer.h"
#include "app/render/GlApi.h"
#include "app/render/Text.h"
#include "engine/ui/Canvas.h"
#include "scenes/Game.h"
#include "engine/Log.h"
#include "services/StorageSettings.h"
#include "services/web/BrowserDigest.h"
#include "services/web/BrowserReachability.h"
#include "services/web/FetchHttpClient.h"
#include "services/web/LocalStorage.h"

// Tells the page that the first frame is on the canvas (it hides the loading bar then).
EM_JS(void, passo_page_first_frame, (), {
  if (typeof Module.onFirstFrame === "function") Module.onFirstFrame();
});

// The game server's settings the page found beside itself (online.json, read before the
// program started), with the base URL made absolute against the page's address; empty without.
EM_JS(int, passo_page_online_size, (), {
  var text = typeof Module.passoOnline === "string" ? Module.passoOnline : "";
  try {
    var o = JSON.parse(text);
    if (o && typeof o.baseUrl === "string") o.baseUrl = new URL(o.baseUrl, document.baseURI).href;
    Module.passoOnlineResolved = JSON.stringify(o);
  } catch (e) {
    Module.passoOnlineResolved = text;
  }
  return lengthBytesUTF8(Module.passoOnlineResolved) + 1;
});

EM_JS(void, passo_page_online_copy, (char* out, int size), {
  stringToUTF8(Module.passoOnlineResolved || "", out, size);
  Module.passoOnlineResolved = "";
});

// Where the page's address says to start (?scene=1&level=N) and the levels text it named (?levels=).
EM_JS(int, passo_page_scene, (), { return Module.passoScene === 1 ? 1 : 0; });
EM_JS(int, passo_page_level, (), { return Number.isInteger(Module.passoLevel) && Module.passoLevel > 0 ? Module.passoLevel : 1; });
EM_JS(int, passo_page_levels_size, (), { return lengthBytesUTF8(Module.passoLevels || "") + 1; });
EM_JS(void, passo_page_levels_copy, (char* out, int size), {
  stringToUTF8(Module.passoLevels || "", out, size);
  Module.passoLevels = "";
});

namespace app {

namespace {

// The address and salts of the game server from the page's online.json: every one a text, the
// address an http(s) one ending in "/". Anything else plays offline, with one line in the log
// that names what is wrong and never a salt.
online::ImpostazioniOnline pageOnlineSettings() {
  std::vector<char> buffer(static_cast<std::size_t>(std::max(passo_page_online_size(), 1)), '\0');
  passo_page_online_copy(buffer.data(), static_cast<int>(buffer.size()));
  online::ImpostazioniOnline out;
  const std::string text(buffer.data());
  if (text.empty()) return out;
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  auto field = [&j](const char* name) -> std::optional<std::string> {
    if (!j.is_object() || !j.contains(name) || !j[name].is_string() || j[name].get<std::string>().empty()) return std::nullopt;
    return j[name].get<std::string>();
  };
  const auto base = field("baseUrl");
  const bool web = base && (base->rfind("https://", 0) == 0 || base->rfind("http://", 0) == 0) && base->back() == '/';
  if (!web) {
    engine::log::warning("online.json della pagina: manca un baseUrl http(s) che finisca con /; si gioca offline");
    return out;
  }
  std::string* salts[] = {&out.aaa, &out.bbb, &out.ccc, &out.ddd, &out.eee, &out.fff};
  const char* names[] = {"aaa", "bbb", "ccc", "ddd", "eee", "fff"};
  for (std::size_t i = 0; i < 6; ++i) {
    const auto salt = field(names[i]);
    if (!salt) {
      engine::log::warning(std::string("online.json della pagina: manca ") + names[i] + "; si gioca offline");
      return {};
    }
    *salts[i] = *salt;
  }
  out.baseUrl = *base;
  return out;
}

constexpr std::size_t kKeptFrames = 600;
// The canvas is drawn at the screen's pixels up to this many per CSS pixel: a phone's 3x screen
// at 2x looks the same and costs half the fragments.
constexpr double kMaxPixelRatio = 2.0;
// How early an animation frame may come and still run a frame of the paced rate.
constexpr double kPacingSlackMs = 4.0;

// The key of a KeyboardEvent.code the game listens to.
std::optional<engine::Key> keyOfCode(std::string_view code) {
  struct Entry {
    std::string_view code;
    engine::Key key;
  };
  static constexpr Entry kKeys[] = {
      {"ArrowUp", engine::Key::Up},       {"ArrowDown", engine::Key::Down},        {"ArrowLeft", engine::Key::Left},
      {"ArrowRight", engine::Key::Right}, {"KeyW", engine::Key::W},                {"KeyA", engine::Key::A},
      {"KeyS", engine::Key::S},           {"KeyD", engine::Key::D},                {"Equal", engine::Key::Plus},
      {"Minus", engine::Key::Minus},      {"Digit0", engine::Key::Alpha0},         {"Digit9", engine::Key::Alpha9},
      {"NumpadAdd", engine::Key::KeypadPlus}, {"NumpadSubtract", engine::Key::KeypadMinus},
      {"Escape", engine::Key::Escape},    {"Enter", engine::Key::Return},          {"Space", engine::Key::Space},
      {"Backspace", engine::Key::Backspace},
  };
  for (const Entry& e : kKeys)
    if (e.code == code) return e.key;
  return std::nullopt;
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* user) {
  auto& game = *static_cast<WebGame*>(user);
  platform::InputModel& input = game.input();
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    const engine::Vec2 at = input.fromWindowUnits(static_cast<float>(t.targetX), static_cast<float>(t.targetY));
    switch (type) {
      case EMSCRIPTEN_EVENT_TOUCHSTART: input.fingerDown(t.identifier, at); break;
      case EMSCRIPTEN_EVENT_TOUCHMOVE: input.fingerMove(t.identifier, at); break;
      case EMSCRIPTEN_EVENT_TOUCHEND: input.fingerUp(t.identifier, at, false); break;
      default: input.fingerUp(t.identifier, at, true); break;
    }
  }
  // Taken here: no scrolling, no zoom, and no mouse events made up from the touches.
  return EM_TRUE;
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* user) {
  auto& game = *static_cast<WebGame*>(user);
  platform::InputModel& input = game.input();
  const engine::Vec2 at = input.fromWindowUnits(static_cast<float>(e->targetX), static_cast<float>(e->targetY));
  switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
      if (e->button == 0) input.mouseDown(at);
      break;
    case EMSCRIPTEN_EVENT_MOUSEUP:
      if (e->button == 0) input.mouseUp(at);
      break;
    default: input.mouseMove(at); break;
  }
  return EM_TRUE;
}

EM_BOOL onWheel(int, const EmscriptenWheelEvent* e, void* user) {
  // Away from the player (a negative delta) brings the camera close, as on the desktop.
  if (e->deltaY != 0.0) static_cast<WebGame*>(user)->input().wheel(e->deltaY < 0.0 ? 1 : -1);
  return EM_TRUE;
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
  const auto key = keyOfCode(e->code);
  if (!key) return EM_FALSE;  // the browser's own keys stay the browser's
  platform::InputModel& input = static_cast<WebGame*>(user)->input();
  if (type == EMSCRIPTEN_EVENT_KEYDOWN)
    input.keyDown(*key, e->repeat != 0);
  else
    input.keyUp(*key);
  return EM_TRUE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
  static_cast<WebGame*>(user)->setHidden(e->hidden != 0);
  return EM_FALSE;
}

EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void* user) {
  static_cast<WebGame*>(user)->input().releaseAll();
  return EM_FALSE;
}

}  // namespace

WebGame::WebGame() : world_(static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count())) {}

WebGame::~WebGame() {
  audio_.reset();
  renderer_.reset();
  text_.reset();
}

bool WebGame::init(std::string& error) {
  scenes::GameConfig config;
  {
    std::vector<char> levels(static_cast<std::size_t>(std::max(passo_page_levels_size(), 1)), '\0');
    passo_page_levels_copy(levels.data(), static_cast<int>(levels.size()));
    if (levels[0] != '\0') {
      config.levelsText = std::string(levels.data());
      config.levelsName = "the page's levels";
    }
  }
  config.services.settings = std::make_unique<services::StorageSettings>(std::make_unique<services::LocalStorage>());
  config.online = pageOnlineSettings();
  if (config.online.configurate()) {
    engine::log::info("server di gioco: " + config.online.baseUrl);
    config.services.digest = std::make_unique<services::BrowserDigest>();
    config.services.reachability = std::make_unique<services::BrowserReachability>();
    config.services.http = [](engine::MainThreadQueue& q) { return std::make_unique<services::FetchHttpClient>(q); };
  }
  scenes::assembleGame(world_, std::move(config));

  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  // The frame is drawn off screen with its own depth and copied over: the canvas needs neither
  // depth nor its own smoothing, and no alpha to blend with the page.
  attributes.alpha = EM_FALSE;
  attributes.depth = EM_FALSE;
  attributes.stencil = EM_FALSE;
  attributes.antialias = EM_FALSE;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(kCanvas, &attributes);
  if (context <= 0) {
    error = "this browser offers no WebGL2";
    return false;
  }
  emscripten_webgl_make_context_current(context);
  syncSurface();

  text_ = std::make_unique<render::TextRenderer>();
  if (!text_->open(PASSO_FONT_DIR, error)) return false;
  renderer_ = std::make_unique<render::FrameRenderer>(*text_, render::paintedSprite);
  if (!renderer_->init(world_.resources(), error)) return false;
  audio_ = audio::OpenAlOutput::open();
  registerEvents();
  return scenes::openScene(world_, passo_page_scene(), passo_page_level(), error);
}

void WebGame::registerEvents() {
  emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, onTouch);
  emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, onTouch);
  emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, onTouch);
  emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, onTouch);
  emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, onMouse);
  emscripten_set_mousemove_callback(kCanvas, this, EM_TRUE, onMouse);
  emscripten_set_mouseup_callback(kCanvas, this, EM_TRUE, onMouse);
  emscripten_set_wheel_callback(kCanvas, this, EM_TRUE, onWheel);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);
  emscripten_set_visibilitychange_callback(this, EM_TRUE, onVisibility);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onBlur);
}

// The canvas is as large as the page lays it out, in the screen's pixels.
void WebGame::syncSurface() {
  double cssWidth = 0.0, cssHeight = 0.0;
  emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
  cssWidth = std::max(cssWidth, 1.0);
  cssHeight = std::max(cssHeight, 1.0);
  const double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 1.0, kMaxPixelRatio);
  const glm::ivec2 size(std::max(1, static_cast<int>(std::lround(cssWidth * ratio))),
                        std::max(1, static_cast<int>(std::lround(cssHeight * ratio))));
  if (size != drawable_) {
    emscripten_set_canvas_element_size(kCanvas, size.x, size.y);
    drawable_ = size;
  }
  pixelScale_ = glm::vec2(static_cast<float>(size.x / cssWidth), static_cast<float>(size.y / cssHeight));
  input_.setSurface(drawable_, pixelScale_);
  for (engine::ui::Canvas* c : world_.findComponents<engine::ui::Canvas>()) c->screenSize = glm::vec2(drawable_);
}

void WebGame::setHidden(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  // Hidden, the page is silent and holds what was pressed; back, time resumes from that moment.
  alListenerf(AL_GAIN, hidden ? 0.f : 1.f);
  if (hidden) input_.releaseAll();
  lastFrame_ = 0.0;
}

void WebGame::frame() {
  if (hidden_) return;
  const double begin = emscripten_get_now();
  // The page is called at the display's rate; the game asks for its own (the start scene 30):
  // a call that comes too early is skipped, and the canvas keeps the last frame.
  const int fps = world_.time().targetFrameRate;
  if (fps > 0 && lastFrame_ > 0.0 && begin - lastFrame_ < 1000.0 / fps - kPacingSlackMs) return;
  const double interval = lastFrame_ > 0.0 ? begin - lastFrame_ : 1000.0 / 30.0;
  const float dt = static_cast<float>(std::clamp(interval / 1000.0, 0.0, 0.25));
  lastFrame_ = begin;

  if (input_.takeEscape()) pressBackAction(world_);
  input_.takeFullscreenToggle();  // the browser's own key does that
  syncSurface();
  world_.input().setFrame(input_.nextFrame());
  world_.step(dt);
  syncSurface();  // a scene loaded during the step has canvases of its own
  if (audio_) audio_->sync(world_);
  const double stepEnd = emscripten_get_now();
  renderer_->update(world_, dt);
  renderer_->draw(world_, drawable_);
  renderer_->present(drawable_);
  if (measuring_) {
    // WebGL's finish does not wait for the GPU process; reading a pixel back does.
    std::uint8_t pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  }
  const double end = emscripten_get_now();

  if (++framesDrawn_ == 1) passo_page_first_frame();
  auto keep = [](std::vector<double>& v, double x) {
    if (v.size() >= kKeptFrames) v.erase(v.begin());
    v.push_back(x);
  };
  keep(workMs_, end - begin);
  keep(stepMs_, stepEnd - begin);
  keep(intervalMs_, interval);
}

}  // namespace app
