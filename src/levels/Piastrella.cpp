#include "levels/Piastrella.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Rendering.h"
#include "engine/World.h"
#include "engine/ui/Widgets.h"
#include "levels/BoardModel.h"
#include "levels/GameManager.h"

namespace levels {

using engine::Vec3;

namespace {

const Vec3 kDirections[4] = {{0.f, 0.f, 1.f}, {0.f, 0.f, -1.f}, {-1.f, 0.f, 0.f}, {1.f, 0.f, 0.f}};
constexpr float kAltezzaFaccia = 0.27f;   // just over the slab's top face (its body is 0.5 high)
constexpr float kDistanzaFreccia = 0.35f;  // the painted arrow's middle, toward the way out

float inUnoZero(float v) { return std::clamp(v, 0.f, 1.f); }

constexpr float kAttesaVicini = 1.f;  // a tile looks for its neighbours this long after it starts
constexpr std::string_view kNomeRicerca = "trovaVicini";

// The tiles that started in one frame look for their neighbours in one delayed call rather than
// one each: a board of a million tiles would otherwise keep a million pending calls. The call runs
// their searches in the order they started, at the time each tile's own call would have run, and
// skips a tile destroyed before then, as its own call would have been cancelled.
struct GruppoRicerca {
  std::vector<engine::Ref<Piastrella>> piastrelle;
  // Where each was, only to ask memory for the next ones ahead of their search (never read
  // through: a tile may be gone by then).
  std::vector<const void*> indirizzi;
  bool iniziato = false;
};

// The group the tiles starting now may join. A tile joins it only while nothing else was
// scheduled or cancelled since the last tile joined (the pending calls are as many as then) and
// the group's call is due when the tile's own would be: so every other call keeps its place
// before or after the searches. The call belongs to no component (id 0, which none has), so the
// tile that opened the group may be destroyed without the others losing their search.
struct RicercheVicini {
  std::weak_ptr<GruppoRicerca> aperto;
  double scadenza = 0.0;
  std::size_t chiamateInAttesa = 0;
};

}  // namespace

engine::Color Piastrella::coloreDelPeso(float peso) {
  const float g = 1.f - peso / kPesoRosso;
  return {1.f, g, g, 1.f};
}

Piastrella::AspettoFaccia Piastrella::aspettoFaccia(const engine::Color& colore, bool destinazione, bool calpestata,
                                                    std::int32_t peso, float visibilitaPeso) {
  const bool bianca = colore == engine::Color::white();
  const bool gialla = colore == engine::Color::yellow();
  engine::Color c = colore;
  if (bianca) {
    const engine::Color w = coloreDelPeso(static_cast<float>(peso));
    const float v = inUnoZero(visibilitaPeso);
    c = {1.f, 1.f - v * (1.f - inUnoZero(w.g)), 1.f - v * (1.f - inUnoZero(w.b)), 1.f};
  }
  if (destinazione && gialla) c = kColoreTraguardo;
  std::string_view mesh = kMeshFaccia;
  if (destinazione) {
    mesh = kMeshTraguardo;
  } else if (gialla && calpestata) {
    mesh = kMeshCalpestata;
    c = kColoreCalpestata;
  }
  return {mesh, {inUnoZero(c.r), inUnoZero(c.g), inUnoZero(c.b), 1.f}};
}

void Piastrella::awake() {
  meshPiastrella = getComponent<engine::Renderer>();
  if (gameObject().childCount() > 1) meshColonnaPistrella = gameObject().child(1).getComponent<engine::Renderer>();
  if (!lblPesoPiastrella) lblPesoPiastrella = gameObject().getComponentInChildren<engine::ui::Label>(true);
  // The face is drawn over the slab, in its place, as the slab renderer's overlay: a board of a
  // million tiles would otherwise carry a million objects more. It has no body of its own, so
  // rays and contacts meet the slab alone.
  if (meshPiastrella && !meshFaccia) {
    meshFaccia = &meshPiastrella->addOverlay(kMeshFaccia);
    aggiornaFaccia();
  }
}

void Piastrella::aggiornaFaccia() {
  if (!meshFaccia || !meshPiastrella) return;
  const AspettoFaccia a = aspettoFaccia(meshPiastrella->color, isDestinazione, calpestata, pesoPiastrella, visibilitaPeso_);
  if (meshFaccia->mesh != a.mesh) meshFaccia->mesh = a.mesh;
  meshFaccia->color = a.colore;
}

void Piastrella::start() {
  engine::Scheduler& scheduler = world().scheduler();
  RicercheVicini& ricerche = world().globals<RicercheVicini>();
  const double scadenza = world().time().time + static_cast<double>(kAttesaVicini);
  std::shared_ptr<GruppoRicerca> gruppo = ricerche.aperto.lock();
  if (!gruppo || gruppo->iniziato || ricerche.scadenza != scadenza || scheduler.pendingCalls() != ricerche.chiamateInAttesa) {
    gruppo = std::make_shared<GruppoRicerca>();
    scheduler.invoke(0, std::string(kNomeRicerca), kAttesaVicini, [gruppo] {
      gruppo->iniziato = true;
      constexpr std::size_t kAvanti = 4;
      const std::size_t n = gruppo->piastrelle.size();
      for (std::size_t i = 0; i < n; ++i) {
        if (i + kAvanti < n) __builtin_prefetch(gruppo->indirizzi[i + kAvanti]);
        if (Piastrella* piastrella = gruppo->piastrelle[i].get()) piastrella->trovaVicini();
      }
    });
    ricerche.aperto = gruppo;
    ricerche.scadenza = scadenza;
  }
  gruppo->piastrelle.emplace_back(this);
  gruppo->indirizzi.push_back(this);
  ricerche.chiamateInAttesa = scheduler.pendingCalls();
}

Vec3 Piastrella::centro() const { return gameObject().position(); }

GameManager* Piastrella::gameManager() const {
  engine::GameObject* gm = world().findWithTag("GameManager");
  return gm ? gm->getComponent<GameManager>() : nullptr;
}

void Piastrella::trovaVicini() {
  // The rays start inside the tile's own body, which they pass through.
  const engine::BoxCollider* corpo = getComponent<engine::BoxCollider>();
  for (VICINI d : {VICINI::AVANTI, VICINI::DIETRO, VICINI::DESTRA, VICINI::SINISTRA}) {
    const auto slot = static_cast<std::size_t>(d);
    const auto hit = world().physics().raycast(centro(), kDirections[slot], kRaggioVicini, corpo);
    if (!hit || (forzaDirezione != d && forzaDirezione != VICINI::NESSUNO)) {
      pVicine[slot] = nullptr;
      continue;
    }
    if (hit->object->compareTag("Piastrella")) pVicine[slot] = hit->object->getComponent<Piastrella>();
  }
}

Piastrella* Piastrella::getPiastrelleVicini(VICINI d, bool ignoraSeOccupata) const {
  if (d == VICINI::NESSUNO) return nullptr;
  Piastrella* p = pVicine[static_cast<std::size_t>(d)].get();
  if (!p || p->gameObject().destroyRequested()) return nullptr;
  if (!ignoraSeOccupata && p->occupata) return nullptr;
  return p;
}

Vec3 Piastrella::getPosVicini(VICINI d, bool ignoraSeOccupata) const {
  const Piastrella* p = getPiastrelleVicini(d, ignoraSeOccupata);
  return p ? p->centro() : Vec3(0.f);
}

void Piastrella::showWeight() {
  if (lblPesoPiastrella) lblPesoPiastrella->text = std::to_string(pesoPiastrella);
  aggiornaFaccia();
}

void Piastrella::setPesoPiastrella(std::int32_t nuovoPeso) {
  pesoPiastrella = nuovoPeso;
  showWeight();
}

void Piastrella::setPesoPiastrella(std::string_view code) {
  const WeightCode wc = parseWeightCode(code);
  // The prefixes act in the order they are written: the star moves over a destination, a forced
  // direction gets its arrow.
  for (const WeightCode::Prefix& prefix : wc.prefixes) {
    if (prefix.destination) {
      isDestinazione = true;
      if (GameManager* gm = gameManager(); gm && gm->stella) gm->stella->setPosition(centro() + Vec3(0.f, 2.f, 0.f));
    } else {
      placeArrow(prefix.direction);
    }
  }
  strPeso = wc.innermost;
  if (wc.start) {
    isPartenza = true;
    if (GameManager* gm = gameManager()) gm->creaPlayer(centro() + Vec3(0.f, 5.f, 0.f));
  }
  if (!wc.badNumbers.empty())
    engine::log::warning("piastrella " + std::to_string(idPiastrella) + ": il codice \"" + std::string(code) +
                         "\" ha un numero che non si legge (\"" + wc.badNumbers.front() + "\"); peso 0");
  pesoPiastrella = weightFromCode(wc, pesoPiastrella, [this](std::int32_t from, std::int32_t to) {
    return world().random().range(from, to);
  });
  if (wc.kind == WeightCode::Kind::Hole) gameObject().setActive(false);
  showWeight();
}

void Piastrella::placeArrow(std::string_view token) {
  const auto dir = forcedDirectionToken(token);
  if (dir) forzaDirezione = *dir;
  if (!world().hasTemplate("FrecciaPart")) return;
  struct ArrowLook {
    Vec3 velocity;
    float rotation;
    Vec3 offset;
  };
  ArrowLook look{{0.f, 0.f, 0.f}, 0.f, {0.f, 0.f, 0.f}};
  if (dir) switch (*dir) {
      case VICINI::AVANTI: look = {{0.f, 0.f, 0.6f}, 3.1415927f, {0.f, 0.3f, -0.75f}}; break;
      case VICINI::DIETRO: look = {{0.f, 0.f, -0.6f}, 0.f, {0.f, 0.3f, 0.75f}}; break;
      case VICINI::DESTRA: look = {{0.6f, 0.f, 0.f}, 4.712389f, {-0.75f, 0.3f, 0.f}}; break;
      case VICINI::SINISTRA: look = {{-0.6f, 0.f, 0.f}, 1.5707964f, {0.75f, 0.3f, 0.f}}; break;
      case VICINI::NESSUNO: break;
    }
  // An unknown direction leaves the arrow at the world origin, as the level asked for nothing.
  const Vec3 at = dir ? centro() + look.offset : Vec3(0.f);
  engine::GameObject& arrow = world().instantiate("FrecciaPart", at);
  if (auto* ps = arrow.getComponentInChildren<engine::ParticleSystem>(true); ps && dir) {
    ps->setVelocityOverLifetime(look.velocity);
    ps->setStartRotation(look.rotation);
  }
  // An arrow painted on the tile, when the template has one: across the face, under the weight, a
  // little toward the edge the tile is left by, pointing that way. It belongs to the tile from then on, so it
  // goes where the tile goes.
  for (engine::Renderer* painted : arrow.getComponentsInChildren<engine::Renderer>(true)) {
    if (!dir || &painted->gameObject() == &arrow) continue;
    const Vec3 way = glm::normalize(look.velocity);
    engine::GameObject& face = painted->gameObject();
    face.setPosition(centro() + Vec3(0.f, kAltezzaFaccia, 0.f) + way * kDistanzaFreccia);
    face.setRotation(engine::lookRotation(way, engine::kUp));
    face.setParent(&gameObject());
  }
}

void Piastrella::coloraPiastrella(const engine::Color& color) {
  if (!meshPiastrella) return;
  meshPiastrella->color = color;
  if (meshColonnaPistrella) meshColonnaPistrella->color = color;
  aggiornaFaccia();
}

void Piastrella::setVisibilitaPeso(float quanto) {
  quanto = inUnoZero(quanto);
  if (quanto == visibilitaPeso_) return;
  visibilitaPeso_ = quanto;
  aggiornaFaccia();
}

void Piastrella::invocaColore_dimezzaPeso(float t) {
  invoke("coloraPiastrellaPower", t, [this] { coloraPiastrellaPower(); });
  invoke("coloraPiastrellaPowerRipristina", t + 0.25f, [this] { coloraPiastrellaPowerRipristina(); });
}

void Piastrella::coloraPiastrellaPower() {
  coloraPiastrella(engine::Color::blue());
  if (lblPesoPiastrella) {
    colLBLprec = lblPesoPiastrella->color;
    lblPesoPiastrella->color = engine::Color::green();
  }
  setPesoPiastrella(halvedWeight(pesoPiastrella));
}

void Piastrella::coloraPiastrellaPowerRipristina() {
  coloraPiastrella(engine::Color::white());
  if (lblPesoPiastrella) lblPesoPiastrella->color = colLBLprec;
}

void Piastrella::onContactBegin(engine::GameObject& other) {
  occupata = true;
  if (other.compareTag("Player") && !calpestata) {
    calpestata = true;
    aggiornaFaccia();
  }
}

void Piastrella::onContactEnd(engine::GameObject& other) {
  if (other.compareTag("Elephant")) {
    world().destroy(gameObject(), 3.f);
    return;  // stays occupied: nobody may step on a tile that is falling away
  }
  occupata = false;
}

}  // namespace levels
