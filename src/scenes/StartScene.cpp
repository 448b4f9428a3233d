#include "scenes/StartScene.h"

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "engine/Log.h"
#include "engine/World.h"
#include "engine/ui/Build.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/UiAnimation.h"
#include "match/Suggerimenti.h"
#include "match/TutorialManager.h"
#include "progress/LevelManager.h"
#include "progress/SoundManager.h"
#include "progress/StartManager.h"
#include "scenes/SoundObject.h"

namespace scenes {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::World;
namespace ui = engine::ui;

namespace {

constexpr Color kPanelColor{0.08f, 0.1f, 0.2f, 0.92f};
constexpr const char* kTutorialShowClip = "AnimTutorialShow";

// The tutorial pages, in order.
constexpr std::array<const char*, 3> kTutorialPages{
    "Welcome to passo! Swipe up, down, left or right to move one tile at a time.",
    "Every tile has a weight. Landing on a tile costs that much energy.",
    "Reach the star before your energy runs out. Spend less to keep more stars.",
};

// The prepared hints, shown one at a time while a level loads.
constexpr std::array<const char*, match::Suggerimenti::kPannelliPronti> kHints{
    "Swipe up, down, left or right to move one tile.",
    "Every tile costs its weight in energy.",
    "An arrow on a tile shows the only way to leave it.",
    "Holes cannot be crossed. Find a way around them.",
    "Do not think too long: the move timer is running.",
    "Enemies change the weights of the tiles around them.",
    "Tiles fall away behind mr. ellephant.",
    "Power-ups kill enemies, light the board, halve weights or stop the timer.",
    "A won match gives back the life it used.",
};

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

// A hint panel template: a box with a text label as its first child.
GameObject& hintPanel(World& w, std::string name, std::string text) {
  GameObject& o = w.createObject(std::move(name));
  o.addComponent<ui::Rect>(Vec2(0.5f), Vec2(0.5f), Vec2(0.f), Vec2(640.f, 220.f));
  o.addComponent<ui::Image>(Color{1.f, 1.f, 1.f, 0.15f}).raycastTarget = false;
  label(o, "lblSuggerimento", Vec2(0.5f), Vec2(0.f), Vec2(600.f, 200.f), std::move(text), 30.f).raycastTarget = false;
  return o;
}

void buildLevelSelection(GameObject& root, progress::StartManager& sm, progress::LevelManager& lm) {
  ui::UiAnimation& anim = hiddenPanel(root, "PanelSelectLevel", ui::kMenuShowClip, ui::kMenuHideClip);
  GameObject& panel = anim.gameObject();
  sm.animPanelSelectLevel = &anim;

  label(panel, "lblSelectLevelTitle", {0.5f, 0.78f}, {0.f, 0.f}, {600.f, 90.f}, "SELECT LEVEL", 48.f);
  ui::Button& back = ui::makeButton(panel, "btnIndietro", {0.5f, 0.62f}, {-220.f, 0.f}, {120.f, 120.f}, "<");
  lm.lblLevelSelect = &label(panel, "lblLevelSelect", {0.5f, 0.62f}, {0.f, 0.f}, {200.f, 120.f}, "1", 72.f);
  ui::Button& forward = ui::makeButton(panel, "btnAvanti", {0.5f, 0.62f}, {220.f, 0.f}, {120.f, 120.f}, ">");
  back.addClickHandler([&lm] { lm.OnClickBtnIndietro(); });
  forward.addClickHandler([&lm] { lm.OnClickBtnAvanti(); });
  lm.btnIndietro = &back;
  lm.btnAvanti = &forward;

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

  ui::makeButton(panel, "btnStartGame", {0.5f, 0.34f}, {0.f, 0.f}, {360.f, 120.f}, "PLAY")
      .addClickHandler([&sm] { sm.btnStartGame(); });
  ui::Label& message = label(panel, "lblMessaggioLivello", {0.5f, 0.2f}, {0.f, 0.f}, {660.f, 160.f}, "", 28.f);
  message.color = Color{1.f, 0.45f, 0.4f, 1.f};
  sm.lblMessaggioLivello = &message;
}

void buildEndLifePanel(GameObject& root, progress::StartManager& sm) {
  ui::UiAnimation& anim = hiddenPanel(root, "PanelEndLife", ui::kMenuShowClip, ui::kMenuHideClip);
  GameObject& panel = anim.gameObject();
  sm.animPanelEndLife = &anim;
  sm.lblTitoloEndLife = &label(panel, "lblTitoloEndLife", {0.5f, 0.76f}, {0.f, 0.f}, {600.f, 90.f}, "GET more lives", 48.f);
  sm.lblNvite = &label(panel, "lblNvite", {0.5f, 0.64f}, {0.f, 0.f}, {200.f, 120.f}, "0", 80.f);
  sm.lblScrittaTimeToNextLife =
      &label(panel, "lblScrittaTimeToNextLife", {0.5f, 0.53f}, {0.f, 0.f}, {500.f, 60.f}, "Time to next life");
  sm.lblTimeToNextLife = &label(panel, "lblTimeToNextLife", {0.5f, 0.47f}, {0.f, 0.f}, {300.f, 70.f}, "", 44.f);
  // Refilling the lives with coins is the coin shop's job, which is not part of the game yet: the
  // button is shown and hidden with the stock, and has no handler.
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
  ui::Button& music = ui::makeButton(bar, "btnMusic", {0.25f, 0.5f}, {0.f, 0.f}, {120.f, 80.f}, "MUSIC");
  music.addClickHandler([&sound] { sound.musicaOnOff(); });
  sound.imgBtnMusic = music.gameObject().getComponent<ui::Image>();
  ui::Button& sfx = ui::makeButton(bar, "btnSound", {0.75f, 0.5f}, {0.f, 0.f}, {120.f, 80.f}, "SOUND");
  sfx.addClickHandler([&sound] { sound.suoniOnOff(); });
  sound.imgBtnSound = sfx.gameObject().getComponent<ui::Image>();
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
    const int number = static_cast<int>(i) + 1;
    ui::UiAnimation& page = hiddenPanel(tutorial, ("PanelTutorial" + std::to_string(number)).c_str(), kTutorialShowClip,
                                        match::TutorialManager::kClipNascondi);
    GameObject& p = page.gameObject();
    label(p, "lblTutorial", {0.5f, 0.6f}, {0.f, 0.f}, {620.f, 300.f}, kTutorialPages[i], 40.f);
    label(p, "lblTutorialPage", {0.5f, 0.42f}, {0.f, 0.f}, {200.f, 60.f},
          std::to_string(number) + " / " + std::to_string(kTutorialPages.size()), 28.f);
    ui::makeButton(p, "btnContinueTutorial" + std::to_string(number), {0.5f, 0.25f}, {0.f, 0.f}, {360.f, 110.f},
                   "CONTINUE")
        .addClickHandler([&manager, number] { manager.OnClickContinue(number); });
    // The first page is shown with the tutorial; the others wait for their turn.
    if (i == 0) p.setActive(true);
  }
  tutorial.setActive(false);
  sm.panelTutorial = &tutorial;
}

void buildScene(World& w, const std::string& levelsText) {
  w.createObject("EventSystem").addComponent<ui::PointerInput>();

  GameObject& managerObject = w.createObject("StartManager");
  managerObject.setTag("StartManager");
  auto& sm = managerObject.addComponent<progress::StartManager>();
  sm.txtLivelli = levelsText;
  GameObject& levelObject = w.createObject("LevelManager");
  levelObject.setTag("LevelManager");
  auto& lm = levelObject.addComponent<progress::LevelManager>();

  GameObject& root = ui::makeCanvas(w, "StartCanvas").gameObject();
  // Later children are drawn over earlier ones: the panels, the counters over them, the overlay
  // over everything, and the tutorial over the overlay (it opens while the overlay is opaque).
  buildLevelSelection(root, sm, lm);
  buildEndLifePanel(root, sm);
  buildEndLevelPanel(root, sm);
  buildCounters(root, sm);
  buildSoundSwitches(w, root);
  buildOverlay(root, sm);
  buildTutorial(root, sm);

  for (std::size_t i = 0; i < kHints.size(); ++i) {
    const std::string name = "PanelSugg" + std::to_string(i);
    const char* text = kHints[i];
    w.registerTemplate(name, [name, text](World& ww) -> GameObject& { return hintPanel(ww, name, text); });
  }
  w.registerTemplate("PanelSuggTesto", [](World& ww) -> GameObject& { return hintPanel(ww, "PanelSuggTesto", ""); });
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
