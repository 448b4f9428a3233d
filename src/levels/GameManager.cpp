#include "levels/GameManager.h"

#include <cmath>

#include "actors/Enemy.h"
#include "actors/Player.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/Smoothing.h"
#include "engine/World.h"
#include "engine/ui/Widgets.h"
#include "levels/BoardCheck.h"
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
  // 1. With no level loaded (or in the editor) the generated default level is played.
  if (world().activeSceneName() == "p1Editor" || !sv.livelloCaricato) {
    sv.livelloCaricato = JSLevelFileReader::parseLine(testoLivelloPredefinito(sv.nPiastrelle)).level;
  }
  const JSLevel& lv = *sv.livelloCaricato;
  // A record that cannot become a board is refused whole: no half-built match.
  if (const auto problems = problemiCostruzione(lv); !problems.empty()) {
    rifiutato = problems.front();
    engine::log::error("livello " + std::to_string(lv.level) + " rifiutato: " + rifiutato);
    return;
  }
  // 2.
  multiplierEnergiaDifficolta = lv.bonusDifficolta / 100.f + 1.f;
  // 3.
  gameOverManager = getComponent<match::GameOverManager>();
  GameObject* centrale = world().findWithTag("puntoDaInquadrareCentrale");
  // 4. The star, moved over the destination by its code.
  if (world().hasTemplate(stellaTemplate)) stella = &world().instantiate(stellaTemplate, Vec3(10.f, 30.f, 10.f));
  // 5.
  nPiastrelle = lv.dimensione;
  listPiastrelle.clear();
  for (int i = 0; i < nPiastrelle; ++i) {
    GameObject& tile = world().instantiate(piastrella);
    tile.setRotation(engine::identityRotation());
    listPiastrelle.emplace_back(&tile);
    if (auto* p = tile.getComponent<Piastrella>()) p->idPiastrella = i;
  }
  // 6.
  disponiGriglia();
  // 7. Codes beyond the tile count are ignored; missing ones leave their tiles at weight 0.
  const auto codes = splitText(lv.piastrelle, ',');
  if (static_cast<int>(codes.size()) < nPiastrelle)
    engine::log::warning("il livello ha " + std::to_string(codes.size()) + " codici per " +
                         std::to_string(nPiastrelle) + " piastrelle");
  for (int i = 0; i < nPiastrelle && i < static_cast<int>(codes.size()); ++i)
    if (Piastrella* p = piastrellaAt(i)) p->setPesoPiastrella(codes[static_cast<std::size_t>(i)]);
  // 8.
  const int centre = setPiastrellaDaInqudrareDallAlto();
  if (centrale && centre >= 0 && centre < nPiastrelle)
    centrale->setPosition(listPiastrelle[static_cast<std::size_t>(centre)]->position());
  // 9.
  if (lv.isNight()) {
    GameObject* bue = world().findWithTag("LuceBue");
    luceAccesa = bue ? bue->getComponent<engine::Light>() : nullptr;
    intensitaLuce = 2.76f;
    if (auto* env = world().findComponent<engine::Environment>()) env->skyMaterial = skyboxNotte;
  } else {
    luceAccesa = luceGenerale;
    intensitaLuce = 1.f;
  }
  // 10.
  invoke("generaNemici", 1.5f, [this] { generaNemici(); });
  invoke("setEnergiaInizialeSuLunghezzaPercorso", 3.5f, [this] { setEnergiaInizialeSuLunghezzaPercorso(); });
}

void GameManager::disponiGriglia() {
  if (listPiastrelle.empty()) return;
  GameObject& first = *listPiastrelle[0];
  const Vec3 origin = first.position();
  const engine::Quat rot = first.rotation();
  const float s = std::sqrt(static_cast<float>(nPiastrelle));
  int k = 0;
  for (int r = 0; static_cast<float>(r) < s; ++r)
    for (int c = 0; static_cast<float>(c) < s; ++c) {
      if (k >= nPiastrelle) return;
      GameObject& tile = *listPiastrelle[static_cast<std::size_t>(k)];
      tile.setPosition({origin.x + 3.5f * static_cast<float>(r), 0.f, origin.z + 3.5f * static_cast<float>(c)});
      tile.setRotation(rot);
      ++k;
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
  if (comePowerUp) timePass = 3.5f;
}

void GameManager::generaNemici() {
  const auto& sv = world().globals<progress::StaticValue>();
  if (!sv.livelloCaricato || sv.livelloCaricato->nemici.empty()) return;
  auto* pl = player ? player->getComponent<actors::Player>() : nullptr;
  for (std::string_view entry : splitText(sv.livelloCaricato->nemici, ',')) {
    const auto parts = splitText(entry, '-');
    const auto tile = parts.size() > 1 ? parseDecimal(parts[1]) : std::nullopt;
    Piastrella* p = tile ? piastrellaAt(*tile) : nullptr;
    int kind = -1;
    if (parts[0] == "B") kind = 0;
    else if (parts[0] == "Z") kind = 1;
    else if (parts[0] == "E") kind = 2;
    if (!p || kind < 0 || !world().hasTemplate(arrTipoEnemy[static_cast<std::size_t>(kind)])) {
      engine::log::warning("nemico ignorato: \"" + std::string(entry) + "\"");
      continue;
    }
    GameObject& enemy =
        world().instantiate(arrTipoEnemy[static_cast<std::size_t>(kind)], p->centro() + Vec3(0.f, 12.f, 0.f));
    if (pl) pl->lstEnemy.emplace_back(&enemy);
  }
}

void GameManager::setEnergiaInizialeSuLunghezzaPercorso() {
  auto* pl = player ? player->getComponent<actors::Player>() : nullptr;
  auto* dijst = getComponent<Dijst>();
  if (!pl || !dijst) {
    engine::log::error("la partita non può iniziare: manca il personaggio o il percorso minimo");
    return;
  }
  const std::int32_t c = dijst->getLunghezzaPercorsoMinimo();
  // 1. In 32-bit floating point, truncated toward zero.
  const std::int32_t e = static_cast<std::int32_t>(static_cast<float>(c) * multiplierEnergiaDifficolta);
  pl->energia = e;
  // 2.
  pl->pbEnergia = pbEnergia;
  if (pbEnergia) pbEnergia->setMaxValue(static_cast<float>(e));
  // 3. The star marks sit where the bar's marker stands at the two thresholds.
  GameObject* star1 = world().findWithTag("star1");
  GameObject* star2 = world().findWithTag("star2");
  GameObject* star3 = world().findWithTag("star3");
  GameObject* marker = world().findWithTag("posizionatoreStelle");
  auto placeMark = [&](GameObject* mark, std::int32_t value) {
    if (pbEnergia) pbEnergia->setValue(static_cast<float>(value));
    if (!mark) return;
    if (marker) mark->setLocalPosition({marker->localPosition().x, mark->localPosition().y, 0.f});
    if (auto* img = mark->getComponent<engine::ui::Image>()) img->setEnabled(true);
  };
  placeMark(star3, e - c);
  placeMark(star2, (e - c) / 2);
  if (marker) marker->setActive(false);
  if (pbEnergia) pbEnergia->setValue(0.f);
  // 4. Hand over.
  auto img = [](GameObject* o) { return o ? o->getComponent<engine::ui::Image>() : nullptr; };
  if (auto* i1 = img(star1)) i1->setEnabled(true);
  if (gameOverManager) gameOverManager->player = pl;
  pl->gameOverManager = gameOverManager;
  pl->starScore = {img(star1), img(star2), img(star3)};
  pl->energiaIniziale = e;
  pl->energiaPercorsoMinimo = c;
  pl->partitaIniziata = true;
  pl->gestTimer = gestTimer;
  if (gestTimer) gestTimer->player = pl;
}

}  // namespace levels
