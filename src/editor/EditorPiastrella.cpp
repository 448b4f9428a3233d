/*
 * Turns presses on a shared tool panel into changes of one board tile: its dash-separated code,
 * its arrow and its enemy. awake finds the tile's Piastrella, start looks up the panel's fields
 * and buttons by name, and collegaPulsanti then adds this instance's own handlers to the buttons.
 * One press therefore reaches every connected tile, and isAttiva decides which of them edit
 * themselves. The code lives in the Piastrella's strPeso, while the arrow and enemy codes are kept
 * here in strings of their own. Code edits go through setCodice and then scriviValSuPiastrella,
 * which puts the result on the label.
 */
#include "editor/EditorPiastrella.h"

#include <optional>

#include "editor/Numeri.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/World.h"
#include "engine/ui/Widgets.h"
#include "levels/GameManager.h"
#include "levels/Piastrella.h"

namespace editor {

using engine::Color;
using engine::Vec3;
using levels::VICINI;

namespace {

// A number as the author typed it ("10", "2.5", "-3"); nothing when the whole text is not one.
std::optional<float> leggiNumero(std::string_view text) {
  const std::optional<double> v = leggiDecimale(text);
  if (!v) return std::nullopt;
  return static_cast<float>(*v);
}

std::vector<std::string> parti(std::string_view code) {
  std::vector<std::string> out;
  for (std::string_view t : levels::splitText(code, '-')) out.emplace_back(t);
  return out;
}

// Tokens match exactly, case included, and have to agree with the codes written by mettiFreccia.
// They serve both a record's forced direction and the typed list of neighbours. "S" is a direction
// here, but as the first part of a tile code it means the blue colour in coloraPiastrella.
std::optional<VICINI> direzioneDelToken(std::string_view token) {
  if (token == "S") return VICINI::AVANTI;
  if (token == "G") return VICINI::DIETRO;
  if (token == "DX") return VICINI::DESTRA;
  if (token == "SX") return VICINI::SINISTRA;
  return std::nullopt;
}

engine::ui::InputField* campo(engine::World& w, std::string_view name) {
  engine::GameObject* o = w.find(name);
  return o ? o->getComponent<engine::ui::InputField>() : nullptr;
}

std::string testo(const engine::ui::InputField* f) { return f ? f->text() : std::string(); }

}  // namespace

const std::string& EditorPiastrella::codice() const {
  // Static because the function returns a reference, which must outlive the call when the tile has
  // no Piastrella.
  static const std::string kNessuno;
  return p ? p->strPeso : kNessuno;
}

void EditorPiastrella::setCodice(std::string c) {
  if (p) p->strPeso = std::move(c);
}

void EditorPiastrella::start() {
  engine::World& w = world();
  if (engine::GameObject* o = w.findWithTag("GameManager")) gm = o->getComponent<levels::GameManager>();
  if (gm) {
    // The indexes equal the NEMICI values. The names are copied once, so a later change of
    // arrTipoEnemy does not reach this tile; without a GameManager they stay empty.
    enemyZoe = gm->arrTipoEnemy[1];
    enemyBunny = gm->arrTipoEnemy[0];
    enemyEllephant = gm->arrTipoEnemy[2];
  }
  lblRandFrom = campo(w, "lblRandFrom");
  lblRandTo = campo(w, "lblRandTo");
  lblSetValore = campo(w, "lblSetValore");
  lblSelectDirezione = campo(w, "lblSelectDirezione");
  lblSet = campo(w, "lblSet");
  for (std::size_t i = 0; i < kNomiPulsanti.size(); ++i) {
    engine::GameObject* o = w.find(kNomiPulsanti[i]);
    pulsanti[i] = o ? o->getComponent<engine::ui::Button>() : nullptr;
  }
  // Has to follow the loop above, since it connects only the buttons already found.
  collegaPulsanti();
}

void EditorPiastrella::awake() { p = getComponent<levels::Piastrella>(); }

void EditorPiastrella::collegaPulsanti() {
  // The handlers hold the tile by reference: a tile gone before its buttons is skipped.
  const engine::Ref<EditorPiastrella> self(this);
  // The index is a position in kNomiPulsanti, so reordering that table means renumbering the calls
  // below. A button that was not found is null and gets no handler.
  auto on = [&](std::size_t i, void (*act)(EditorPiastrella&)) {
    if (!pulsanti[i]) return;
    pulsanti[i]->addClickHandler([self, act] {
      if (EditorPiastrella* t = self.get()) act(*t);
    });
  };
  on(0, [](EditorPiastrella& t) { t.OnClickSetRand(); });
  on(1, [](EditorPiastrella& t) { t.OnClickSetValue(); });
  on(2, [](EditorPiastrella& t) { t.OnClickSetNulla(); });
  on(3, [](EditorPiastrella& t) { t.OnClickSetDest(); });
  on(4, [](EditorPiastrella& t) { t.OnClickSetStart(); });
  on(5, [](EditorPiastrella& t) { t.OnClickSet(); });
  on(6, [](EditorPiastrella& t) { t.OnClickBtnEnemy(NEMICI::ZOE); });
  on(7, [](EditorPiastrella& t) { t.OnClickBtnEnemy(NEMICI::BUNNY); });
  on(8, [](EditorPiastrella& t) { t.OnClickBtnEnemy(NEMICI::ELLEPHANT); });
  on(9, [](EditorPiastrella& t) { t.OnClickBtnForzaDirezione(VICINI::AVANTI); });
  on(10, [](EditorPiastrella& t) { t.OnClickBtnForzaDirezione(VICINI::DIETRO); });
  on(11, [](EditorPiastrella& t) { t.OnClickBtnForzaDirezione(VICINI::DESTRA); });
  on(12, [](EditorPiastrella& t) { t.OnClickBtnForzaDirezione(VICINI::SINISTRA); });
  on(13, [](EditorPiastrella& t) { t.OnClickSelectPlus(); });
  // These last two skip the isAttiva test that the editing handlers make, so they act on selected
  // and unselected tiles alike.
  on(14, [](EditorPiastrella& t) { t.pAttiva(false); });
  on(15, [](EditorPiastrella& t) { t.pAttiva(true); });
}

void EditorPiastrella::update() {
  // Key L: every tile shows its code; the selected ones say so in the log.
  if (!world().input().keyPressed(engine::Key::L)) return;
  scriviValSuPiastrella();
  if (isAttiva) engine::log::info("sonoON->" + codice());
}

void EditorPiastrella::premutoDalPuntatore() {
  if (enabled()) pAttiva(!isAttiva);
}

// Selecting copies the label's text, not codice(), into the one shared field, so when several
// tiles are selected the last one's text remains there. Deselecting repaints from the code, which
// is when a code edited during the selection shows its colour.
void EditorPiastrella::pAttiva(bool attiva) {
  isAttiva = attiva;
  if (attiva) {
    if (lblSet && p && p->lblPesoPiastrella) lblSet->setText(p->lblPesoPiastrella->text);
    if (p) p->coloraPiastrella(Color::green());
  } else {
    coloraPiastrella(parti(codice()));
  }
}

// Only the first letter of the first part picks the colour, so "D-V-5" is yellow whatever its
// weight. "R-10-20" reads 10 and 20 and is coloured as weight 15. The empty tests come first
// because c[0][0] needs a character to read.
void EditorPiastrella::coloraPiastrella(const std::vector<std::string>& c) {
  if (!p || c.empty() || c[0].empty()) return;
  // A missing part counts as unreadable, so a bare "V" leaves the colour as it is.
  auto numero = [&](std::size_t i) { return i < c.size() ? leggiNumero(c[i]) : std::nullopt; };
  switch (c[0][0]) {
    case 'R': {
      const auto a = numero(1), b = numero(2);
      if (!a || !b) return;  // a code that cannot be read keeps its colour
      p->coloraPiastrella(levels::Piastrella::coloreDelPeso((*a + *b) * 0.5f));  // the range's mean
      return;
    }
    case 'V': {
      const auto n = numero(1);
      if (!n) return;
      p->coloraPiastrella(levels::Piastrella::coloreDelPeso(*n));
      return;
    }
    case 'N': p->coloraPiastrella(Color::grey()); return;
    case 'D': p->coloraPiastrella(Color::yellow()); return;
    case 'S': p->coloraPiastrella(Color::blue()); return;
    default: return;
  }
}

void EditorPiastrella::scriviValSuPiastrella() {
  if (p && p->lblPesoPiastrella) p->lblPesoPiastrella->text = codice();
}

void EditorPiastrella::OnClickSetRand() {
  if (!isAttiva) return;
  // The fields are joined without being parsed; numbers are read only when the tile is coloured. A
  // missing field contributes empty text.
  setCodice("R-" + testo(lblRandFrom) + "-" + testo(lblRandTo));
  scriviValSuPiastrella();
}

void EditorPiastrella::OnClickSetValue() {
  if (!isAttiva) return;
  setCodice("V-" + testo(lblSetValore));
  scriviValSuPiastrella();
}

void EditorPiastrella::OnClickSetNulla() {
  if (!isAttiva) return;
  setCodice("N-0");
  scriviValSuPiastrella();
}

void EditorPiastrella::OnClickSetDest() {
  if (!isAttiva) return;
  // The mark goes in front and the old code is kept behind it: "V-5" becomes "D-V-5".
  // OnClickSetStart does the same with "S-".
  setCodice("D-" + codice());
  scriviValSuPiastrella();
}

void EditorPiastrella::OnClickSetStart() {
  if (!isAttiva) return;
  setCodice("S-" + codice());
  scriviValSuPiastrella();
}

void EditorPiastrella::OnClickSet() {
  if (!isAttiva) return;
  setCodice(testo(lblSet));
  scriviValSuPiastrella();
}

// Clears the record even when the enemy object is already gone, because strEnemy, not e, is what
// tells the other methods that the tile is occupied.
void EditorPiastrella::togliNemico() {
  strEnemy.clear();
  if (engine::GameObject* nemico = e.get()) {
    // The editor's enemy leaves as if it had never stood there: an elephant walking off a tile
    // makes it fall away, which taking it off the board must not do.
    nemico->setTag("Untagged");
    world().destroy(*nemico);
  }
  e = nullptr;
}

void EditorPiastrella::OnClickBtnEnemy(NEMICI tipoNemico) {
  if (!isAttiva) return;
  // Any enemy button takes off any enemy; a second press places one.
  if (!strEnemy.empty()) {
    togliNemico();
    return;
  }
  mettiNemico(tipoNemico);
}

// Replaces an enemy already recorded, so callers need not remove it first. Any kind other than ZOE
// or ELLEPHANT falls to the bunny set up as the default.
void EditorPiastrella::mettiNemico(NEMICI tipoNemico) {
  if (!strEnemy.empty()) togliNemico();
  const std::string* modello = &enemyBunny;
  std::string codiceNemico = "B-";
  if (tipoNemico == NEMICI::ZOE) {
    modello = &enemyZoe;
    codiceNemico = "Z-";
  } else if (tipoNemico == NEMICI::ELLEPHANT) {
    modello = &enemyEllephant;
    codiceNemico = "E-";
  }
  // Makes the tile count as occupied before the enemy is created; the tile's number is added
  // afterwards, giving "B-12" for a bunny on tile 12.
  strEnemy = codiceNemico;
  // Without the template no object appears, yet the enemy's code is still recorded below.
  if (world().hasTemplate(*modello))
    e = &world().instantiate(*modello, gameObject().position() + Vec3(0.f, 5.f, 0.f));
  strEnemy = codiceNemico + std::to_string(p ? p->idPiastrella : 0);
}

// The old arrow is removed first, so a code without a direction leaves none behind. An unknown
// direction token is not stripped: the whole text then becomes the code. The enemy is not touched.
void EditorPiastrella::impostaDaRecord(std::string_view codiceIntero) {
  if (engine::GameObject* f = partFrecciaInst.get()) world().destroy(*f);
  partFrecciaInst = nullptr;
  strForzaDirezione.clear();
  const auto tokens = levels::splitText(codiceIntero, '-');
  std::string_view resto = codiceIntero;
  if (tokens.size() >= 3 && tokens[0] == "F") {
    if (const auto d = direzioneDelToken(tokens[1])) {
      mettiFreccia(*d);
      // The 2 stands for the two dashes: for "F-DX-V-10" it skips 1 + 2 + 2 = 5 characters and
      // leaves "V-10". Requiring three tokens keeps the cut within the text.
      resto = codiceIntero.substr(tokens[0].size() + tokens[1].size() + 2);
    }
  }
  setCodice(std::string(resto));
  scriviValSuPiastrella();
  // Comes last because deselecting colours the tile from the code just stored.
  pAttiva(false);
}

// Does not remove an earlier arrow, so callers clear partFrecciaInst first or the old object would
// be left with no reference here. Each offset lies 0.75 opposite to the velocity, so the particles
// start on one side and move across the tile. The rotations are quarter turns in radians.
void EditorPiastrella::mettiFreccia(VICINI direzione) {
  struct Aspetto {
    const char* codice;
    Vec3 velocita;
    float rotazione;
    Vec3 posizione;
  };
  Aspetto a{"", {}, 0.f, {}};
  switch (direzione) {
    case VICINI::AVANTI: a = {"F-S-", {0.f, 0.f, 0.6f}, 3.1415927f, {0.f, 0.15f, -0.75f}}; break;
    case VICINI::DIETRO: a = {"F-G-", {0.f, 0.f, -0.6f}, 0.f, {0.f, 0.15f, 0.75f}}; break;
    case VICINI::SINISTRA: a = {"F-SX-", {-0.6f, 0.f, 0.f}, 1.5707964f, {0.75f, 0.15f, 0.f}}; break;
    case VICINI::DESTRA: a = {"F-DX-", {0.6f, 0.f, 0.f}, 4.712389f, {-0.75f, 0.15f, 0.f}}; break;
    case VICINI::NESSUNO: return;
  }
  // With no template the direction is still recorded, just without a visible arrow.
  if (world().hasTemplate(partFreccia)) {
    engine::GameObject& freccia = world().instantiate(partFreccia, gameObject().position());
    if (auto* ps = freccia.getComponentInChildren<engine::ParticleSystem>(true)) {
      ps->setVelocityOverLifetime(a.velocita);
      ps->setStartRotation(a.rotazione);
    }
    freccia.setPosition(gameObject().position() + a.posizione);
    partFrecciaInst = &freccia;
  }
  strForzaDirezione = a.codice;
}

void EditorPiastrella::OnClickBtnForzaDirezione(VICINI direzione) {
  if (!isAttiva) return;
  // A tile with an arrow loses it whichever direction is pressed: a change takes two presses.
  if (!strForzaDirezione.empty() || partFrecciaInst) {
    if (engine::GameObject* f = partFrecciaInst.get()) world().destroy(*f);
    partFrecciaInst = nullptr;
    strForzaDirezione.clear();
  } else {
    mettiFreccia(direzione);
  }
  scriviValSuPiastrella();
}

void EditorPiastrella::OnClickSelectPlus() {
  if (!isAttiva || !lblSelectDirezione || lblSelectDirezione->text().empty()) return;
  selezionaDirezione(parti(lblSelectDirezione->text()));
}

// Every token is looked up from this tile, not from the neighbour before it: "S-DX" selects two
// adjacent tiles, not a diagonal one. Unknown tokens and missing neighbours are skipped.
void EditorPiastrella::selezionaDirezione(std::vector<std::string> direzioni) {
  // Each token names a neighbour of this tile; they are selected a moment later, so that they do
  // not act on the press that chose them.
  for (std::size_t i = 0; i < direzioni.size() && isAttiva; ++i) {
    const auto d = direzioneDelToken(direzioni[i]);
    if (!d || !p) continue;
    levels::Piastrella* vicina = p->getPiastrelleVicini(*d, false);
    auto* editorVicina = vicina ? vicina->getComponent<EditorPiastrella>() : nullptr;
    if (!editorVicina) continue;
    // The neighbour may be destroyed during the quarter second of delay, so the callback checks
    // the reference again.
    const engine::Ref<EditorPiastrella> ref(editorVicina);
    editorVicina->invoke("setPAttiva", 0.25f, [ref] {
      if (EditorPiastrella* t = ref.get()) t->setPAttiva();
    });
  }
}

}  // namespace editor
