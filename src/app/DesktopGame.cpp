#include "app/DesktopGame.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "app/BackAction.h"
#include "app/BoardPicking.h"
#include "app/SocialDialogs.h"
#include "app/audio/OpenAlOutput.h"
#include "app/platform/InputMapper.h"
#include "app/platform/Window.h"
#include "app/render/Png.h"
#include "app/render/FrameRenderer.h"
#include "app/render/ReferenceFrame.h"
#include "engine/FramePacer.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "app/PurchaseDialog.h"
#include "services/DesktopStore.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/Widgets.h"
#include "lib/EditorFile.h"
#include "scenes/EditorScene.h"
#include "scenes/Game.h"
#include "scenes/GameTimeClock.h"
#include "scenes/MatchSimulation.h"
#include "scenes/PlayerDriver.h"
#include "services/JsonLinesAnalytics.h"
#include "services/OnlineConfig.h"
#include "services/SqliteSettings.h"

namespace app {

std::chrono::steady_clock::time_point DesktopGame::programStart = std::chrono::steady_clock::now();

// The sound output, behind a small owner so that a machine without a sound device plays silent.
class AudioHook {
 public:
  explicit AudioHook(bool enabled) {
    if (enabled) output_ = audio::OpenAlOutput::open();
  }
  void sync(engine::World& world) {
    if (output_) output_->sync(world);
  }

 private:
  std::unique_ptr<audio::OpenAlOutput> output_;
};

namespace {

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const double pos = q * static_cast<double>(v.size() - 1);
  const auto lo = static_cast<std::size_t>(std::floor(pos));
  const auto hi = std::min(lo + 1, v.size() - 1);
  return v[lo] + (v[hi] - v[lo]) * (pos - static_cast<double>(lo));
}

long peakResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return 0;
}

}  // namespace

std::string FrameStats::summary() const {
  std::ostringstream o;
  o.setf(std::ios::fixed);
  o.precision(2);
  // The first frame builds the shaders and uploads what is drawn: it is the time to the first
  // frame on screen, not one of the frames the percentiles describe.
  const auto steady = [](const std::vector<double>& v) {
    return v.size() > 1 ? std::vector<double>(v.begin() + 1, v.end()) : v;
  };
  const std::vector<double> logic = steady(logicMs), render = steady(renderMs), whole = steady(frameMs);
  o << "frames " << frameMs.size() << "; logic median " << percentile(logic, 0.5) << " ms, p99 "
    << percentile(logic, 0.99) << " ms; rendering median " << percentile(render, 0.5) << " ms, p99 "
    << percentile(render, 0.99) << " ms; whole frame median " << percentile(whole, 0.5) << " ms, p99 "
    << percentile(whole, 0.99) << " ms; first frame on screen after " << firstFrameMs << " ms; peak resident "
    << peakResidentKb / 1024 << " MB";
  if (figures.size() == renderMs.size() && figures.size() > 1) {
    std::map<int, std::vector<double>> byFigures;
    for (std::size_t i = 1; i < figures.size(); ++i) byFigures[figures[i]].push_back(renderMs[i]);
    if (byFigures.size() > 1) {
      const double steadyFrames = static_cast<double>(figures.size() - 1);
      std::size_t others = 0, otherCounts = 0;
      o << "\nrendering by figures drawn:";
      for (const auto& [count, ms] : byFigures) {
        if (static_cast<double>(ms.size()) < kGroupShare * steadyFrames) {
          others += ms.size();
          ++otherCounts;
          continue;
        }
        o << " " << count << " in " << ms.size() << " frames, median " << percentile(ms, 0.5) << " ms, p99 "
          << percentile(ms, 0.99) << " ms;";
      }
      o << " " << otherCounts << " other numbers in " << others << " frames";
    }
  }
  return o.str();
}

DesktopGame::DesktopGame(DesktopOptions options)
    : options_(std::move(options)),
      world_(options_.seed != 0 ? options_.seed
                                : static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count())) {}

DesktopGame::~DesktopGame() {
  // The world's components may hold sources the sound output plays: stop the sound first, then
  // drop GL objects while the context is still current.
  audio_.reset();
  reference_.reset();
  renderer_.reset();
  text_.reset();
  window_.reset();
  video_.reset();
}

void DesktopGame::setUpStore(scenes::GameConfig& config) {
  // The coin packs of the assets' catalogue, sold through a dialog the game draws.
  const auto text = engine::Resources().loadText(services::StoreCatalogue::kResource);
  std::string why = "not found";
  auto catalogue = text ? services::StoreCatalogue::parse(*text, why) : std::nullopt;
  if (!catalogue) {
    std::fprintf(stderr, "passo: %s: %s; no coin packs for sale\n", services::StoreCatalogue::kResource.data(), why.c_str());
    return;
  }
  storePrices_.clear();
  for (const auto& p : catalogue->products) {
    config.storeIds.perProdotto[p.id] = p.storeId;
    storePrices_.push_back(services::formatPrice(p.price, catalogue->currency, services::playerLocale()));
  }
  config.services.store = [this, c = std::move(*catalogue)](engine::MainThreadQueue& q) -> std::unique_ptr<engine::Store> {
    return std::make_unique<services::DesktopStore>(q, c, services::playerLocale(),
                                                    [this](std::string question, std::function<void(bool)> answer) {
                                                      askPurchase(world_, std::move(question), std::move(answer));
                                                    });
  };
}

bool DesktopGame::init(std::string& error) {
  // A recorded run is one the headless replay can play again: offline, in fixed steps, on a clock
  // that moves with game time from the second it began.
  const auto recordStart = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  if (options_.record) {
    options_.online.offline = true;
    if (options_.fixedStep <= 0.f) options_.fixedStep = 1.f / 30.f;
  }
  // The world: the game's scenes on durable settings and analytics in the data folder.
  scenes::GameConfig config;
  if (options_.record) config.services.clock = std::make_unique<scenes::GameTimeClock>(recordStart, world_.time());
  config.levelsText = options_.levelsText;
  config.levelsName = options_.levelsName;
  if (!options_.memorySettings) {
    const auto settingsFile = options_.dataDir ? *options_.dataDir / "settings.db" : services::SqliteSettings::defaultLocation();
    const auto analyticsFile =
        options_.dataDir ? *options_.dataDir / "analytics.jsonl" : services::JsonLinesAnalytics::defaultLocation();
    auto settings = std::make_unique<services::SqliteSettings>(settingsFile);
    // Settings kept in memory only (a damaged file moved aside, a folder that cannot be written) are
    // said on the terminal, not only in a verbose log.
    if (const auto problem = settings->storageProblem()) std::fprintf(stderr, "passo: %s\n", problem->c_str());
    config.services.settings = std::move(settings);
    config.services.analytics = std::make_unique<services::JsonLinesAnalytics>(analyticsFile);
  }
  // The game server of the data folder's online.json; none for settings kept in memory.
  const auto onlineFile =
      options_.memorySettings ? std::nullopt : std::optional(services::OnlineConfig::defaultLocation(options_.dataDir));
  // The social network's dialogs are drawn in this world.
  socialDialogs_ = std::make_shared<DrawnSocialDialogs>();
  socialDialogs_->attach(world_);
  online_ = setUpOnline(options_.online, onlineFile, config, socialDialogs_);
  if (!online_.warning.empty()) std::fprintf(stderr, "passo: %s\n", online_.warning.c_str());
  engine::log::info(online_.description);
  setUpStore(config);
  scenes::assembleGame(world_, std::move(config));
  // The editor saves into the levels file it was opened on, and copies its output to the clipboard.
  if (options_.levelsFile) scenes::setEditorLevelsFile(world_, levelstool::editorLevelsFile(*options_.levelsFile));
  scenes::setEditorClipboard(world_, [](const std::string& text) { SDL_SetClipboardText(text.c_str()); });

  video_ = std::make_unique<platform::SdlVideo>();
  if (!video_->ok()) {
    error = "no video: " + video_->error();
    return false;
  }
  platform::Window::Options wo;
  wo.width = options_.width;
  wo.height = options_.height;
  wo.fitToDisplay = options_.fitToDisplay;
  wo.hidden = options_.hidden;
  window_ = platform::Window::open(wo, error);
  if (!window_) return false;
  input_ = std::make_unique<platform::InputMapper>();

  text_ = std::make_unique<render::TextRenderer>();
  if (!text_->open(PASSO_FONT_DIR, error)) return false;
  renderer_ = std::make_unique<render::FrameRenderer>(*text_, render::paintedSprite);
  if (!renderer_->init(world_.resources(), error)) return false;
  if (options_.referenceFrame) {
    reference_ = std::make_unique<render::ReferenceFrame>();
    if (!reference_->init(renderer_->samples(), error)) return false;
  }
  audio_ = std::make_unique<AudioHook>(options_.sound);

  // The first scene; a level played straight from the command line is read as the start button
  // would read it.
  if (!scenes::openScene(world_, options_.scene, options_.level, error)) return false;
  if (options_.record) {
    scenes::Replay header;
    header.levelsText = options_.levelsText ? *options_.levelsText : engine::Resources().loadText("levels").value_or("");
    header.levelsName = options_.levelsName;
    header.level = options_.level;
    header.fromStart = options_.scene == 0;
    header.seed = world_.random().seed();
    header.fps = 1.f / options_.fixedStep;
    header.clockStart = recordStart;
    header.settings = scenes::storedSettingsOf(world_.settings());
    header.prices = storePrices_;
    recorder_.emplace(std::move(header));
  }
  return true;
}

void DesktopGame::syncCanvases() {
  const glm::ivec2 size = window_->drawableSize();
  for (engine::ui::Canvas* c : world_.findComponents<engine::ui::Canvas>()) c->screenSize = glm::vec2(size);
  input_->setSurface(size, window_->pixelScale());
}

engine::ui::InputField* DesktopGame::focusedField() const {
  for (engine::ui::InputField* f : world_.findComponents<engine::ui::InputField>())
    if (f->focused()) return f;
  return nullptr;
}

bool DesktopGame::typeIntoField(const SDL_Event& e) {
  engine::ui::InputField* field = focusedField();
  if (!field) return false;
  if (e.type == SDL_TEXTINPUT) {
    field->typeText(e.text.text);
    return true;
  }
  if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return false;
  // While a field is being edited the keys are its own, not the game's.
  if (e.type == SDL_KEYUP) return true;
  const SDL_Keycode key = e.key.keysym.sym;
  const bool ctrl = (e.key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
  if (key == SDLK_BACKSPACE) {
    field->backspace();
  } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_ESCAPE || key == SDLK_TAB) {
    field->endEdit();
  } else if (ctrl && key == SDLK_c) {
    SDL_SetClipboardText(field->text().c_str());
  } else if (ctrl && key == SDLK_v) {
    if (char* pasted = SDL_GetClipboardText()) {
      std::string line(pasted);
      SDL_free(pasted);
      line.erase(std::remove(line.begin(), line.end(), '\n'), line.end());
      field->typeText(line);
    }
  } else if (ctrl && key == SDLK_a) {
    // Select all: the whole text is what the copy takes anyway; nothing to move.
  }
  return true;
}

void DesktopGame::pollEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) {
    if (e.type == SDL_QUIT) quit_ = true;
    if (typeIntoField(e)) continue;
    input_->handle(e);
  }
  if (input_->takeFullscreenToggle()) window_->toggleFullscreen();
  // Escape is the scene's way back (the play scene's settings button), pressed as a player would.
  if (input_->takeEscape()) {
    engine::ui::Button* back = backActionButton(world_);
    if (back && back->click() && recorder_)
      recorder_->action({scenes::ReplayAction::Kind::Click, back->gameObject().name(), {}});
  }
}

// Plays like a player who knows the cheapest path: the given buttons, one after the other, each
// once it takes a click; and a swipe toward the next tile of the way whenever the character can move.
void DesktopGame::autoplayStep() {
  const scenes::PlayerDriver driver(world_);
  if (!options_.autoplayPresses.empty() && driver.pressIfReady(options_.autoplayPresses.front())) {
    if (recorder_) recorder_->action({scenes::ReplayAction::Kind::Click, options_.autoplayPresses.front(), {}});
    options_.autoplayPresses.erase(options_.autoplayPresses.begin());
  }
  if (!options_.autoplay || input_->swipePending() || !driver.canMove()) return;
  if (const auto swipe = driver.nextCheapestSwipe()) input_->queueSwipe(scenes::swipeVector(*swipe));
}

void DesktopGame::frame() {
  using Clock = std::chrono::steady_clock;
  const auto begin = Clock::now();
  if (beforeFrame) beforeFrame(*this);
  pollEvents();
  autoplayStep();
  syncCanvases();

  float dt = options_.fixedStep;
  if (dt <= 0.f) {
    dt = started_ ? std::chrono::duration<float>(begin - lastFrame_).count() : 1.f / 30.f;
    dt = std::clamp(dt, 0.f, 0.25f);
  }
  lastFrame_ = begin;
  started_ = true;

  engine::InputFrame in = input_->nextFrame();
  // In the editor a press that no widget takes picks the tile under the pointer, by a ray from the
  // camera through the point, as the picture shows it.
  if (in.pointerPressed && world_.activeSceneNumber() == scenes::kEditorSceneNumber &&
      engine::ui::raycast(world_, in.pointerPosition).object == nullptr)
    if (engine::GameObject* hit = pickObject(world_, in.pointerPosition, window_->drawableSize(),
                                             [](engine::GameObject& o) { return o.compareTag("Piastrella"); }))
      scenes::pressEditorObject(world_, *hit);
  world_.input().setFrame(std::move(in));
  const glm::ivec2 screen = window_->drawableSize();
  world_.step(dt);
  if (recorder_) recorder_->frameRan(frames_, world_.input().frame(), std::array<int, 2>{screen.x, screen.y});
  syncCanvases();  // a scene loaded during the step has canvases of its own
  audio_->sync(world_);
  const auto logicEnd = Clock::now();

  renderer_->update(world_, dt);
  if (world_.time().sceneLoadTime != sceneLoadSeen_ || world_.time().timeSinceSceneLoad() <= 0.0) {
    sceneLoadSeen_ = world_.time().sceneLoadTime;
    sinceSceneLoad_ = world_.time().timeSinceSceneLoad();
  } else {
    sinceSceneLoad_ += world_.time().unscaledDeltaTime;
  }
  const bool drawThisFrame = !options_.screenshot || sinceSceneLoad_ + 1e-6 >= options_.after;
  if (drawThisFrame) {
    const glm::ivec2 size = window_->drawableSize();
    if (reference_) {
      reference_->draw(size);
      reference_->present(size);
    } else {
      renderer_->draw(world_, size);
      renderer_->present(size);
    }
    if (options_.frameStats) glFinish();
    window_->swap();
  }
  const auto end = Clock::now();
  ++frames_;
  if (drawThisFrame && stats_.firstFrameMs == 0.0)
    stats_.firstFrameMs = std::chrono::duration<double, std::milli>(end - programStart).count();
  if (options_.frameStats) {
    stats_.logicMs.push_back(std::chrono::duration<double, std::milli>(logicEnd - begin).count());
    stats_.renderMs.push_back(std::chrono::duration<double, std::milli>(end - logicEnd).count());
    stats_.frameMs.push_back(std::chrono::duration<double, std::milli>(end - begin).count());
    stats_.figures.push_back(drawThisFrame && !reference_ ? renderer_->lastFrame().figures : 0);
  }

  if (options_.screenshot && drawThisFrame && !screenshotTaken_) {
    int w = 0, h = 0;
    const auto pixels = renderer_->readPixels(w, h);
    std::string error;
    if (!render::writePng(*options_.screenshot, w, h, pixels, error)) {
      std::fprintf(stderr, "passo: %s\n", error.c_str());
      exitStatus_ = 1;
    }
    screenshotTaken_ = true;
    quit_ = true;
  }
  if (options_.maxSeconds > 0.0 && world_.time().time >= options_.maxSeconds) quit_ = true;
}

int DesktopGame::run() {
  engine::FramePacer pacer;
  while (!quit_) {
    const int fps = options_.fps > 0 ? options_.fps : world_.time().targetFrameRate;
    pacer.setTargetFrameRate(options_.fixedStep > 0.f && options_.fps <= 0 ? -1 : fps);
    window_->setSwapInterval(world_.time().vSyncCount > 0 && fps <= 0 ? 1 : 0);
    pacer.beginFrame(std::chrono::steady_clock::now());
    frame();
    const auto wait = pacer.waitAfterFrame(std::chrono::steady_clock::now());
    if (wait.count() > 0 && !quit_) std::this_thread::sleep_for(wait);
  }
  if (recorder_) {
    std::string error;
    if (writeRecording(error))
      std::fprintf(stderr, "passo: the run is recorded in %s (%llu frames)\n", options_.record->string().c_str(),
                   static_cast<unsigned long long>(frames_));
    else {
      std::fprintf(stderr, "passo: %s\n", error.c_str());
      exitStatus_ = 1;
    }
  }
  if (options_.frameStats) {
    stats_.peakResidentKb = peakResidentKb();
    std::printf("%s\n", stats_.summary().c_str());
  }
  return exitStatus_;
}

bool DesktopGame::writeRecording(std::string& error) {
  if (!recorder_) return true;
  const scenes::Replay replay = recorder_->finish(frames_, scenes::sceneState(world_, options_.level, world_.random().seed()));
  return scenes::writeReplay(replay, *options_.record, error);
}

std::vector<std::uint8_t> DesktopGame::readFrame(int& width, int& height) const { return renderer_->readPixels(width, height); }

std::optional<glm::ivec2> DesktopGame::windowPointOf(const std::string& widgetName) const {
  engine::GameObject* o = world_.find(widgetName);
  auto* rect = o ? o->getComponent<engine::ui::Rect>() : nullptr;
  engine::ui::Canvas* canvas = rect ? rect->canvas() : nullptr;
  if (!rect || !canvas) return std::nullopt;
  const glm::vec2 screen = canvas->canvasToScreen(rect->drawnBox().center());
  const glm::vec2 scale = window_->pixelScale();
  const glm::ivec2 drawable = window_->drawableSize();
  return glm::ivec2(glm::round(glm::vec2(screen.x, static_cast<float>(drawable.y) - screen.y) / scale));
}

}  // namespace app
