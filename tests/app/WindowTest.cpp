// The desktop game in a real window (on a private Xvfb display with Mesa's software renderer):
// screenshots that must show what the game is doing, and a level won with mouse drags.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "../support/TestFolder.h"
#include "TestWindow.h"
#include "VirtualDisplay.h"
#include "actors/Player.h"
#include "app/DesktopGame.h"
#include "app/platform/Window.h"
#include "app/render/Png.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiAnimation.h"
#include "engine/ui/Widgets.h"
#include "levels/GameManager.h"
#include "levels/Piastrella.h"
#include "progress/GestPanelMenuSetting.h"

namespace {

// Level 1: a 2 x 2 day board won by "up, right"; level 2: the same board at night.
constexpr const char* kLevels =
    "{\"level\":1,\"dimensione\":4,\"piastrelle\":\"S-V-0,V-1,V-1,D-V-5\",\"bonusDifficolta\":20}\n"
    "{\"level\":2,\"dimensione\":4,\"piastrelle\":\"S-V-0,V-1,V-1,D-V-5\",\"bonusDifficolta\":20,\"extra\":\"LOFF\"}";

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;

  glm::vec3 at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return glm::vec3(rgba[i], rgba[i + 1], rgba[i + 2]) / 255.f;
  }
  // The mean colour of a box given in fractions of the picture, y from the top.
  glm::vec3 mean(float x0, float y0, float x1, float y1) const {
    glm::vec3 sum(0.f);
    int n = 0;
    for (int y = static_cast<int>(y0 * static_cast<float>(height)); y < static_cast<int>(y1 * static_cast<float>(height)); ++y)
      for (int x = static_cast<int>(x0 * static_cast<float>(width)); x < static_cast<int>(x1 * static_cast<float>(width)); ++x) {
        sum += at(x, y);
        ++n;
      }
    return n > 0 ? sum / static_cast<float>(n) : sum;
  }
  // How many pixels of a box differ from the box's median brightness by more than `by`.
  int busyPixels(int x0, int y0, int x1, int y1, float by) const {
    std::vector<float> lum;
    for (int y = std::max(y0, 0); y < std::min(y1, height); ++y)
      for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) lum.push_back(glm::dot(at(x, y), glm::vec3(0.3f, 0.59f, 0.11f)));
    if (lum.empty()) return 0;
    std::vector<float> sorted = lum;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
    const float median = sorted[sorted.size() / 2];
    return static_cast<int>(std::count_if(lum.begin(), lum.end(), [&](float l) { return std::abs(l - median) > by; }));
  }
};

class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!test_support::ensureDisplay(why)) GTEST_SKIP() << why;
    folder_ = test_support::freshTestFolder("app");
  }

  app::DesktopOptions options(int scene, int level) const {
    app::DesktopOptions o = test_support::testWindow(scene, level);
    o.levelsText = kLevels;
    return o;
  }

  // What `passo --screenshot` makes for these options, read back from its file.
  Picture screenshot(app::DesktopOptions o, double after) {
    o.screenshot = folder_ / "shot.png";
    o.hidden = true;
    o.after = after;
    app::DesktopGame game(o);
    std::string error;
    if (!game.init(error)) {
      ADD_FAILURE() << error;
      return {};
    }
    EXPECT_EQ(game.run(), 0);
    Picture p;
    EXPECT_TRUE(app::render::readPng(*o.screenshot, p.width, p.height, p.rgba, error)) << error;
    return p;
  }

  std::filesystem::path folder_;
};

TEST_F(WindowTest, TheDaySkyIsBlueAndTheNightSkyDarkAndTheBoardFillsTheMiddle) {
  const Picture day = screenshot(options(1, 1), 4.0);
  const Picture night = screenshot(options(1, 2), 4.0);
  ASSERT_EQ(day.width, 360);
  ASSERT_EQ(day.height, 640);
  const glm::vec3 daySky = day.mean(0.3f, 0.16f, 0.7f, 0.2f);
  const glm::vec3 nightSky = night.mean(0.3f, 0.16f, 0.7f, 0.2f);
  EXPECT_GT(daySky.b, daySky.r + 0.1f) << "the day sky should be blue";
  EXPECT_GT(daySky.b, 0.45f);
  EXPECT_LT(glm::dot(nightSky, glm::vec3(1.f)), 0.6f * glm::dot(daySky, glm::vec3(1.f))) << "the night sky should be dark";
  // The board sits in the middle of the picture: there it looks nothing like the sky.
  const glm::vec3 middle = day.mean(0.35f, 0.45f, 0.65f, 0.6f);
  EXPECT_GT(glm::length(middle - daySky), 0.15f);
}

// Once the camera has come down, the sky above the board shows: at night stars stand out of it,
// a pixel or two each, while the day sky is a smooth gradient.
TEST_F(WindowTest, StarsShowInTheNightSkyAndNotInTheDaySky) {
  const Picture day = screenshot(options(1, 1), 10.0);
  const Picture night = screenshot(options(1, 2), 10.0);
  ASSERT_EQ(night.height, 640);
  // Between the energy bar and the board.
  auto stars = [](const Picture& p) { return p.busyPixels(0, 84, 360, 190, 0.15f); };
  EXPECT_GT(stars(night), 10) << "the night sky should show stars";
  EXPECT_EQ(stars(day), 0) << "the day sky should show none";
}

TEST_F(WindowTest, TheEnergyLabelsNumberIsDrawn) {
  app::DesktopOptions o = options(1, 1);
  // At 4 s the match has started: the energy label at the top shows the starting energy.
  const Picture p = screenshot(o, 4.0);
  ASSERT_GT(p.width, 0);
  // The label sits centred near the top (y from the top: 20..100 canvas pixels of 1280).
  const int x0 = p.width * 2 / 5, x1 = p.width * 3 / 5;
  const int y0 = p.height * 20 / 1280, y1 = p.height * 100 / 1280;
  EXPECT_GT(p.busyPixels(x0, y0, x1, y1, 0.25f), 20) << "no text where the energy label is";
}

TEST_F(WindowTest, TheStartSceneShowsItsButtons) {
  const Picture p = screenshot(options(0, 1), 2.0);
  ASSERT_GT(p.width, 0);
  // A start screen is not a plain backdrop: widgets and text make the lower half busy.
  EXPECT_GT(p.busyPixels(0, p.height / 2, p.width, p.height, 0.2f), p.width * p.height / 100);
}

// The star marks of the energy bar, drawn where their thresholds are: a starting energy of 40 for a
// cheapest cost of 20 puts the three-star mark at the middle of the bar and the two-star mark at a
// quarter, with only the bar's own colour between them.
TEST_F(WindowTest, TheStarMarksAreDrawnAtTheirThresholdsOnTheBar) {
  app::DesktopOptions o = options(1, 1);
  o.levelsText = "{\"level\":1,\"dimensione\":4,\"piastrelle\":\"S-V-0,V-10,V-10,D-V-10\",\"bonusDifficolta\":100}";
  const Picture p = screenshot(o, 6.0);  // the energy has counted up and lit the marks
  ASSERT_EQ(p.width, 360);
  // The bar: 400 of 720 canvas pixels wide, centred, its middle 130 canvas pixels from the top.
  const float scale = static_cast<float>(p.width) / 720.f;
  const float left = 180.f - 200.f * scale;
  const float y = 130.f * scale;
  auto gold = [&](float share) {
    const float x = left + share * 400.f * scale;
    const glm::vec3 c = p.mean((x - 4.f) / 360.f, (y - 4.f) / 640.f, (x + 4.f) / 360.f, (y + 4.f) / 640.f);
    return c.r > 0.6f && c.g > 0.45f && c.b < 0.45f && c.r > c.b + 0.3f;
  };
  EXPECT_TRUE(gold(0.5f)) << "no lit star at the middle of the bar";
  EXPECT_TRUE(gold(0.25f)) << "no lit star at a quarter of the bar";
  EXPECT_FALSE(gold(0.375f)) << "between the marks only the bar shows";
  EXPECT_FALSE(gold(0.75f)) << "nothing beyond the three-star mark";
}

// The opening view: with the start in one corner of a 4 x 4 board and the star in the opposite
// one, both show in the first picture of the match, before any move.
TEST_F(WindowTest, TheMatchOpensWithTheStartAndTheStarOnScreen) {
  app::DesktopOptions o = options(1, 1);
  std::string codes;
  for (int i = 0; i < 16; ++i) codes += std::string(i ? "," : "") + (i == 15 ? "S-V-0" : i == 0 ? "D-V-2" : "V-1");
  o.levelsText = "{\"level\":1,\"dimensione\":16,\"piastrelle\":\"" + codes + "\",\"bonusDifficolta\":20}";
  const Picture p = screenshot(o, 3.4);
  ASSERT_EQ(p.width, 360);
  // Both show a yellow (the destination its gold pad, the start its trodden yellow once the
  // character has landed), where the other tiles are white or pink: the destination, tile 0, lies
  // at the lower left of the board seen from above, the start at the upper right.
  auto yellowIn = [&p](float x0, float y0, float x1, float y1) {
    int n = 0;
    for (int y = static_cast<int>(y0 * 640.f); y < static_cast<int>(y1 * 640.f); ++y)
      for (int x = static_cast<int>(x0 * 360.f); x < static_cast<int>(x1 * 360.f); ++x) {
        const glm::vec3 c = p.at(x, y);
        n += c.r > 0.15f && c.g > 0.6f * c.r && c.g - c.b > 0.25f * c.r;  // in any light
      }
    return n;
  };
  const int tile = 360 * 640 / 200;  // far less than a tile seen from above
  EXPECT_GT(yellowIn(0.f, 0.5f, 0.5f, 1.f), tile) << "the star's tile is not on screen";
  EXPECT_GT(yellowIn(0.5f, 0.f, 1.f, 0.5f), tile) << "the start tile is not on screen";
}

// A tile whose way out is forced shows it plainly: an orange arrow on the white tile beside the
// character in the close view, where a board without one has no orange at all.
TEST_F(WindowTest, AForcedTileShowsAnArrowThatStandsOut) {
  struct Case {
    const char* codes;
    bool arrow;
  } cases[] = {{"S-V-0,V-1,V-1,D-V-5", false}, {"S-V-0,V-1,F-S-V-1,D-V-5", true}};
  for (const Case& c : cases) {
    app::DesktopOptions o = options(1, 1);
    o.levelsText = std::string("{\"level\":1,\"dimensione\":4,\"piastrelle\":\"") + c.codes + "\",\"bonusDifficolta\":20}";
    const Picture p = screenshot(o, 10.0);
    ASSERT_GT(p.width, 0);
    // The board below the head-up display (whose star marks are gold).
    int orange = 0;
    for (int y = p.height / 5; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        const glm::vec3 px = p.at(x, y);
        orange += px.r > 0.75f && px.g > 0.3f && px.g < 0.65f && px.b < 0.3f;
      }
    if (c.arrow) {
      EXPECT_GT(orange, p.width * p.height / 800) << c.codes;
    } else {
      EXPECT_LT(orange, p.width * p.height / 4000) << c.codes;
    }
  }
}

// A level without a move timer shows no timer; one with a timer shows its ring at the top right.
TEST_F(WindowTest, TheTimerRingShowsOnlyOnLevelsWithAMoveTimer) {
  struct Case {
    const char* timeToMove;
    bool ring;
  } cases[] = {{"0", false}, {"5", true}};
  for (const Case& c : cases) {
    app::DesktopOptions o = options(1, 1);
    o.levelsText = std::string("{\"level\":1,\"dimensione\":4,\"piastrelle\":\"S-V-0,V-1,V-1,D-V-5\",\"timeToMove\":") +
                   c.timeToMove + "}";
    const Picture p = screenshot(o, 6.0);
    ASSERT_GT(p.width, 0);
    // The ring: 110 canvas pixels wide, its centre 80 from the top and the right edge.
    const int cx = p.width - p.width * 80 / 720, cy = p.width * 80 / 720, r = p.width * 55 / 720;
    const int busy = p.busyPixels(cx - r, cy - r, cx + r, cy + r, 0.2f);
    if (c.ring) {
      EXPECT_GT(busy, r * r / 2) << "no ring with a move timer of " << c.timeToMove;
    } else {
      EXPECT_LT(busy, r * r / 20) << "a ring without a move timer";
    }
  }
}

// A night board is dark but around the character: in the close view the tiles ahead, lit by day,
// are dark at night, while the character's own tile stays lit by its lantern.
TEST_F(WindowTest, AtNightOnlyTheTilesNearTheCharacterAreLit) {
  std::string codes;
  for (int i = 0; i < 25; ++i) codes += std::string(i ? "," : "") + (i == 0 ? "S-V-0" : i == 24 ? "D-V-1" : "V-1");
  auto shot = [&](const char* extra) {
    app::DesktopOptions o = options(1, 1);
    o.levelsText = "{\"level\":1,\"dimensione\":25,\"piastrelle\":\"" + codes + "\",\"extra\":\"" + extra + "\"}";
    return screenshot(o, 10.0);
  };
  const Picture day = shot("");
  const Picture night = shot("LOFF");
  ASSERT_GT(day.width, 0);
  ASSERT_GT(night.width, 0);
  auto lum = [](glm::vec3 c) { return glm::dot(c, glm::vec3(0.3f, 0.59f, 0.11f)); };
  // Two tiles ahead of the character, and the character's tile beside its feet.
  const float aheadDay = lum(day.mean(0.3f, 0.31f, 0.7f, 0.37f));
  const float aheadNight = lum(night.mean(0.3f, 0.31f, 0.7f, 0.37f));
  EXPECT_GT(aheadDay, 0.6f) << "by day the tiles ahead are bright";
  EXPECT_LT(aheadNight, 0.45f * aheadDay) << "at night the tiles ahead should be in the dark";
  EXPECT_GT(lum(night.mean(0.3f, 0.52f, 0.42f, 0.6f)), 0.45f) << "the character's tile should be lit at night";
}

// The sound switches of the start scene: switched off, the music's icon turns black on its button
// while the sound's stays white, and both captions stay readable.
TEST_F(WindowTest, ASwitchedOffSoundShowsABlackIconAndKeepsItsCaption) {
  app::DesktopOptions o = options(0, 1);
  o.autoplayPresses = {"btnMusic"};
  const Picture p = screenshot(o, 2.0);
  ASSERT_EQ(p.width, 360);
  // The switches: 100 canvas pixels square, centred 70 above the bottom, 60 left and right of the
  // middle; the icon in the upper part, the caption in the strip below it (half scale here).
  auto count = [&p](int cx, int cy, int half, auto&& test) {
    int n = 0;
    for (int y = cy - half; y <= cy + half; ++y)
      for (int x = cx - half; x <= cx + half; ++x) n += test(glm::dot(p.at(x, y), glm::vec3(0.3f, 0.59f, 0.11f)));
    return n;
  };
  const int iconY = 640 - 83 / 2, captionY = 640 - 37 / 2;
  auto white = [](float l) { return l > 0.85f; };
  auto black = [](float l) { return l < 0.12f; };
  EXPECT_GT(count(180 + 30, iconY, 9, white), 30) << "the sound is on: its icon is white";
  EXPECT_EQ(count(180 - 30, iconY, 9, white), 0) << "the music is off: no white in its icon";
  EXPECT_GT(count(180 - 30, iconY, 9, black), 30) << "the music is off: its icon is black";
  EXPECT_GT(p.busyPixels(180 - 50, captionY - 5, 180 - 10, captionY + 5, 0.25f), 15) << "the music's caption";
  EXPECT_GT(p.busyPixels(180 + 10, captionY - 5, 180 + 50, captionY + 5, 0.25f), 15) << "the sound's caption";
}

// On a first start the selection can go neither back nor forward: both arrows are drawn washed
// out, unlike the play button beside them.
TEST_F(WindowTest, TheLevelArrowsThatCannotBeUsedLookSwitchedOff) {
  const Picture p = screenshot(options(0, 1), 2.0);
  ASSERT_EQ(p.width, 360);
  auto saturation = [&p](float cx, float cy) {
    const glm::vec3 c = p.mean((cx - 12.f) / 360.f, (cy - 8.f) / 640.f, (cx + 12.f) / 360.f, (cy + 8.f) / 640.f);
    return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
  };
  // The arrows stand 220 of 720 canvas pixels left and right of the middle, 38 % down the screen;
  // the play button in the middle, 66 % down (a spot beside its caption).
  const float play = saturation(120.f, 0.66f * 640.f);
  EXPECT_GT(play, 0.3f) << "the play button is green";
  EXPECT_LT(saturation(0.19f * 360.f, 0.38f * 640.f), 0.4f * play) << "the back arrow looks usable";
  EXPECT_LT(saturation(0.81f * 360.f, 0.38f * 640.f), 0.4f * play) << "the forward arrow looks usable";
}

// Behind the start scene's menus lies the game's daylight sky, not a flat fill: empty spots high
// and low down the screen differ, and both are the blue of a sky.
TEST_F(WindowTest, TheStartSceneStandsOnTheSky) {
  const Picture p = screenshot(options(0, 1), 2.0);
  ASSERT_EQ(p.width, 360);
  const glm::vec3 high = p.mean(10.f / 360.f, 0.45f, 30.f / 360.f, 0.47f);
  const glm::vec3 low = p.mean(10.f / 360.f, 0.85f, 30.f / 360.f, 0.87f);
  for (const glm::vec3& c : {high, low}) EXPECT_GT(c.b, c.r + 0.1f) << "a sky's blue";
  EXPECT_GT(glm::length(high - low), 0.04f) << "the sky's colour changes with the height";
}

// A player with a mouse: drags up then right on the real window, wins, and continues from the win
// panel back to the start scene.
TEST_F(WindowTest, ALevelIsWonWithMouseDragsAndTheWinPanelLeadsBack) {
  app::DesktopOptions o = options(1, 1);
  app::DesktopGame game(o);
  std::string error;
  ASSERT_TRUE(game.init(error)) << error;

  auto player = [&game]() -> actors::Player* {
    engine::GameObject* gm = game.world().findWithTag("GameManager");
    auto* manager = gm ? gm->getComponent<levels::GameManager>() : nullptr;
    return manager && manager->player ? manager->player->getComponent<actors::Player>() : nullptr;
  };
  auto runUntil = [&game](const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      game.frame();
    }
    return done();
  };
  auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
  // A drag of 90 window units over three frames, starting in the middle of the window.
  auto drag = [&](int dx, int dy) {
    const glm::ivec2 size = game.window().windowSize();
    const int x = size.x / 2, y = size.y / 2;
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = x;
    down.button.y = y;
    push(down);
    game.frame();
    for (int i = 1; i <= 3; ++i) {
      SDL_Event move{};
      move.type = SDL_MOUSEMOTION;
      move.motion.x = x + dx * i / 3;
      move.motion.y = y + dy * i / 3;
      push(move);
      game.frame();
    }
    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    up.button.x = x + dx;
    up.button.y = y + dy;
    push(up);
    game.frame();
  };
  auto canMove = [&player]() {
    actors::Player* p = player();
    return p && p->puoiMuoverti && p->partitaIniziata && p->piastrellaAttuale;
  };
  auto onTile = [&player](int id) {
    return [&player, id]() {
      actors::Player* p = player();
      return p && p->piastrellaAttuale && p->piastrellaAttuale->idPiastrella == id && p->puoiMuoverti;
    };
  };

  ASSERT_TRUE(runUntil(canMove, 200)) << "the match never let the character move";
  drag(0, -90);  // up the window: forward
  ASSERT_TRUE(runUntil(onTile(1), 90)) << "the drag up did not move the character";
  drag(90, 0);
  ASSERT_TRUE(runUntil(onTile(3), 90)) << "the drag right did not move the character";

  auto winShown = [&game]() {
    engine::GameObject* win = game.world().find("WinPanel");
    return win && win->activeInHierarchy();
  };
  ASSERT_TRUE(runUntil(winShown, 200)) << "no win panel";
  for (int i = 0; i < 30; ++i) game.frame();  // its clip ends
  EXPECT_EQ(player()->ultimeStelle(), 3);

  // The panel is on screen: its middle is the panel's colour, not the board or the sky.
  int w = 0, h = 0;
  const auto pixels = game.readFrame(w, h);
  ASSERT_GT(w, 0);
  const auto where = game.windowPointOf("lblWinStatus");
  ASSERT_TRUE(where.has_value());
  Picture frame{w, h, pixels};
  const glm::vec2 scale = game.window().pixelScale();
  const int px = static_cast<int>(static_cast<float>(where->x) * scale.x);
  const int py = static_cast<int>(static_cast<float>(where->y) * scale.y);
  EXPECT_GT(frame.busyPixels(px - w / 4, py - h / 30, px + w / 4, py + h / 30, 0.25f), 20) << "the win text is not drawn";

  // Continue: a click on the button, where it is drawn.
  const auto button = game.windowPointOf("btnWinPanelContinue");
  ASSERT_TRUE(button.has_value());
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_LEFT;
  down.button.x = button->x;
  down.button.y = button->y;
  push(down);
  game.frame();
  SDL_Event up = down;
  up.type = SDL_MOUSEBUTTONUP;
  push(up);
  ASSERT_TRUE(runUntil([&game] { return game.world().activeSceneNumber() == 0; }, 200)) << "continue did not lead back";
}

// The keyboard: an arrow key moves the character as a swipe does, Escape opens the settings menu.
TEST_F(WindowTest, ArrowKeysMoveTheCharacterAndEscapeOpensTheSettingsMenu) {
  app::DesktopGame game(options(1, 1));
  std::string error;
  ASSERT_TRUE(game.init(error)) << error;
  auto tile = [&game]() {
    engine::GameObject* gm = game.world().findWithTag("GameManager");
    auto* manager = gm ? gm->getComponent<levels::GameManager>() : nullptr;
    auto* p = manager && manager->player ? manager->player->getComponent<actors::Player>() : nullptr;
    return p && p->piastrellaAttuale && p->partitaIniziata && p->puoiMuoverti ? p->piastrellaAttuale->idPiastrella : -1;
  };
  auto press = [](SDL_Scancode code) {
    for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
      SDL_Event e{};
      e.type = type;
      e.key.keysym.scancode = code;
      SDL_PushEvent(&e);
    }
  };
  for (int i = 0; i < 200 && tile() != 0; ++i) game.frame();
  ASSERT_EQ(tile(), 0);
  press(SDL_SCANCODE_UP);
  for (int i = 0; i < 90 && tile() != 1; ++i) game.frame();
  EXPECT_EQ(tile(), 1) << "the up arrow did not move the character forward";

  auto* settings = game.world().findComponent<progress::GestPanelMenuSetting>();
  ASSERT_NE(settings, nullptr);
  ASSERT_NE(settings->anim, nullptr);
  const engine::GameObject& menu = settings->anim->gameObject();
  EXPECT_FALSE(menu.activeInHierarchy());
  press(SDL_SCANCODE_ESCAPE);
  for (int i = 0; i < 10; ++i) game.frame();
  EXPECT_TRUE(menu.activeInHierarchy()) << "Escape did not open the settings menu";
  press(SDL_SCANCODE_ESCAPE);
  for (int i = 0; i < 30; ++i) game.frame();
  EXPECT_FALSE(menu.activeInHierarchy()) << "a second Escape should close it";
}

// --autoplay and --press: the character walks the cheapest way by itself, and the given buttons are
// pressed in turn once they take a click, as the screenshots of a won level and the tutorial use them.
TEST_F(WindowTest, AutoplayWinsTheLevelAndPressesTheGivenButtonsInTurn) {
  auto runUntil = [](app::DesktopGame& game, const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames && !done(); ++i) game.frame();
    return done();
  };
  {
    app::DesktopOptions o = options(1, 1);
    o.autoplay = true;
    o.autoplayPresses = {"btnWinPanelContinue"};
    app::DesktopGame game(o);
    std::string error;
    ASSERT_TRUE(game.init(error)) << error;
    ASSERT_TRUE(runUntil(game, [&game] { return game.world().activeSceneNumber() == 0; }, 30 * 30))
        << "the level was not won and left through the win panel";
    EXPECT_EQ(game.world().settings().getString("statusLVL", ""), "3-") << "the cheapest way wins three stars";
  }
  {
    app::DesktopOptions o = options(0, 1);
    o.autoplayPresses = {"btnStartGame", "btnContinueTutorial1"};
    app::DesktopGame game(o);
    std::string error;
    ASSERT_TRUE(game.init(error)) << error;
    auto shown = [&game](const char* name) {
      return [&game, name] {
        const engine::GameObject* p = game.world().find(name);
        return p != nullptr && p->activeInHierarchy();
      };
    };
    ASSERT_TRUE(runUntil(game, shown("PanelTutorial2"), 20 * 30)) << "the start button and the first tutorial page were not pressed";
    EXPECT_EQ(game.world().find("btnContinueTutorial2")->getComponent<engine::ui::Button>()->clickCount(), 0u)
        << "only the buttons given are pressed";
  }
}

}  // namespace
