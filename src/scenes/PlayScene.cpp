#include "scenes/PlayScene.h"

#include <string>
#include <string_view>

#include "actors/BuioNotte.h"
#include "actors/EllephantEnemy.h"
#include "actors/Enemy.h"
#include "actors/LightDriver.h"
#include "actors/LightLerp.h"
#include "actors/LookAtText.h"
#include "actors/Player.h"
#include "actors/PuntoDaInquadrare.h"
#include "actors/SmoothFollow.h"
#include "actors/Stella.h"
#include "actors/ZoeEnemy.h"
#include "editor/StatoEditor.h"
#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Material.h"
#include "engine/Physics.h"
#include "engine/Rendering.h"
#include "engine/World.h"
#include "engine/ui/Build.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/UiAnimation.h"
#include "levels/Dijst.h"
#include "levels/GameManager.h"
#include "levels/Piastrella.h"
#include "match/GameOverManager.h"
#include "match/GestTimer.h"
#include "online/ImpostazioniOnline.h"
#include "online/SyncManager.h"
#include "progress/GestPanelMenuSetting.h"
#include "progress/GestPanelShowCoins.h"
#include "progress/NomiClip.h"
#include "progress/SoundManager.h"
#include "scenery/SkyDriver.h"
#include "scenes/EditorScene.h"
#include "scenes/PowerUpPanel.h"
#include "scenes/ShopPanels.h"
#include "scenes/SoundObject.h"
#include "scenes/StatusConnectionPanel.h"

namespace scenes {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using engine::World;

namespace {

// Where tile 0 stands: away from the world origin, whose zero vector means "no neighbour".
constexpr Vec3 kTile0{3.5f, 0.f, 3.5f};
constexpr Vec3 kTileSize{3.4f, 0.5f, 3.4f};  // the slab's body: reaches 1.7 of the 3.0 a ray looks
constexpr Vec3 kPlayerSize{1.f, 1.2f, 1.f};  // rests with its centre 0.85 up, where it walks
constexpr Vec3 kEnemySize{1.f, 0.7f, 1.f};   // rests with its centre 0.6 up, where it walks
// The energy-loss label's pivot, from the character's centre: on the tile's top, over the gap
// toward the right-hand neighbour, a little toward the camera.
constexpr Vec3 kLabelPivot{1.75f, -0.5f, -1.6f};

engine::Animator& addAnimator(GameObject& model, std::initializer_list<const char*> triggers) {
  auto& anim = model.addComponent<engine::Animator>();
  anim.setBool("IsWalking", false);
  for (const char* t : triggers) anim.resetTrigger(t);
  return anim;
}

}  // namespace

GameObject& buildTile(World& w) {
  GameObject& tile = w.createObject("Piastrella");
  tile.setTag("Piastrella");
  tile.setPosition(kTile0);
  tile.addComponent<engine::BoxCollider>().size = kTileSize;
  tile.addComponent<engine::Renderer>("slab");
  GameObject& label = w.createObject("lblPesoPiastrella", &tile);
  label.setLocalPosition({0.f, 0.6f, 0.f});
  label.addComponent<engine::ui::Label>("0", 1.f);
  label.addComponent<actors::LookAtText>();
  GameObject& column = w.createObject("Colonna", &tile);
  column.setLocalPosition({0.f, -2.f, 0.f});
  column.setLocalScale({0.9f, 3.5f, 0.9f});
  column.addComponent<engine::Renderer>("column");
  tile.addComponent<levels::Piastrella>();
  return tile;
}

namespace {

GameObject& buildPlayer(World& w) {
  GameObject& p = w.createObject("Player");
  p.setTag("Player");
  p.addComponent<engine::BoxCollider>().size = kPlayerSize;
  p.addComponent<engine::Body>();
  auto& steps = p.addComponent<engine::AudioSource>();
  steps.setClip(engine::AudioClip{"step", 0.25f});
  steps.outputGroup = "Suoni";  // the sound switch silences the steps too
  GameObject& model = w.createObject("Model", &p);
  model.addComponent<engine::Renderer>("character");
  addAnimator(model, {"Die", "rianima"});
  GameObject& fireworks = w.createObject("Fireworks", &p);
  fireworks.setLocalPosition({0.f, 1.5f, 0.f});
  auto& ps = fireworks.addComponent<engine::ParticleSystem>();
  ps.effect = "fireworks";
  ps.duration = 2.f;
  // The lantern that lights the tiles around the character at night (dark until then).
  GameObject& lantern = w.createObject("Lanterna", &p);
  lantern.setLocalPosition({0.f, 3.f, 0.f});
  auto& lanternLight = lantern.addComponent<engine::Light>();
  lanternLight.kind = engine::LightKind::Point;
  lanternLight.color = {1.f, 0.86f, 0.6f, 1.f};
  lanternLight.intensity = 0.f;
  lanternLight.range = 10.f;
  // The floating label that shows each loss: it hangs from a pivot by the front right corner of
  // the character's tile (or left, where the screen has room), between the tiles' weights whether
  // seen close or from above, and rises from there toward the camera, so it never covers a weight.
  GameObject& pivot = w.createObject("PernoEnergiaPersa", &p);
  pivot.setLocalPosition(kLabelPivot);
  pivot.addComponent<actors::PernoVersoCamera>();
  GameObject& lost = w.createObject("lblEnergiaPersa", &pivot);
  lost.setTag("lblEnergiaPersa");
  lost.setLocalPosition({0.f, 1.f, 0.f});
  lost.addComponent<engine::ui::Label>("", 1.f).color = engine::Color::transparent();
  lost.addComponent<actors::LookAtText>();
  auto& knock = w.createObject("Urto", &p).addComponent<engine::AudioSource>();
  knock.setClip(engine::AudioClip{"bump", 0.14f});
  knock.outputGroup = "Suoni";
  auto& player = p.addComponent<actors::Player>();
  player.audioRifiuto = &knock;
  if (GameObject* hud = w.find("lblEnergia")) player.lblEnergia = hud->getComponent<engine::ui::Label>();
  return p;
}

template <class Kind>
GameObject& buildEnemy(World& w, const char* name, const char* tag, const char* mesh) {
  GameObject& e = w.createObject(name);
  e.setTag(tag);
  e.addComponent<engine::BoxCollider>().size = kEnemySize;
  e.addComponent<engine::Body>();
  w.createObject("Aim", &e);
  GameObject& model = w.createObject("Model", &e);
  model.addComponent<engine::Renderer>(mesh);
  addAnimator(model, {"Dead"});
  e.addComponent<Kind>();
  return e;
}

GameObject& buildEffect(World& w, const char* name, const char* effect, bool loop, float duration) {
  GameObject& o = w.createObject(name);
  auto& ps = o.addComponent<engine::ParticleSystem>();
  ps.effect = effect;
  ps.loop = loop;
  ps.duration = duration;
  ps.playOnAwake = true;
  return o;
}

void buildHud(World& w, levels::GameManager& gm, match::GestTimer& timer) {
  auto& canvas = engine::ui::makeCanvas(w, "HUD");
  GameObject& root = canvas.gameObject();
  engine::ui::makeLabel(root, "lblEnergia", {0.5f, 1.f}, {0.f, -60.f}, {200.f, 80.f}, "").fontSize = 56.f;
  // The bar stays clear of the settings button on its left and the move timer on its right.
  auto& bar = engine::ui::makeSlider(root, "pbEnergia", {0.5f, 1.f}, {0.f, -130.f}, {400.f, 36.f}, 0.f, 1.f, 0.f, 8.f);
  bar.setWholeNumbers(true);
  gm.pbEnergia = &bar;
  if (auto* handle = bar.handle()) handle->gameObject().setTag("posizionatoreStelle");
  // The star marks stand on the bar, at its left end until the match start moves the second and
  // third to their thresholds.
  const char* names[3] = {"star1", "star2", "star3"};
  for (int i = 0; i < 3; ++i) {
    auto& star = engine::ui::makeImage(bar.gameObject(), names[i], {0.f, 0.5f}, {0.f, 0.f}, {52.f, 52.f},
                                       engine::Color::grey());
    star.raycastTarget = false;
    star.sprite = "star";
    star.gameObject().setTag(names[i]);
    star.setEnabled(false);
  }
  auto& ring = engine::ui::makeImage(root, "imgTimeRestante", {1.f, 1.f}, {-80.f, -80.f}, {110.f, 110.f});
  ring.fillDirection = engine::ui::FillDirection::Radial;
  auto& seconds = engine::ui::makeLabel(ring.gameObject(), "lblTimeRestante", {0.5f, 0.5f}, {0.f, 0.f}, {100.f, 100.f}, "");
  timer.imgTimeRestante = &ring;
  timer.lblTimeRestante = &seconds;
}

// A panel that starts hidden and is shown and hidden by its clips.
engine::ui::UiAnimation& makeAnimatedPanel(GameObject& parent, const char* name, std::string_view showClip) {
  auto& panel = engine::ui::makePanel(parent, name, engine::Color{0.08f, 0.1f, 0.2f, 0.92f});
  auto& anim = panel.gameObject().addComponent<engine::ui::UiAnimation>(std::string(showClip));
  anim.addShowHideClips(showClip, progress::kMenuHideClip);
  panel.gameObject().setActive(false);
  return anim;
}

// The overlay over the board, the lose panel, the level-failed panel and the win panel, wired to the
// end of the match.
void buildEndPanels(World& w, match::GameOverManager& gom) {
  auto& canvas = engine::ui::makeCanvas(w, "EndCanvas");
  canvas.sortOrder = 10;
  GameObject& root = canvas.gameObject();

  auto& overlay = engine::ui::makeImage(root, "imgPanelHideLevel", {0.5f, 0.5f}, {0.f, 0.f}, {4000.f, 4000.f},
                                        engine::Color::black());
  overlay.raycastTarget = false;  // it hides the board, never the buttons
  gom.imgPanelHideLevel = &overlay;
  auto& backdrop = engine::ui::makeImage(root, "imgBackground", {0.5f, 0.5f}, {0.f, 0.f}, {4000.f, 4000.f},
                                         engine::Color{0.f, 0.f, 0.f, 0.6f});
  backdrop.gameObject().setActive(false);
  gom.imgBackground = &backdrop;

  engine::ui::UiAnimation& lose = makeAnimatedPanel(root, "LosePanel", "AnimMenuStart");
  GameObject& losePanel = lose.gameObject();
  engine::ui::makeLabel(losePanel, "lblLoseTitle", {0.5f, 0.7f}, {0.f, 0.f}, {600.f, 100.f}, "OUT OF ENERGY");
  engine::ui::makeButton(losePanel, "btnLosePanelGetEnergy", {0.5f, 0.45f}, {0.f, 0.f}, {420.f, 110.f}, "GET ENERGY")
      .addClickHandler([&gom] { gom.OnClickBtnLosePanelGetEnergy(); });
  engine::ui::makeButton(losePanel, "btnLosePanelClose", {0.5f, 0.3f}, {0.f, 0.f}, {300.f, 90.f}, "NO, THANKS")
      .addClickHandler([&gom] { gom.OnClickBtnLosePanelClose(false); });
  gom.animLosePanel = &lose;

  engine::ui::UiAnimation& failed = makeAnimatedPanel(root, "LevelFailedPanel", progress::kMenuShowClip);
  GameObject& failedPanel = failed.gameObject();
  engine::ui::makeLabel(failedPanel, "lblLevelFailed", {0.5f, 0.7f}, {0.f, 0.f}, {600.f, 100.f}, "LEVEL FAILED");
  auto& retry = engine::ui::makeButton(failedPanel, "btnRetryLevel", {0.5f, 0.45f}, {0.f, 0.f}, {360.f, 110.f}, "RETRY");
  retry.style = engine::ui::ButtonStyle::Primary;
  retry.addClickHandler([&gom] { gom.OnClickBtnRetryLevelAfterFail(); });
  engine::ui::makeButton(failedPanel, "btnLevelFailedClose", {0.5f, 0.3f}, {0.f, 0.f}, {300.f, 90.f}, "BACK")
      .addClickHandler([&gom] { gom.OnClickBtnLevelFailedClose(); });
  gom.animLevelFailedPanel = &failed;

  engine::ui::UiAnimation& win = makeAnimatedPanel(root, "WinPanel", progress::kMenuShowClip);
  GameObject& winPanel = win.gameObject();
  gom.lblNumlevel = &engine::ui::makeLabel(winPanel, "lblNumlevel", {0.5f, 0.8f}, {0.f, 0.f}, {600.f, 90.f}, "LEVEL");
  gom.lblWinStatus = &engine::ui::makeLabel(winPanel, "lblWinStatus", {0.5f, 0.68f}, {0.f, 0.f}, {600.f, 90.f}, "PERFECT!");
  for (int i = 0; i < 3; ++i) {
    auto& star = engine::ui::makeImage(winPanel, "imgStar" + std::to_string(i), {0.5f, 0.52f},
                                       {-150.f + 150.f * static_cast<float>(i), 0.f}, {120.f, 120.f}, engine::Color::grey());
    star.sprite = "star";
    gom.imgStar[static_cast<std::size_t>(i)] = &star;
  }
  auto& next = engine::ui::makeButton(winPanel, "btnWinPanelContinue", {0.5f, 0.3f}, {0.f, 0.f}, {360.f, 110.f}, "CONTINUE");
  next.style = engine::ui::ButtonStyle::Primary;
  next.addClickHandler([&gom] { gom.OnClickBtnWinPanelContinue(); });
  gom.animWinPanel = &win;
}

// The settings button and menu (music and sound switches, exit with its confirmation) and the coin
// counter that slides in beside the lose panel.
void buildSettingsMenu(World& w, progress::SoundManager& sound, match::GameOverManager& gom) {
  auto& canvas = engine::ui::makeCanvas(w, "MenuCanvas");
  canvas.sortOrder = 20;
  GameObject& root = canvas.gameObject();

  // The menu's holder: the button that opens and closes the menu, and the menu itself.
  GameObject& holder = engine::ui::makeRect(root, "MenuSetting", {0.f, 1.f}, {200.f, -300.f}, {400.f, 600.f}).gameObject();
  auto& menu = holder.addComponent<progress::GestPanelMenuSetting>();
  menu.gameOverManager = &gom;
  menu.panelListPower = w.find("PanelPowerUp");  // the power-up buttons, built before the menu
  auto& settings = engine::ui::makeButton(holder, "btnMenuSetting", {0.f, 1.f}, {70.f, -70.f}, {100.f, 100.f}, "II");
  settings.backAction = true;  // the back key opens and closes the menu
  settings.addClickHandler([&menu] { menu.openCloseMenuSetting(); });
  menu.btnMenuSetting = &settings.gameObject();
  GameObject& menuObject = engine::ui::makeRect(holder, "PanelMenuSetting", {0.5f, 0.5f}, {0.f, -60.f}, {300.f, 420.f}).gameObject();
  menuObject.addComponent<engine::ui::Image>(engine::Color{0.08f, 0.1f, 0.2f, 0.92f});
  auto& menuAnim = menuObject.addComponent<engine::ui::UiAnimation>("AnimOpenMenuSetting");
  menuAnim.addShowHideClips("AnimOpenMenuSetting", "AnimCloseMenuSetting");
  menuObject.setActive(false);
  menu.anim = &menuAnim;
  const SoundSwitch music = makeSoundSwitch(menuObject, "btnMusic", {0.3f, 0.72f}, {110.f, 120.f}, "MUSIC", "note");
  music.button->addClickHandler([&sound] { sound.musicaOnOff(); });
  sound.imgBtnMusic = music.icon;
  const SoundSwitch sfx = makeSoundSwitch(menuObject, "btnSound", {0.7f, 0.72f}, {110.f, 120.f}, "SOUND", "speaker");
  sfx.button->addClickHandler([&sound] { sound.suoniOnOff(); });
  sound.imgBtnSound = sfx.icon;
  engine::ui::makeButton(menuObject, "btnExitGame", {0.5f, 0.25f}, {0.f, 0.f}, {220.f, 80.f}, "EXIT")
      .addClickHandler([&menu] { menu.onClickBtnExitGame(); });

  auto& backdrop = engine::ui::makeImage(root, "imgBackgroundMenu", {0.5f, 0.5f}, {0.f, 0.f}, {4000.f, 4000.f},
                                         engine::Color{0.f, 0.f, 0.f, 0.6f});
  backdrop.gameObject().setActive(false);
  menu.imgBackground = &backdrop;
  engine::ui::UiAnimation& exit = makeAnimatedPanel(root, "PanelExitGame", progress::kMenuShowClip);
  engine::ui::makeLabel(exit.gameObject(), "lblExitGame", {0.5f, 0.7f}, {0.f, 0.f}, {600.f, 100.f}, "LEAVE THIS LEVEL?");
  auto& stay = engine::ui::makeButton(exit.gameObject(), "btnContinueGame", {0.5f, 0.45f}, {0.f, 0.f}, {360.f, 110.f}, "CONTINUE");
  stay.style = engine::ui::ButtonStyle::Primary;
  stay.addClickHandler([&menu] { menu.onClickContinueGame(); });
  engine::ui::makeButton(exit.gameObject(), "btnConfirmExitGame", {0.5f, 0.3f}, {0.f, 0.f}, {300.f, 90.f}, "EXIT")
      .addClickHandler([&menu] { menu.onClickBtnConfirmExitGame(); });
  menu.animPanelExitGame = &exit;

  // The coin counter: an icon, then the label (its second child).
  GameObject& coins = engine::ui::makeRect(root, "PanelShowCoins", {1.f, 1.f}, {-130.f, -200.f}, {220.f, 90.f}).gameObject();
  coins.addComponent<engine::ui::Image>(engine::Color{0.08f, 0.1f, 0.2f, 0.92f});
  auto& coinsAnim = coins.addComponent<engine::ui::UiAnimation>("AnimPanelCoinsForPanelLose");
  coinsAnim.addShowHideClips("AnimPanelCoinsForPanelLose", "AnimPanelCoinsForPanelLoseHide");
  engine::ui::makeImage(coins, "imgCoin", {0.f, 0.5f}, {45.f, 0.f}, {60.f, 60.f}, engine::Color::yellow()).sprite = "coin";
  auto& coinsLabel = engine::ui::makeLabel(coins, "lblNCoins", {0.6f, 0.5f}, {0.f, 0.f}, {130.f, 80.f}, "0");
  auto& counter = coins.addComponent<progress::GestPanelShowCoins>();
  counter.anim = &coinsAnim;
  counter.lblNCoins = &coinsLabel;
  coins.setActive(false);
  gom.gestPanelShowCoins = &counter;
}

}  // namespace

void registerPlayScene(World& world) {
  world.registerScene(kPlaySceneNumber, kPlaySceneName, [](World& w) {
    w.createObject("Environment").addComponent<engine::Environment>();
    // Routes the pointer to the buttons, as the start scene's does.
    w.createObject("EventSystem").addComponent<engine::ui::PointerInput>();

    // Lights: both start dark and fade in, the general one by day, the blue one at night.
    GameObject& general = w.createObject("LuceGenerale");
    general.setRotation(engine::fromEulerDegrees({50.f, -30.f, 0.f}));
    auto& generalLight = general.addComponent<engine::Light>();
    generalLight.intensity = 0.f;
    // The day cycle stands still: the match fades this light in by itself (GameManager, from 4 s to
    // 6 s), and a running cycle would set the light's intensity every frame over that fade. So the
    // sun stays where the object is turned, 50 degrees high in the afternoon, and the sky is computed
    // once for it. startTime is the cycle position of that height, so a scene that sets a speed
    // (setSpeed) carries on from there; the colour and intensity keys are the day it would then run.
    auto& dayCycle = general.addComponent<actors::LightDriver>();
    dayCycle.light = &generalLight;
    dayCycle.startTime = 0.25f + 50.f / 360.f;
    dayCycle.timeSpeed = 0.f;
    dayCycle.starsSpeed = 1.f;  // the stars turn once a day, with the sun
    const engine::Color nightLight{0.1f, 0.12f, 0.3f, 1.f};
    const engine::Color lowSun{1.f, 0.55f, 0.3f, 1.f};
    const engine::Color highSun{1.f, 0.95f, 0.85f, 1.f};
    dayCycle.sunColor = actors::Gradient{{0.f, nightLight}, {0.22f, nightLight}, {0.27f, lowSun}, {0.35f, highSun},
                                         {0.65f, highSun},  {0.73f, lowSun},    {0.78f, nightLight}, {1.f, nightLight}};
    dayCycle.intensity = actors::Curve{{0.f, 0.f}, {0.23f, 0.f}, {0.3f, 1.f}, {0.7f, 1.f}, {0.77f, 0.f}, {1.f, 0.f}};
    // The day sky follows this sun; the cycle moves its stars.
    auto& materials = w.globals<engine::MaterialLibrary>();
    auto& daySky = addDaySky(general);
    dayCycle.onStarOffset = [sky = engine::Ref<scenery::SkyDriver>(&daySky)](Vec2 offset) {
      if (scenery::SkyDriver* s = sky.get()) s->starOffset(offset);
    };
    // The sky of the night levels (GameManager::skyboxNotte): the same model with the sun 40 degrees
    // below the horizon, where it gives no light at all, so the sky is its night colour, a strong
    // dark blue, with the star layer at full strength. Its own data table, so that the day sky's
    // computations and this one never share numbers.
    GameObject& nightSun = w.createObject("SoleNotte");
    nightSun.setRotation(engine::fromEulerDegrees({-40.f, -30.f, 0.f}));
    auto& nightSky = nightSun.addComponent<scenery::SkyDriver>();
    nightSky.datas = std::make_shared<scenery::SkyData>(scenery::SkyDriverHelper::makeDefaultDatas());
    nightSky.m_nightColor = {0.01f, 0.02f, 0.1f, 1.f};
    nightSky.m_nightStrength = 1.f;
    nightSky.m_starLerp = 1.f;
    nightSky.m_skybox = &materials.get("night", "sky");
    GameObject& blue = w.createObject("LuceBue");
    blue.setTag("LuceBue");
    blue.setRotation(engine::fromEulerDegrees({60.f, 20.f, 0.f}));
    auto& blueLight = blue.addComponent<engine::Light>();
    // Moonlight: at its intensity of 2.76 a faint blue, so that the night board stays dark but
    // where the character's lantern and the star light it.
    blueLight.color = {0.04f, 0.055f, 0.13f, 1.f};
    blueLight.intensity = 0.f;

    progress::SoundManager& soundManager = buildSoundManager(w);

    GameObject& timerObject = w.createObject("GestTimer");
    auto& timer = timerObject.addComponent<match::GestTimer>();

    GameObject& managerObject = w.createObject("GameManager");
    managerObject.setTag("GameManager");
    auto& gm = managerObject.addComponent<levels::GameManager>();
    managerObject.addComponent<levels::Dijst>();
    managerObject.addComponent<match::GameOverManager>();
    managerObject.addComponent<actors::BuioNotte>();
    gm.luceGenerale = &generalLight;
    gm.gestTimer = &timer;

    buildHud(w, gm, timer);

    // Framing points and the follow camera.
    GameObject& centre = w.createObject("puntoDaInquadrareCentrale");
    centre.setTag("puntoDaInquadrareCentrale");
    GameObject& point = w.createObject("puntoDaInquadrare");
    point.setTag("puntoDaInquadrare");
    auto& punto = point.addComponent<actors::PuntoDaInquadrare>();
    punto.transDaInquadrare[1] = &centre;
    GameObject& camera = w.createObject("MainCamera");
    camera.setTag("MainCamera");
    auto& follow = camera.addComponent<actors::SmoothFollow>();
    follow.target = &point;
    punto.smoothFollow = &follow;

    auto& gom = *managerObject.getComponent<match::GameOverManager>();
    gom.smoothFollow = &follow;
    // A match that tries out the editor's board leads back to the editor, also by a button.
    if (w.globals<editor::StatoEditor>().provaInCorso) {
      gom.scenaDiRitorno = kEditorSceneNumber;
      auto& back = engine::ui::makeCanvas(w, "EditorTrialCanvas");
      back.sortOrder = 30;
      engine::ui::makeButton(back.gameObject(), "btnBackToEditor", {1.f, 1.f}, {-110.f, -200.f}, {190.f, 70.f}, "EDITOR")
          .addClickHandler([&w] { w.loadScene(kEditorSceneNumber); });
    }
    buildEndPanels(w, gom);
    buildPowerUpPanels(w);
    buildSettingsMenu(w, soundManager, gom);

    // The game server client and the waiting panel of the shop's purchases. No level selection
    // here: a progress the server sends is stored, and shown when the start scene comes back.
    GameObject& syncObject = w.createObject("SyncManager");
    syncObject.setTag("SyncManager");
    auto& sync = syncObject.addComponent<online::SyncManager>();
    sync.impostazioni = w.globals<online::ImpostazioniOnline>();
    buildPlaySceneShop(w, gom, sync, buildStatusConnectionPanel(w));

    registerBoardTemplates(w);
  });
}

scenery::SkyDriver& addDaySky(GameObject& sun) {
  auto& sky = sun.addComponent<scenery::SkyDriver>();
  sky.m_skybox = &sun.world().globals<engine::MaterialLibrary>().get("day", "sky");
  // Seen from the game's camera the sky is mostly its hazy horizon: a cool tint keeps it the
  // clear blue of a bright day instead of a physically right but greyish white.
  sky.m_tint = {0.35f, 0.62f, 1.45f, 1.f};
  sky.m_exposure = 1.15f;
  return sky;
}

void registerBoardTemplates(World& w) {
  w.registerTemplate("Piastrella", buildTile);
  w.registerTemplate("Player", buildPlayer);
  w.registerTemplate("Bunny", [](World& ww) -> GameObject& { return buildEnemy<actors::Enemy>(ww, "Bunny", "Enemy", "bunny"); });
  w.registerTemplate("Zoe", [](World& ww) -> GameObject& { return buildEnemy<actors::ZoeEnemy>(ww, "Zoe", "Enemy", "zoe"); });
  w.registerTemplate("Elephant", [](World& ww) -> GameObject& {
    return buildEnemy<actors::EllephantEnemy>(ww, "Elephant", "Elephant", "elephant");
  });
  w.registerTemplate("Stella", [](World& ww) -> GameObject& {
    GameObject& s = ww.createObject("Stella");
    s.setTag("StellaDestinazione");
    // Large enough to find at a glance, and leaning back so that it shows from the top view too
    // (it spins in its own plane).
    s.setLocalScale(engine::Vec3(1.7f));
    s.setRotation(engine::fromEulerDegrees({-50.f, 0.f, 0.f}));
    // Its glow, lit at night, shows where the goal is in the dark.
    GameObject& glow = ww.createObject("LuceStella", &s);
    glow.setLocalPosition({0.f, 0.f, 0.9f});  // before its face, on the axis it spins about
    auto& glowLight = glow.addComponent<engine::Light>();
    glowLight.kind = engine::LightKind::Point;
    glowLight.color = {1.f, 0.9f, 0.45f, 1.f};
    glowLight.intensity = 0.f;
    glowLight.range = 6.f;
    s.addComponent<engine::Renderer>("star", engine::Color::yellow());
    s.addComponent<actors::Stella>();
    return s;
  });
  // The forced way out: chevrons drifting along it, and an arrow painted on the tile's face
  // (turned and placed by the tile).
  w.registerTemplate("FrecciaPart", [](World& ww) -> GameObject& {
    GameObject& o = buildEffect(ww, "FrecciaPart", "arrow", true, 1.f);
    ww.createObject("FrecciaDipinta", &o).addComponent<engine::Renderer>("arrow");
    return o;
  });
  w.registerTemplate("Fulmine", [](World& ww) -> GameObject& {
    GameObject& o = buildEffect(ww, "Fulmine", "lightning", false, 1.f);
    o.addComponent<actors::LightLerp>();
    o.addComponent<engine::Light>().kind = engine::LightKind::Point;
    return o;
  });
}

}  // namespace scenes
