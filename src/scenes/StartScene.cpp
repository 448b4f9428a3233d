#include "scenes/StartScene.h"

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/World.h"
#include "engine/ui/Build.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/UiAnimation.h"
#include "match/Suggerimenti.h"
#include "match/TutorialManager.h"
#include "online/ImpostazioniOnline.h"
#include "online/SocialManager.h"
#include "online/SyncManager.h"
#include "progress/LevelManager.h"
#include "progress/NomiClip.h"
#include "progress/SoundManager.h"
#include "progress/StartManager.h"
#include "scenes/PlayScene.h"
#include "scenes/ShopPanels.h"
#include "scenes/SocialPanel.h"
#include "scenes/SoundObject.h"
#include "scenes/StatusConnectionPanel.h"

namespace scenes {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::World;
namespace ui = engine::ui;

namespace {

constexpr Color kPanelColor{0.08f, 0.1f, 0.2f, 0.4f};
constexpr const char* kTutorialShowClip = "AnimTutorialShow";

// The tutorial pages, in order: what a player needs for level 1 (the swipe, the weights and the
// energy, the stars, the view of the whole board). The pictures are drawn by the front end from
// their sprite names.
struct TutorialPage {
  const char* title;
  const char* text;
  std::array<const char*, 2> pictures;  // one or two, side by side; nullptr for none
};
constexpr std::array<TutorialPage, 4> kTutorialPages{{
    {"SWIPE TO MOVE",
     "Swipe up, down, left or right to walk one tile. Reach the star to win.",
     {"pic-swipe", nullptr}},
    {"WEIGHTS AND ENERGY",
     "Every tile has a weight. Stepping on a tile costs its weight in energy. Do not run out!",
     {"pic-weights", "pic-energy"}},
    {"THREE STARS",
     "You get a little more energy than the cheapest way costs. Find that way to keep all three stars.",
     {"pic-stars", nullptr}},
    {"SEE THE WHOLE BOARD",
     "Pinch to look from above and plan your way; spread two fingers to come close. Keys: + and -, or the mouse wheel.",
     {"pic-zoom", nullptr}},
}};

// The prepared hints, one shown at a time while a level loads: each thing the levels bring in after
// the tutorial, with its picture.
struct Hint {
  const char* text;
  const char* picture;
};
constexpr std::array<Hint, match::Suggerimenti::kPannelliPronti> kHints{{
    {"Holes cannot be crossed. Find a way around them.", "pic-holes"},
    {"A tile with an arrow can only be left the way the arrow points.", "pic-forced"},
    {"Some tiles get a new weight every time you play. Look again before you walk.", "pic-weights"},
    {"The bunny makes every tile it hops on 2 heavier.", "pic-bunny"},
    {"Zoe doubles the weights around her. They halve again when she leaves.", "pic-zoe"},
    {"Tiles fall away behind the elephant. Do not let it cut your way!", "pic-elephant"},
    {"At night the board is dark. The light power-up turns the lights back on.", "pic-night"},
    {"When the timer runs out you lose 1 energy. Think fast!", "pic-timer"},
    {"Power-ups kill the enemies, light the board, halve the weights or stop the timer.", "pic-powerups"},
}};

ui::Label& label(GameObject& parent, const char* name, Vec2 anchor, Vec2 position, Vec2 size, std::string text,
                 float fontSize = 32.f) {
  ui::Label& l = ui::makeLabel(parent, name, anchor, position, size, std::move(text));
  l.fontSize = fontSize;
  return l;
}

// A full-screen panel that starts hidden; its default clip shows it.
ui::UiAnimation& hiddenPanel(GameObject& parent, const char* name, std::string_view showClip, std::string_view hideClip) {
  ui::Panel& panel = ui::makePanel(parent, name, kPanelColor);
  auto& anim = panel.gameObject().addComponent<ui::UiAnimation>();
  anim.addShowHideClips(showClip, hideClip);
  panel.gameObject().setActive(false);
  return anim;
}

// A hint panel template: a box with a text label as its first child (the written tips are put
// there) and, for a prepared hint, its picture on the left.
GameObject& hintPanel(World& w, std::string name, std::string text, const char* picture) {
  GameObject& o = w.createObject(std::move(name));
  o.addComponent<ui::Rect>(Vec2(0.5f), Vec2(0.5f), Vec2(0.f), Vec2(640.f, 220.f));
  o.addComponent<ui::Image>(Color{1.f, 1.f, 1.f, 0.15f}).raycastTarget = false;
  if (!picture) {
    label(o, "lblSuggerimento", Vec2(0.5f), Vec2(0.f), Vec2(600.f, 200.f), std::move(text), 30.f).raycastTarget = false;
    return o;
  }
  label(o, "lblSuggerimento", {0.f, 0.5f}, {420.f, 0.f}, {400.f, 200.f}, std::move(text), 30.f).raycastTarget = false;
  ui::Image& image = ui::makeImage(o, "imgSuggerimento", {0.f, 0.5f}, {110.f, 0.f}, {180.f, 180.f});
  image.sprite = picture;
  image.raycastTarget = false;
  return o;
}

void buildLevelSelection(GameObject& root, progress::StartManager& sm, progress::LevelManager& lm) {
  ui::UiAnimation& anim = hiddenPanel(root, "PanelSelectLevel", progress::kMenuShowClip, progress::kMenuHideClip);
  GameObject& panel = anim.gameObject();
  sm.animPanelSelectLevel = &anim;

  // The game's name over the selection, in the gold of its stars, under the counters and the social row.
  label(panel, "lblTitoloGioco", {0.5f, 0.775f}, {0.f, 0.f}, {640.f, 110.f}, "PASSO", 104.f).color =
      Color{1.f, 0.82f, 0.25f, 1.f};
  label(panel, "lblSelectLevelTitle", {0.5f, 0.70f}, {0.f, 0.f}, {600.f, 80.f}, "SELECT LEVEL", 44.f);
  ui::Button& back = ui::makeButton(panel, "btnIndietro", {0.5f, 0.62f}, {-220.f, 0.f}, {120.f, 120.f}, "<");
  lm.lblLevelSelect = &label(panel, "lblLevelSelect", {0.5f, 0.62f}, {0.f, 0.f}, {200.f, 120.f}, "1", 72.f);
  ui::Button& forward = ui::makeButton(panel, "btnAvanti", {0.5f, 0.62f}, {220.f, 0.f}, {120.f, 120.f}, ">");
  // The release that ends a held arrow is not one more step: the hold has paged already.
  back.addClickHandler([&lm] {
    if (!lm.rilascioDopoRipetizione()) lm.OnClickBtnIndietro();
  });
  forward.addClickHandler([&lm] {
    if (!lm.rilascioDopoRipetizione()) lm.OnClickBtnAvanti();
  });
  lm.btnIndietro = &back;
  lm.btnAvanti = &forward;
  // Beside the stars, under the arrows: straight to level 1, and to the last level unlocked.
  ui::Button& first = ui::makeButton(panel, "btnPrimo", {0.5f, 0.5f}, {-250.f, 0.f}, {96.f, 80.f}, "<<");
  ui::Button& last = ui::makeButton(panel, "btnUltimo", {0.5f, 0.5f}, {250.f, 0.f}, {96.f, 80.f}, ">>");
  first.addClickHandler([&lm] { lm.OnClickBtnPrimo(); });
  last.addClickHandler([&lm] { lm.OnClickBtnUltimo(); });
  lm.btnPrimo = &first;
  lm.btnUltimo = &last;

  for (int i = 0; i < 3; ++i) {
    ui::Image& star = ui::makeImage(panel, ("imgStar" + std::to_string(i)).c_str(), {0.5f, 0.5f},
                                    {-130.f + 130.f * static_cast<float>(i), 0.f}, {100.f, 100.f}, Color::black());
    star.sprite = "star";
    // A star just earned pops in: it grows from twice its size and fades in.
    auto& pop = star.gameObject().addComponent<ui::UiAnimation>(progress::LevelManager::kClipStellaNuova);
    pop.playDefaultOnEnable = false;
    ui::UiClip clip;
    clip.name = progress::LevelManager::kClipStellaNuova;
    clip.duration = 0.5f;
    clip.ease = ui::Ease::OutBack;
    clip.from = ui::UiPose{Vec2(0.f), 2.f, 0.f};
    clip.to = ui::UiPose{};
    pop.addClip(clip);
    lm.imgStar[static_cast<std::size_t>(i)] = &star;
  }

  ui::Button& play = ui::makeButton(panel, "btnStartGame", {0.5f, 0.34f}, {0.f, 0.f}, {360.f, 120.f}, "PLAY");
  play.style = ui::ButtonStyle::Primary;
  play.addClickHandler([&sm] { sm.btnStartGame(); });
  ui::Label& message = label(panel, "lblMessaggioLivello", {0.5f, 0.2f}, {0.f, 0.f}, {660.f, 160.f}, "", 28.f);
  message.color = Color{1.f, 0.45f, 0.4f, 1.f};
  sm.lblMessaggioLivello = &message;
}

void buildEndLifePanel(GameObject& root, progress::StartManager& sm) {
  ui::UiAnimation& anim = hiddenPanel(root, "PanelEndLife", progress::kMenuShowClip, progress::kMenuHideClip);
  GameObject& panel = anim.gameObject();
  sm.animPanelEndLife = &anim;
  sm.lblTitoloEndLife = &label(panel, "lblTitoloEndLife", {0.5f, 0.76f}, {0.f, 0.f}, {600.f, 90.f}, "GET more lives", 48.f);
  sm.lblNvite = &label(panel, "lblNvite", {0.5f, 0.64f}, {0.f, 0.f}, {200.f, 120.f}, "0", 80.f);
  sm.lblScrittaTimeToNextLife =
      &label(panel, "lblScrittaTimeToNextLife", {0.5f, 0.53f}, {0.f, 0.f}, {500.f, 60.f}, "Time to next life");
  sm.lblTimeToNextLife = &label(panel, "lblTimeToNextLife", {0.5f, 0.47f}, {0.f, 0.f}, {300.f, 70.f}, "", 44.f);
  // Shown while no lives are left; the coin shop gives it its handler.
  sm.btnRefillLife = &ui::makeButton(panel, "btnRefillLife", {0.5f, 0.34f}, {0.f, 0.f}, {420.f, 110.f}, "REFILL LIVES");
  ui::makeButton(panel, "btnCloseEndLife", {0.5f, 0.2f}, {0.f, 0.f}, {300.f, 100.f}, "CLOSE")
      .addClickHandler([&sm] { sm.btnCloseEndLife(); });
}

void buildEndLevelPanel(GameObject& root, progress::StartManager& sm) {
  ui::UiAnimation& anim = hiddenPanel(root, "PanelEndLevel", kTutorialShowClip, progress::StartManager::kClipNascondiFineLivelli);
  GameObject& panel = anim.gameObject();
  label(panel, "lblEndLevelTitle", {0.5f, 0.65f}, {0.f, 0.f}, {640.f, 90.f}, "You have played every level!", 44.f);
  label(panel, "lblEndLevelText", {0.5f, 0.55f}, {0.f, 0.f}, {640.f, 90.f}, "New levels are coming soon.");
  ui::makeButton(panel, "btnContinuaPanelEndLevel", {0.5f, 0.35f}, {0.f, 0.f}, {360.f, 110.f}, "CONTINUE")
      .addClickHandler([&sm] { sm.OnClickContinuaPanelEndLevel(); });
  sm.panelEndLevel = &panel;
}

// The counters at the top of the screen, over the panels.
void buildCounters(GameObject& root, progress::StartManager& sm) {
  GameObject& bar = ui::makeRect(root, "TopBar", {0.5f, 1.f}, {0.f, -60.f}, {720.f, 120.f}).gameObject();
  ui::makeImage(bar, "imgLife", {0.f, 0.5f}, {50.f, 0.f}, {64.f, 64.f}, Color::red()).sprite = "heart";
  sm.lblNLifeOnUI = &label(bar, "lblNLifeOnUI", {0.f, 0.5f}, {110.f, 0.f}, {60.f, 70.f}, "0", 40.f);
  sm.lblTimeToNextLifeOnUI = &label(bar, "lblTimeToNextLifeOnUI", {0.f, 0.5f}, {210.f, 0.f}, {140.f, 70.f}, "", 30.f);
  sm.btnGetMoreLifeOnUI = &ui::makeButton(bar, "btnGetMoreLifeOnUI", {0.f, 0.5f}, {320.f, 0.f}, {64.f, 64.f}, "+");
  sm.btnGetMoreLifeOnUI->addClickHandler([&sm] { sm.OnClickbtnGetMoreLifeOnUI(); });

  ui::makeImage(bar, "imgCoin", {1.f, 0.5f}, {-250.f, 0.f}, {64.f, 64.f}, Color::yellow()).sprite = "coin";
  sm.lblNCoins = &label(bar, "lblNCoins", {1.f, 0.5f}, {-160.f, 0.f}, {110.f, 70.f}, "0", 40.f);
  sm.btnGetMoreCoinsOnUI = &ui::makeButton(bar, "btnGetMoreCoinsOnUI", {1.f, 0.5f}, {-60.f, 0.f}, {64.f, 64.f}, "+");
  sm.btnGetMoreCoinsOnUI->addClickHandler([&sm] { sm.OnClickbtnGetMoreCoinsOnUI(); });
}

// The music and sound switches at the bottom of the screen, on the scene's sound manager.
void buildSoundSwitches(World& w, GameObject& root) {
  progress::SoundManager& sound = buildSoundManager(w);
  GameObject& bar = ui::makeRect(root, "SoundSwitches", {0.5f, 0.f}, {0.f, 70.f}, {300.f, 100.f}).gameObject();
  const SoundSwitch music = makeSoundSwitch(bar, "btnMusic", {0.3f, 0.5f}, {100.f, 100.f}, "MUSIC", "note");
  music.button->addClickHandler([&sound] { sound.musicaOnOff(); });
  sound.imgBtnMusic = music.icon;
  const SoundSwitch sfx = makeSoundSwitch(bar, "btnSound", {0.7f, 0.5f}, {100.f, 100.f}, "SOUND", "speaker");
  sfx.button->addClickHandler([&sound] { sound.suoniOnOff(); });
  sound.imgBtnSound = sfx.icon;
}

// The overlay that covers the screen while a scene changes, with the loading hint on it. It starts
// opaque, so the scene appears by fading it out.
void buildOverlay(GameObject& root, progress::StartManager& sm) {
  ui::Image& overlay = ui::makeImage(root, "imgPanelHideLevel", {0.5f, 0.5f}, {0.f, 0.f}, {4000.f, 4000.f}, Color::black());
  sm.imgPanelHideLevel = &overlay;
  GameObject& hint = ui::makeRect(overlay.gameObject(), "Suggerimento", {0.5f, 0.5f}, {0.f, 0.f}, {640.f, 220.f}).gameObject();
  auto& sugg = hint.addComponent<match::Suggerimenti>();
  for (std::size_t i = 0; i < kHints.size(); ++i) sugg.panelSugg.push_back("PanelSugg" + std::to_string(i));
  sugg.panelSugg.emplace_back("PanelSuggTesto");
}

void buildTutorial(GameObject& root, progress::StartManager& sm) {
  ui::Rect& tutorialRect = ui::makeRect(root, "PanelTutorial", {0.5f, 0.5f}, {0.f, 0.f}, {0.f, 0.f});
  tutorialRect.stretchToParent();
  GameObject& tutorial = tutorialRect.gameObject();
  auto& manager = tutorial.addComponent<match::TutorialManager>();
  for (std::size_t i = 0; i < kTutorialPages.size(); ++i) {
    const TutorialPage& content = kTutorialPages[i];
    const int number = static_cast<int>(i) + 1;
    ui::UiAnimation& page = hiddenPanel(tutorial, ("PanelTutorial" + std::to_string(number)).c_str(), kTutorialShowClip,
                                        match::TutorialManager::kClipNascondi);
    GameObject& p = page.gameObject();
    // A page hides everything behind it (the loading hint waits under it).
    p.getComponent<ui::Image>()->color.a = 1.f;
    label(p, "lblTutorialTitle", {0.5f, 0.86f}, {0.f, 0.f}, {620.f, 80.f}, content.title, 44.f);
    // One picture in the middle, or two side by side; no animation of their own, since every
    // animation under the tutorial is one of its pages.
    const bool two = content.pictures[1] != nullptr;
    for (std::size_t k = 0; k < content.pictures.size() && content.pictures[k]; ++k) {
      const float x = two ? (k == 0 ? -165.f : 165.f) : 0.f;
      const float side = two ? 300.f : 380.f;
      ui::Image& image = ui::makeImage(p, "imgTutorial" + std::to_string(k + 1), {0.5f, 0.64f}, {x, 0.f}, {side, side});
      image.sprite = content.pictures[k];
      image.raycastTarget = false;
    }
    label(p, "lblTutorial", {0.5f, 0.4f}, {0.f, 0.f}, {620.f, 200.f}, content.text, 36.f);
    label(p, "lblTutorialPage", {0.5f, 0.29f}, {0.f, 0.f}, {200.f, 50.f},
          std::to_string(number) + " / " + std::to_string(kTutorialPages.size()), 28.f);
    ui::Button& next = ui::makeButton(p, "btnContinueTutorial" + std::to_string(number), {0.5f, 0.18f}, {0.f, 0.f},
                                      {360.f, 110.f}, number < static_cast<int>(kTutorialPages.size()) ? "CONTINUE" : "PLAY");
    next.style = ui::ButtonStyle::Primary;
    next.addClickHandler([&manager, number] { manager.OnClickContinue(number); });
    // The first page is shown with the tutorial; the others wait for their turn.
    if (i == 0) p.setActive(true);
  }
  tutorial.setActive(false);
  sm.panelTutorial = &tutorial;
}

// Behind the menus, the game's own daylight sky, seen looking a little up from the horizon.
void buildBackdrop(World& w) {
  w.createObject("Environment").addComponent<engine::Environment>();
  GameObject& sun = w.createObject("SoleMenu");
  sun.setRotation(engine::fromEulerDegrees({35.f, -30.f, 0.f}));
  addDaySky(sun);
  GameObject& camera = w.createObject("MainCamera");
  camera.setTag("MainCamera");
  camera.setRotation(engine::fromEulerDegrees({-30.f, 60.f, 0.f}));
}

void buildScene(World& w, const std::string& levelsText) {
  w.createObject("EventSystem").addComponent<ui::PointerInput>();
  buildBackdrop(w);

  GameObject& managerObject = w.createObject("StartManager");
  managerObject.setTag("StartManager");
  // The game server client first, so it has started when the manager starts its requests.
  auto& sync = managerObject.addComponent<online::SyncManager>();
  sync.impostazioni = w.globals<online::ImpostazioniOnline>();
  auto& sm = managerObject.addComponent<progress::StartManager>();
  sm.txtLivelli = levelsText;
  GameObject& levelObject = w.createObject("LevelManager");
  levelObject.setTag("LevelManager");
  auto& lm = levelObject.addComponent<progress::LevelManager>();
  sync.lvlManager = &lm;

  GameObject& root = ui::makeCanvas(w, "StartCanvas").gameObject();
  // Later children are drawn over earlier ones: the panels, the counters over them, the overlay
  // over everything, and the tutorial over the overlay (it opens while the overlay is opaque).
  buildLevelSelection(root, sm, lm);
  buildEndLifePanel(root, sm);
  buildEndLevelPanel(root, sm);
  buildCounters(root, sm);
  buildSoundSwitches(w, root);
  online::SocialManager& social = buildSocialPanel(w, root, sm, sync);
  buildOverlay(root, sm);
  buildTutorial(root, sm);
  sm.connectionGUI = &buildStatusConnectionPanel(w);
  buildStartSceneShop(w, sm, sync);
  social.connectionGUI = sm.connectionGUI;

  for (std::size_t i = 0; i < kHints.size(); ++i) {
    const std::string name = "PanelSugg" + std::to_string(i);
    const Hint hint = kHints[i];
    w.registerTemplate(name, [name, hint](World& ww) -> GameObject& { return hintPanel(ww, name, hint.text, hint.picture); });
  }
  w.registerTemplate("PanelSuggTesto",
                     [](World& ww) -> GameObject& { return hintPanel(ww, "PanelSuggTesto", "", nullptr); });
}

void registerWith(World& world, std::optional<std::string> levelsText) {
  world.registerScene(kStartSceneNumber, kStartSceneName, [given = std::move(levelsText)](World& w) {
    std::string text;
    if (given) {
      text = *given;
    } else if (auto loaded = w.resources().loadText(kLevelsResource)) {
      text = std::move(*loaded);
    } else {
      engine::log::error(std::string("testo dei livelli \"") + kLevelsResource + "\" non trovato");
    }
    buildScene(w, text);
  });
}

}  // namespace

void registerStartScene(World& world) { registerWith(world, std::nullopt); }

void registerStartScene(World& world, std::string levelsText) { registerWith(world, std::move(levelsText)); }

}  // namespace scenes
