#include "levels/GameManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "actors/BuioNotte.h"
#include "actors/Enemy.h"
#include "actors/Player.h"
#include "actors/PuntoDaInquadrare.h"
#include "actors/SmoothFollow.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Rendering.h"
#include "engine/Smoothing.h"
#include "engine/World.h"
#include "engine/ui/Widgets.h"
#include "levels/BoardCheck.h"
#include "levels/BoardModel.h"
#include "levels/Dijst.h"
#include "levels/JSLevelFileReader.h"
#include "levels/Piastrella.h"
#include "match/GameOverManager.h"
#include "match/GestTimer.h"
#include "progress/StaticValue.h"

namespace levels {

using engine::GameObject;
using engine::Vec3;

std::string GameManager::testoLivelloPredefinito(int m) {
  std::string codes = "S-V-0,D-V-5";
  for (int i = 0; i < m - 2; ++i) codes += ",R-1-10";
  return "{\"level\":1,\"dimensione\":" + std::to_string(m) + ",\"piastrelle\":\"" + codes +
         "\",\"extra\":\"\",\"powerUP\":\"PT-PK-PP-PL\"}";
}

Piastrella* GameManager::piastrellaAt(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= listPiastrelle.size()) return nullptr;
  GameObject* o = listPiastrelle[static_cast<std::size_t>(index)].get();
  return o ? o->getComponent<Piastrella>() : nullptr;
}

GameObject* GameManager::creaPlayer(const Vec3& at) {
  if (!world().hasTemplate(playerTemplate)) return nullptr;
  GameObject& p = world().instantiate(playerTemplate, at);
  player = &p;
  return &p;
}

int GameManager::setPiastrellaDaInqudrareDallAlto() const {
  if (nPiastrelle % 2 == 1) return (nPiastrelle - 1) / 2;
  const float n = static_cast<float>(nPiastrelle);
  return static_cast<int>((n - std::sqrt(n) - 1.f) * 0.5f);
}

void GameManager::start() {
  auto& sv = world().globals<progress::StaticValue>();
  // With no level loaded (or in the editor) the generated default level is played.
  if (world().activeSceneName() == "p1Editor" || !sv.livelloCaricato) {
    sv.livelloCaricato = JSLevelFileReader::parseLine(testoLivelloPredefinito(sv.nPiastrelle)).level;
  }
  const JSLevel& lv = *sv.livelloCaricato;
  // A record that cannot be played is refused whole, for the reasons the start button gives: no
  // half-built match, and none that could never end.
  if (const auto problems = problemiCostruzione(lv); !problems.empty()) {
    rifiutato = problems.front();
    engine::log::error("livello " + std::to_string(lv.level) + " rifiutato: " + rifiutato);
    return;
  }
  multiplierEnergiaDifficolta = energyMultiplier(lv.bonusDifficolta);
  // The end of the match beside this component, the board's central framing point.
  gameOverManager = getComponent<match::GameOverManager>();
  GameObject* centrale = world().findWithTag("puntoDaInquadrareCentrale");
  // The star, moved over the destination by its code.
  if (world().hasTemplate(stellaTemplate)) stella = &world().instantiate(stellaTemplate, Vec3(10.f, 30.f, 10.f));
  // The tiles, numbered in creation order.
  nPiastrelle = lv.dimensione;
  listPiastrelle.clear();
  listPiastrelle.reserve(static_cast<std::size_t>(std::max(nPiastrelle, 0)));
  // The tiles' components by index, for the codes below: a board of a million would otherwise
  // look each one up again among its object's components. Nothing is destroyed before then.
  std::vector<Piastrella*> componenti;
  componenti.reserve(listPiastrelle.capacity());
  // A collider each, and room for the few that come after them (the character, the enemies).
  world().physics().reserveColliders(listPiastrelle.capacity() + listPiastrelle.capacity() / 16 + 64);
  for (int i = 0; i < nPiastrelle; ++i) {
    GameObject& tile = world().instantiate(piastrella);
    tile.setRotation(engine::identityRotation());
    listPiastrelle.emplace_back(&tile);
    auto* p = tile.getComponent<Piastrella>();
    if (p) p->idPiastrella = i;
    componenti.push_back(p);
  }
  disponiGriglia();
  // Codes beyond the tile count are ignored; missing ones leave their tiles at weight 0.
  const auto codes = splitText(lv.piastrelle, ',');
  if (static_cast<int>(codes.size()) < nPiastrelle)
    engine::log::warning("il livello ha " + std::to_string(codes.size()) + " codici per " +
                         std::to_string(nPiastrelle) + " piastrelle");
  for (int i = 0; i < nPiastrelle && i < static_cast<int>(codes.size()); ++i)
    if (Piastrella* p = componenti[static_cast<std::size_t>(i)]) p->setPesoPiastrella(codes[static_cast<std::size_t>(i)]);
  componenti = {};
  // The top view frames the central tile.
  const int centre = setPiastrellaDaInqudrareDallAlto();
  if (centrale && centre >= 0 && centre < nPiastrelle) {
    centrale->setPosition(listPiastrelle[static_cast<std::size_t>(centre)]->position());
    apriSullaTavola(*centrale);
  }
  // A night level fades in the blue light under the night sky; a day level the general light.
  if (lv.isNight()) {
    GameObject* bue = world().findWithTag("LuceBue");
    luceAccesa = bue ? bue->getComponent<engine::Light>() : nullptr;
    intensitaLuce = 2.76f;
    if (auto* env = world().findComponent<engine::Environment>()) env->skyMaterial = skyboxNotte;
    // Only what is near the character shows, and the star.
    if (auto* buio = getComponent<actors::BuioNotte>()) {
      std::vector<engine::ui::Label*> pesi;
      for (int i = 0; i < nPiastrelle; ++i)
        if (Piastrella* p = piastrellaAt(i); p && p->lblPesoPiastrella) pesi.push_back(p->lblPesoPiastrella);
      buio->attiva(player.get(), stella.get(), std::move(pesi));
    }
  } else {
    luceAccesa = luceGenerale;
    intensitaLuce = 1.f;
  }
  // The enemies drop at 1.5 s; the match starts at 3.5 s, after the solver (2 s).
  invoke("generaNemici", 1.5f, [this] { generaNemici(); });
  invoke("setEnergiaInizialeSuLunghezzaPercorso", 3.5f, [this] { setEnergiaInizialeSuLunghezzaPercorso(); });
}

float GameManager::altezzaPerVedere(float semiampiezza) {
  return semiampiezza / std::tan(glm::radians(engine::Lens::kMinHorizontalDegrees * 0.5f));
}

// The match opens on the whole board seen from above, where the start and the star both show, so
// the top view is as high as it takes to see the farthest tile edge from the central point across
// the screen, and no higher, and the framing point changes target half-way down from it.
void GameManager::apriSullaTavola(const GameObject& centrale) {
  GameObject* cameraObject = world().findWithTag("MainCamera");
  auto* camera = cameraObject ? cameraObject->getComponent<actors::SmoothFollow>() : nullptr;
  if (!camera) return;
  constexpr float kMezzaPiastrella = 1.7f;  // half a slab's side
  constexpr float kMargine = 0.8f;          // room for the labels and the edges' shading
  float lontano = 0.f;
  for (const auto& tile : listPiastrelle)
    if (tile) {
      const Vec3 d = tile->position() - centrale.position();
      lontano = std::max({lontano, std::abs(d.x), std::abs(d.z)});
    }
  // The scene gives the camera the close view's height; the top view stays well above it, also
  // for a board of one tile.
  const float vicina = camera->height;
  camera->altezzaVistaAlto = std::max(altezzaPerVedere(lontano + kMezzaPiastrella + kMargine), 2.f * vicina);
  camera->sogliaVistaAlto = 0.5f * (camera->altezzaVistaAlto + vicina);
  camera->height = camera->altezzaVistaAlto;
  camera->distance = 2.f;
  if (GameObject* punto = camera->target.get()) {
    punto->setPosition(centrale.position());
    if (auto* p = punto->getComponent<actors::PuntoDaInquadrare>()) {
      p->idInquadra = 1;
      p->velocitaSmoothPiastrella = 2.f;
    }
  }
  camera->inquadraSubito();
}

void GameManager::disponiGriglia() {
  if (listPiastrelle.empty()) return;
  GameObject& first = *listPiastrelle[0];
  const Vec3 origin = first.position();
  const engine::Quat rot = first.rotation();
  const BoardGrid grid = BoardGrid::of(nPiastrelle);
  for (int k = 0; k < nPiastrelle && k < static_cast<int>(listPiastrelle.size()); ++k) {
    GameObject& tile = *listPiastrelle[static_cast<std::size_t>(k)];
    tile.setPosition({origin.x + BoardGrid::kSpacing * static_cast<float>(grid.row(k)), 0.f,
                      origin.z + BoardGrid::kSpacing * static_cast<float>(grid.column(k))});
    tile.setRotation(rot);
  }
}

void GameManager::update() {
  if (luceAccesa && timePass > 4.f && timePass < 6.f)
    luceAccesa->intensity = engine::smooth::lerp(luceAccesa->intensity, intensitaLuce, 2.f * deltaTime());
  if (timePass < 7.f) timePass += deltaTime();
}

void GameManager::accendiLuceGenerale(bool comePowerUp) {
  luceAccesa = luceGenerale;
  intensitaLuce = 1.f;
  if (comePowerUp) {
    timePass = 3.5f;
    if (auto* buio = getComponent<actors::BuioNotte>()) buio->illumina();
  }
}

void GameManager::generaNemici() {
  const auto& sv = world().globals<progress::StaticValue>();
  if (!sv.livelloCaricato || sv.livelloCaricato->nemici.empty()) return;
  auto* pl = player ? player->getComponent<actors::Player>() : nullptr;
  std::vector<std::string> rejected;
  for (const EnemyEntry& entry : readEnemies(sv.livelloCaricato->nemici, &rejected)) {
    Piastrella* p = piastrellaAt(entry.tile);
    const std::string& tmpl = arrTipoEnemy[static_cast<std::size_t>(entry.kind)];
    if (!p || !world().hasTemplate(tmpl)) {
      rejected.push_back(entry.text);
      continue;
    }
    GameObject& enemy = world().instantiate(tmpl, p->centro() + Vec3(0.f, 12.f, 0.f));
    if (pl) pl->lstEnemy.emplace_back(&enemy);
  }
  for (const std::string& entry : rejected) engine::log::warning("nemico ignorato: \"" + entry + "\"");
}

void GameManager::setEnergiaInizialeSuLunghezzaPercorso() {
  auto* pl = player ? player->getComponent<actors::Player>() : nullptr;
  auto* dijst = getComponent<Dijst>();
  if (!pl || !dijst) {
    engine::log::error("la partita non può iniziare: manca il personaggio o il percorso minimo");
    return;
  }
  const std::int32_t c = dijst->getLunghezzaPercorsoMinimo();
  const std::optional<std::int32_t> energy = startingEnergy(c, multiplierEnergiaDifficolta);
  // start() refused every record whose energy might not fit for any draw; only weights changed on
  // the board since then (the editor's tools) can still overflow, and then it gets the most there is.
  if (!energy) engine::log::error("l'energia iniziale di " + std::to_string(c) + " per il livello non sta in 32 bit");
  const std::int32_t e = energy.value_or(std::numeric_limits<std::int32_t>::max());
  pl->energia = e;
  pl->pbEnergia = pbEnergia;
  if (pbEnergia) pbEnergia->setMaxValue(static_cast<float>(e));
  // The star marks sit where the bar's marker stands at the two thresholds. A mark laid out by a
  // Rect takes the marker's horizontal anchor and offset, since its layout rewrites its local
  // position every frame; a plain object takes the marker's local x.
  GameObject* star1 = world().findWithTag("star1");
  GameObject* star2 = world().findWithTag("star2");
  GameObject* star3 = world().findWithTag("star3");
  GameObject* marker = world().findWithTag("posizionatoreStelle");
  auto placeMark = [&](GameObject* mark, std::int32_t value) {
    if (pbEnergia) pbEnergia->setValue(static_cast<float>(value));
    if (!mark) return;
    if (marker) {
      auto* markRect = mark->getComponent<engine::ui::Rect>();
      auto* markerRect = marker->getComponent<engine::ui::Rect>();
      if (markRect && markerRect) {
        const float x = 0.5f * (markerRect->anchorMin.x + markerRect->anchorMax.x);
        markRect->anchorMin.x = x;
        markRect->anchorMax.x = x;
        markRect->anchoredPosition.x = markerRect->anchoredPosition.x;
        markRect->syncTransform();
      } else {
        mark->setLocalPosition({marker->localPosition().x, mark->localPosition().y, 0.f});
      }
    }
    if (auto* img = mark->getComponent<engine::ui::Image>()) img->setEnabled(true);
  };
  const StarThresholds marks = starThresholds(e, c);
  placeMark(star3, marks.t3);
  placeMark(star2, marks.t2);
  if (marker) marker->setActive(false);
  if (pbEnergia) pbEnergia->setValue(0.f);
  // The player, the end of the match and the move timer learn of each other.
  auto img = [](GameObject* o) { return o ? o->getComponent<engine::ui::Image>() : nullptr; };
  if (auto* i1 = img(star1)) i1->setEnabled(true);
  if (gameOverManager) gameOverManager->player = pl;
  pl->gameOverManager = gameOverManager;
  pl->starScore = {img(star1), img(star2), img(star3)};
  pl->energiaIniziale = e;
  pl->energiaPercorsoMinimo = c;
  pl->partitaIniziata = true;
  // The opening's top view holds until the light is up (it fades in from 4 s to 6 s), then comes
  // down; the player may move all the while.
  invoke("scendiAllaVistaVicina", kAttesaDiscesa, [this] {
    if (GameObject* cameraObject = world().findWithTag("MainCamera"))
      if (auto* camera = cameraObject->getComponent<actors::SmoothFollow>()) camera->scendiAllaVistaVicina(kDurataDiscesa);
  });
  pl->gestTimer = gestTimer;
  if (gestTimer) gestTimer->player = pl;
}

}  // namespace levels
