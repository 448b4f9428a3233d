// The level editor in a real window: a 3x3 level built with the mouse on the board and the
// keyboard in the fields, printed, copied, saved into its file, played, and back in the editor.

#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "../support/TestFolder.h"
#include "TestWindow.h"
#include "VirtualDisplay.h"
#include "app/BoardPicking.h"
#include "app/DesktopGame.h"
#include "app/platform/Window.h"
#include "app/render/FrameRenderer.h"
#include "editor/EditorPiastrella.h"
#include "engine/World.h"
#include "engine/ui/Widgets.h"
#include "levels/GameManager.h"
#include "levels/JSLevelFileReader.h"
#include "levels/Piastrella.h"
#include "scenes/PlayerDriver.h"

namespace {

namespace fs = std::filesystem;

const std::string kLevels =
    "{\"level\":1,\"dimensione\":4,\"piastrelle\":\"S-V-0,V-1,V-1,D-V-5\",\"bonusDifficolta\":20}\n"
    "{\"level\":2,\"dimensione\":4,\"piastrelle\":\"S-V-0,V-2,V-1,D-V-5\",\"bonusDifficolta\":20}";

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class EditorWindow : public testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!test_support::ensureDisplay(why)) GTEST_SKIP() << why;
    file_ = test_support::freshTestFolder("app") / "levels.txt";
    std::ofstream(file_, std::ios::binary) << kLevels;
    app::DesktopOptions o = test_support::testWindow(2);
    o.levelsText = kLevels;
    o.levelsFile = file_;
    o.width = 1280;
    o.height = 720;
    game_ = std::make_unique<app::DesktopGame>(o);
    std::string error;
    ASSERT_TRUE(game_->init(error)) << error;
    frames(2);
  }

  engine::World& world() { return game_->world(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) game_->frame();
  }
  bool runUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames && !done(); ++i) game_->frame();
    return done();
  }
  void push(SDL_Event e) { SDL_PushEvent(&e); }
  // A left click at a point of the window, in window units.
  void clickAt(glm::ivec2 at) {
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = at.x;
    down.button.y = at.y;
    push(down);
    game_->frame();
    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    push(up);
    frames(2);
  }
  void click(const std::string& widget) {
    const auto at = game_->windowPointOf(widget);
    ASSERT_TRUE(at.has_value()) << widget;
    clickAt(*at);
  }
  // Where the middle of tile `index` is drawn, in window units.
  glm::ivec2 tilePoint(int index) {
    auto* gm = world().findComponent<levels::GameManager>();
    const engine::Vec3 c = gm->piastrellaAt(index)->centro();
    const glm::ivec2 drawable = game_->window().drawableSize();
    const auto view = app::render::cameraViewOf(world(), static_cast<float>(drawable.x) / static_cast<float>(drawable.y));
    glm::vec4 clip = view.projection * view.view * glm::vec4(c, 1.f);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    const glm::vec2 pixel = (ndc * 0.5f + 0.5f) * glm::vec2(drawable);
    const glm::vec2 scale = game_->window().pixelScale();
    return glm::ivec2(glm::round(glm::vec2(pixel.x, static_cast<float>(drawable.y) - pixel.y) / scale));
  }
  void clickTile(int index) { clickAt(tilePoint(index)); }
  void key(SDL_Keycode sym, SDL_Scancode code, Uint16 mod = KMOD_NONE) {
    for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
      SDL_Event e{};
      e.type = type;
      e.key.keysym.sym = sym;
      e.key.keysym.scancode = code;
      e.key.keysym.mod = mod;
      push(e);
      game_->frame();
    }
  }
  // Clicks a field, empties it with backspaces, types the text and ends the edit with Return.
  void typeInto(const std::string& field, const std::string& text) {
    click(field);
    auto* f = world().find(field)->getComponent<engine::ui::InputField>();
    ASSERT_TRUE(f->focused()) << field << " did not take the focus";
    const std::size_t n = f->text().size();
    for (std::size_t i = 0; i < n; ++i) key(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE);
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    std::snprintf(t.text.text, sizeof t.text.text, "%s", text.c_str());
    push(t);
    frames(1);
    key(SDLK_RETURN, SDL_SCANCODE_RETURN);
    EXPECT_EQ(f->text(), text) << field;
    EXPECT_FALSE(f->focused());
  }
  std::string output() { return world().find("lblOutputJson")->getComponent<engine::ui::InputField>()->text(); }
  editor::EditorPiastrella& tile(int i) {
    return *world().findComponent<levels::GameManager>()->piastrellaAt(i)->getComponent<editor::EditorPiastrella>();
  }

  fs::path file_;
  std::unique_ptr<app::DesktopGame> game_;
};

TEST_F(EditorWindow, BuildsAThreeByThreeLevelWithMouseAndKeysSavesItAndPlaysIt) {
  ASSERT_EQ(world().activeSceneName(), "p1Editor");
  typeInto("lblDimensione", "9");
  click("btnRigenera");
  ASSERT_TRUE(runUntil([this] { return world().findComponent<levels::GameManager>()->listPiastrelle.size() == 9; }, 10));
  frames(45);  // the tiles have found their neighbours, the character has landed

  // Picked with the mouse on the board: the tile under the pointer and no other.
  clickTile(0);
  EXPECT_TRUE(tile(0).pAttiva());
  for (int i = 1; i < 9; ++i) EXPECT_FALSE(tile(i).pAttiva()) << i;
  click("btnSetStart");
  click("btnDeselect");
  clickTile(8);
  click("btnSetDest");
  click("btnDeselect");
  clickTile(4);
  click("btnSetNulla");
  click("btnDeselect");
  clickTile(1);
  clickTile(2);
  typeInto("lblSetValore", "2");
  click("btnSetValue");
  click("btnDeselect");
  EXPECT_EQ(tile(0).codice(), "S-V-0");
  EXPECT_EQ(tile(8).codice(), "D-R-1-10");
  EXPECT_EQ(tile(4).codice(), "N-0");
  EXPECT_EQ(tile(2).codice(), "V-2");
  typeInto("lblSetBonusDiff", "25");

  // The P key prints; the record is the board's.
  key(SDLK_p, SDL_SCANCODE_P);
  const auto printed = levels::JSLevelFileReader::parseLine(output());
  ASSERT_TRUE(printed.level) << output();
  EXPECT_EQ(printed.level->level, 3);
  EXPECT_EQ(printed.level->piastrelle, "S-V-0,V-2,V-2,R-1-10,N-0,R-1-10,R-1-10,R-1-10,D-R-1-10");
  // Typing a P into a field types it, and prints nothing.
  const std::string record = output();
  typeInto("lblSet", "P");
  EXPECT_EQ(output(), record);

  // Copied to the clipboard with one button.
  SDL_SetClipboardText("");
  click("btnCopia");
  char* clip = SDL_GetClipboardText();
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(std::string(clip), record);
  SDL_free(clip);

  // Saved into the file as level 3, the old levels kept beside it.
  click("btnSalva");
  const std::string status = world().find("lblEsito")->getComponent<engine::ui::Label>()->text;
  EXPECT_EQ(status.rfind("SAVED AS LEVEL 3", 0), 0u) << status;
  EXPECT_EQ(output(), record);
  EXPECT_EQ(slurp(file_), kLevels + "\n" + record);
  EXPECT_EQ(slurp(fs::path(file_) += ".bak"), kLevels);

  // Played at once, with the arrow keys along the cheapest way, and back in the editor.
  click("btnProva");
  ASSERT_TRUE(runUntil([this] { return world().activeSceneName() == "p1"; }, 10));
  const scenes::PlayerDriver driver(world());
  ASSERT_TRUE(runUntil([&] { return driver.canMove(); }, 300)) << "the trial match never began";
  for (int step = 0; step < 8 && !driver.matchOver(); ++step) {
    ASSERT_TRUE(runUntil([&] { return driver.canMove() || driver.matchOver(); }, 300));
    if (driver.matchOver()) break;
    const auto swipe = driver.nextCheapestSwipe();
    ASSERT_TRUE(swipe.has_value());
    switch (*swipe) {
      case scenes::Swipe::Up: key(SDLK_UP, SDL_SCANCODE_UP); break;
      case scenes::Swipe::Down: key(SDLK_DOWN, SDL_SCANCODE_DOWN); break;
      case scenes::Swipe::Left: key(SDLK_LEFT, SDL_SCANCODE_LEFT); break;
      case scenes::Swipe::Right: key(SDLK_RIGHT, SDL_SCANCODE_RIGHT); break;
    }
    frames(3);
  }
  ASSERT_TRUE(runUntil([this] {
    engine::GameObject* win = world().find("WinPanel");
    return win && win->activeInHierarchy();
  }, 300)) << "the trial was not won";
  frames(30);
  click("btnWinPanelContinue");
  ASSERT_TRUE(runUntil([this] { return world().activeSceneName() == "p1Editor"; }, 100)) << "continue did not lead back";
  frames(2);
  EXPECT_EQ(tile(0).codice(), "S-V-0");
  EXPECT_EQ(tile(4).codice(), "N-0");
  key(SDLK_p, SDL_SCANCODE_P);
  EXPECT_EQ(output(), record) << "the edits are kept over the trial";
}

}  // namespace
