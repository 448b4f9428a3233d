#pragma once

#include "scenes/Replay.h"

// The desktop program: the game's world with its durable settings, the window, the renderers,
// the sound output and the frame loop. The rules live in the scenes; this only draws the world's
// state and feeds it the player's input, once per frame, in the engine's frame order.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include <SDL_events.h>

#include "app/OnlineSetup.h"
#include "engine/World.h"

namespace engine::ui {
class InputField;
}

namespace app {

namespace platform {
class Window;
class SdlVideo;
class InputMapper;
}  // namespace platform
namespace render {
class FrameRenderer;
class ReferenceFrame;
class TextRenderer;
}
class AudioHook;
class DrawnSocialDialogs;

struct DesktopOptions {
  std::optional<std::string> levelsText;         // the shipped one (assets/levels.txt) when absent
  std::string levelsName = "assets/levels.txt";  // how messages name where the levels came from
  // The file behind levelsText (--levels): the editor's Save writes into it; none: no saving.
  std::optional<std::filesystem::path> levelsFile;
  int scene = 0;                    // the scene to start in
  int level = 1;                    // for scene 1: the level played
  std::uint64_t seed = 0;           // 0: from the clock
  int fps = 0;                      // 0: as the game asks (the start scene asks for 30)
  float fixedStep = 0.f;            // > 0: every frame advances the game by this much (tests, screenshots)
  int width = 720, height = 1280;   // the window before fitting it to the screen
  bool fitToDisplay = true;
  bool hidden = false;
  bool sound = true;
  std::optional<std::filesystem::path> dataDir;  // settings and analytics; default: the user's data folder
  bool memorySettings = false;      // keep settings in memory only (tests)
  // The game server: --online FILE, --offline; else online.json of the data folder (none for
  // settings in memory).
  OnlineChoice online;
  // Screenshot: after this many seconds of game time, save the frame and stop.
  std::optional<std::filesystem::path> screenshot;
  double after = 2.0;
  bool autoplay = false;            // walk the cheapest path with swipes, as a player would
  std::vector<std::string> autoplayPresses;  // then press these buttons by name when they can take a click
  bool frameStats = false;          // measure and print the frame times on exit
  bool referenceFrame = false;      // draw the frame statistics' yardstick instead of the game
  double maxSeconds = 0.0;          // > 0: stop after this much game time
  // Keep the run as a replay in this file (written when the window closes): offline, at a fixed
  // step (1/30 s unless told), on a clock that follows game time, so it plays again the same.
  std::optional<std::filesystem::path> record;
};

struct FrameStats {
  std::vector<double> logicMs, renderMs, frameMs;
  // How many animated figures each frame drew, beside renderMs: how much there was to draw. A
  // scene that shows more at some times than at others has a percentile that mixes its phases.
  std::vector<int> figures;
  double firstFrameMs = 0.0;  // from the program's start to the first frame on screen
  long peakResidentKb = 0;
  // One line of medians and 99th percentiles; and, when the frames drew different numbers of
  // figures, a second with the rendering's median and 99th percentile for each number drawn in at
  // least kGroupShare of the frames (and how many frames the other numbers had).
  static constexpr double kGroupShare = 0.02;
  std::string summary() const;
};

class DesktopGame {
 public:
  explicit DesktopGame(DesktopOptions options);
  ~DesktopGame();
  DesktopGame(const DesktopGame&) = delete;
  DesktopGame& operator=(const DesktopGame&) = delete;

  // Opens the window and everything behind it; false with the reason in `error`.
  bool init(std::string& error);
  // Runs until the window closes (or the screenshot or the time limit ends it); the exit status.
  int run();
  // One frame: events, the world's step, sound, drawing.
  void frame();
  void requestQuit() { quit_ = true; }

  engine::World& world() { return world_; }
  platform::Window& window() { return *window_; }
  platform::InputMapper& input() { return *input_; }
  const FrameStats& stats() const { return stats_; }
  // Which game server the game talks to, as init() found it.
  const OnlineSetup& online() const { return online_; }
  std::uint64_t framesRun() const { return frames_; }
  // The last drawn frame as RGBA8 rows from the top, and its size.
  std::vector<std::uint8_t> readFrame(int& width, int& height) const;

  // Called at the start of every frame, before the events are read (tests push events here).
  std::function<void(DesktopGame&)> beforeFrame;

  // Where a point of a canvas widget is on the window, in window units (for pushing mouse events).
  std::optional<glm::ivec2> windowPointOf(const std::string& widgetName) const;

  // With `record`: writes the frames so far as a replay to that file (run() does it at the end).
  bool writeRecording(std::string& error);

  static std::chrono::steady_clock::time_point programStart;

 private:
  void pollEvents();
  // The store of the assets' catalogue, asking the player in a drawn dialog.
  void setUpStore(scenes::GameConfig& config);
  // The input field being edited, if any, and an event it takes (typing, its keys, copy and
  // paste); true when the event went to it.
  engine::ui::InputField* focusedField() const;
  bool typeIntoField(const SDL_Event& e);
  void autoplayStep();
  void syncCanvases();

  DesktopOptions options_;
  engine::World world_;
  std::unique_ptr<platform::SdlVideo> video_;
  std::unique_ptr<platform::Window> window_;
  std::unique_ptr<platform::InputMapper> input_;
  std::unique_ptr<render::TextRenderer> text_;
  std::unique_ptr<render::FrameRenderer> renderer_;
  std::unique_ptr<render::ReferenceFrame> reference_;
  std::unique_ptr<AudioHook> audio_;
  std::shared_ptr<DrawnSocialDialogs> socialDialogs_;
  FrameStats stats_;
  OnlineSetup online_;
  std::uint64_t frames_ = 0;
  bool quit_ = false;
  bool screenshotTaken_ = false;
  // Frame time since the active scene was loaded, unscaled: a picture is taken at its moment also
  // while the match is paused (time scale 0).
  double sceneLoadSeen_ = -1.0;
  double sinceSceneLoad_ = 0.0;
  int exitStatus_ = 0;
  std::chrono::steady_clock::time_point lastFrame_{};
  bool started_ = false;
  std::optional<scenes::ReplayRecorder> recorder_;
  // The store's price texts as the player's locale writes them, in catalogue order, for a recording.
  std::vector<std::string> storePrices_;
};

}  // namespace app
