/*
 * Turns the board and side panel of the level editor into a level record and back again.
 * recordComposto() gathers tile codes, enemies and panel values; stampa() adds the checks that
 * printing, saving and trial play share, and statistiche() measures the same record for the live
 * figures. Opening a level or trying one changes scene, so the board travels in
 * StatoEditor::daMostrare, which start() takes and shows through mostraRecord(). The tile count
 * travels separately in StaticValue::nPiastrelle and must be set before the editor scene is
 * loaded.
 */
#include "editor/EditorManager.h"

#include <cmath>

#include "actors/Player.h"
#include "editor/EditorPiastrella.h"
#include "editor/Numeri.h"
#include "editor/StatoEditor.h"
#include "editor/TestoLivelli.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/ui/Widgets.h"
#include "levels/BoardCheck.h"
#include "levels/BoardModel.h"
#include "levels/GameManager.h"
#include "levels/JSLevelFileReader.h"
#include "levels/Piastrella.h"
#include "progress/StaticValue.h"

namespace editor {

using levels::JSLevel;

namespace {

// Gives null both when the object is missing and when it lacks the component, so the panel fields
// found this way are tested before use.
template <class T>
T* perNome(engine::World& w, std::string_view name) {
  engine::GameObject* o = w.find(name);
  return o ? o->getComponent<T>() : nullptr;
}

// A toggle missing from the scene counts as off.
bool acceso(const engine::ui::Toggle* t) { return t && t->isOn(); }

// The guard matters because pop_back() on an empty string is undefined, and a board without
// enemies or power-ups gives empty texts.
void togliUltimo(std::string& s) {
  if (!s.empty()) s.pop_back();
}

// One power-up token in a "-" list.
bool offre(std::string_view powerUP, std::string_view token) {
  // Tokens are compared whole, so "PK-PT" offers "PK" and "PT" but not "P".
  for (std::string_view t : levels::splitText(powerUP, '-'))
    if (t == token) return true;
  return false;
}

// The levels of a text as the reader counts them; a text with nothing in it (a file the editor
// starts) holds none, not one empty level, so the first level proposed is 1.
int numeroLivelli(std::string_view testo) {
  return testo.empty() ? 0 : levels::JSLevelFileReader().getNumLivelli(testo);
}

}  // namespace

void EditorManager::start() {
  engine::World& w = world();
  gm = getComponent<levels::GameManager>();
  // The board setup has made the character by now; it must not walk in the editor.
  invoke("disabilitaPlayer", 2.f, [this] { disabilitaPlayer(); });
  lblLivello = perNome<engine::ui::InputField>(w, "lblLivello");
  lblSetBonusDiff = perNome<engine::ui::InputField>(w, "lblSetBonusDiff");
  lblOutputJson = perNome<engine::ui::InputField>(w, "lblOutputJson");
  lblNPiastrelle = perNome<engine::ui::InputField>(w, "lblDimensione");
  lblTimeToMove = perNome<engine::ui::InputField>(w, "lblTimeToMove");
  toggleLuceGenerale = perNome<engine::ui::Toggle>(w, "toggleLuceGenerale");
  togglePowerPeso = perNome<engine::ui::Toggle>(w, "togglePowerPeso");
  togglePowerKill = perNome<engine::ui::Toggle>(w, "togglePowerKill");
  togglePowerLuce = perNome<engine::ui::Toggle>(w, "togglePowerLuce");
  togglePowerTimer = perNome<engine::ui::Toggle>(w, "togglePowerTimer");
  // The handler is attached before the field is filled below, so that setting the text also
  // updates livello and the level label.
  if (lblLivello) lblLivello->addChangedHandler([this](const std::string&) { OnChangeLevelLabel(); });

  auto& stato = w.globals<StatoEditor>();
  stato.provaInCorso = false;
  const int n = numeroLivelli(testoLivelli());
  if (lblNumLivelli) lblNumLivelli->text = "/" + std::to_string(n);
  // The number a level appended to the levels text would get.
  if (lblLivello) {
    const std::string proposto = std::to_string(n + 1);
    // When the field already shows the proposed number, the handler is called directly, so that
    // livello is read from it all the same.
    if (lblLivello->text() == proposto) OnChangeLevelLabel();
    else lblLivello->setText(proposto);
  }
  if (lblNPiastrelle && lblNPiastrelle->text().empty())
    lblNPiastrelle->setText(std::to_string(w.globals<progress::StaticValue>().nPiastrelle));

  if (gm && !gm->rifiutato.empty()) esito("NO BOARD: " + gm->rifiutato);
  // A level opened from the file, or the board as it was before a trial match.
  if (stato.daMostrare) {
    // The panel is moved out and the optional then reset, since moving alone would leave it
    // engaged and a later start would show it again.
    StatoEditor::Pannello p = std::move(*stato.daMostrare);
    stato.daMostrare.reset();
    mostraRecord(p.record);
    // The board setup's own colours (the character's landing, the solver's destination) come
    // after this; the tiles then show their codes again.
    invoke("ricolora", 2.1f, [this] { ricolora(); });
    // This replaces the number proposed above, and the change handler brings livello into line
    // with the opened level.
    if (lblLivello) lblLivello->setText(p.livello);
    if (lblSetBonusDiff) lblSetBonusDiff->setText(p.bonus);
    if (lblTimeToMove) lblTimeToMove->setText(p.tempo);
  }
}

// Without a levels text the result is empty, which numeroLivelli() counts as zero levels.
std::string EditorManager::testoLivelli() const {
  auto& stato = world().globals<StatoEditor>();
  return stato.testoLivelli.value_or(std::string());
}

void EditorManager::update() {
  if (world().input().keyPressed(engine::Key::P)) stampaJsonLivello();
  // The live figures follow the board: measured again whenever the record it makes changes.
  if (lblStatistiche) {
    const auto r = recordComposto();
    // A record that cannot be composed has an empty key, the same as the initial ultimaMisura_.
    // The test for an empty label makes the first measurement happen in that case too. Composing
    // the record each frame is the cheap part; the path search runs only on a change.
    const std::string chiave = r ? r->toJson() : std::string();
    if (chiave != ultimaMisura_ || lblStatistiche->text.empty()) {
      ultimaMisura_ = chiave;
      lblStatistiche->text = statistiche();
    }
  }
}

void EditorManager::esito(const std::string& testo) {
  if (lblEsito) lblEsito->text = testo;
  engine::log::info(testo);
}

void EditorManager::disabilitaPlayer() {
  engine::GameObject* p = gm ? gm->player.get() : nullptr;
  if (auto* player = p ? p->getComponent<actors::Player>() : nullptr) player->setEnabled(false);
}

void EditorManager::OnChangeLevelLabel() {
  const std::string t = lblLivello ? lblLivello->text() : std::string();
  if (lblLevelSelect) lblLevelSelect->text = "Livello " + t;
  // An empty field sets the number to 0, which stampa() refuses as missing. Text that does not
  // parse keeps the previous number.
  if (t.empty()) {
    livello = 0;
  } else if (const auto n = levels::parseDecimal(t)) {
    livello = *n;
  }
}

// Appends to both texts and leaves a trailing comma on each, which recordComposto() removes.
void EditorManager::componi(std::string& piastrelle, std::string& nemici) const {
  if (!gm) return;
  for (const auto& ref : gm->listPiastrelle) {
    engine::GameObject* o = ref.get();
    const auto* p = o ? o->getComponent<levels::Piastrella>() : nullptr;
    const auto* ep = o ? o->getComponent<EditorPiastrella>() : nullptr;
    if (ep) piastrelle += ep->strForzaDirezione;
    if (p) piastrelle += p->strPeso;
    // The comma is written even for a tile with no components, because a code's position in the
    // list is its tile's index. Dropping one would shift the codes after it.
    piastrelle += ",";
    if (ep && !ep->strEnemy.empty()) nemici += ep->strEnemy + ",";
  }
}

// There are three outcomes: nothing when no record can be composed, a message with the caller's
// record left empty, or the record's text with the record filled in. Callers tell a message from a
// success by looking at the record, not at the text.
std::optional<std::string> EditorManager::stampa(std::optional<JSLevel>* record) const {
  const auto r = recordComposto();
  if (!r) return std::nullopt;  // the bonus or the time is not a whole number
  // The bonus is judged on its text: "00" passes.
  if (lblSetBonusDiff && lblSetBonusDiff->text() == "0") return std::string("NESSUN BONUS DIFFICOLTA' IMPOSTATO");
  if (livello == 0) return std::string("NUMERO LIVELLO MANCANTE");
  // Plain searches for the letters anywhere in the codes, forced directions included.
  if (r->piastrelle.find('D') == std::string::npos) return std::string("DESTINAZIONE MANCANTE");
  if (r->piastrelle.find('S') == std::string::npos) return std::string("PARTENZA MANCANTE");
  if (record) *record = *r;
  return r->toJson();
}

// A refusal message goes to the output field just as a record does, but only a record is logged.
void EditorManager::stampaJsonLivello() {
  std::optional<JSLevel> record;
  const auto out = stampa(&record);
  if (!out) return;  // the bonus or the time is not a whole number: the output keeps its text
  if (record) engine::log::info(*out);
  if (lblOutputJson) lblOutputJson->setText(*out);
}

std::optional<JSLevel> EditorManager::recordComposto() const {
  std::string piastrelle, nemici, extra, powerUP;
  componi(piastrelle, nemici);
  // The token marks the light being off, so the test is inverted; mostraRecord() inverts it back
  // through isNight().
  if (!acceso(toggleLuceGenerale)) extra += "LOFF-";
  if (acceso(togglePowerKill)) powerUP += "PK-";
  if (acceso(togglePowerLuce)) powerUP += "PL-";
  if (acceso(togglePowerTimer)) powerUP += "PT-";
  // With kill and weight on, the text is "PK-PP-" here and "PK-PP" once its last separator is
  // removed.
  if (acceso(togglePowerPeso)) powerUP += "PP-";
  // Each text loses its last separator.
  togliUltimo(piastrelle);
  togliUltimo(nemici);
  togliUltimo(extra);
  togliUltimo(powerUP);
  // A field missing from the scene is read as empty text.
  const auto bonus = levels::parseDecimal(lblSetBonusDiff ? lblSetBonusDiff->text() : std::string());
  const auto tempo = levels::parseDecimal(lblTimeToMove ? lblTimeToMove->text() : std::string());
  if (!bonus || !tempo) return std::nullopt;
  return JSLevel(livello, world().globals<progress::StaticValue>().nPiastrelle, piastrelle, *bonus,
                 static_cast<float>(*tempo), nemici, extra, powerUP);
}

std::string EditorManager::statistiche() const {
  const auto r = recordComposto();
  if (!r) return "Type whole numbers for the bonus and the time to see the figures";
  // The grid is checked before a board model is built from the record, as the figures have no
  // meaning without a valid grid.
  if (!levels::problemiGriglia(*r).empty()) return "No board";
  // The board with every random tile at its lightest and at its heaviest draw: every match lies
  // between the two, since the cheapest cost only grows with the weights.
  struct Misura {
    std::int32_t costo = 0, energia = 0, t3 = 0, t2 = 0;
  };
  // Carries the reason out of misura(). It must still be empty when the second pass begins, since
  // any text in it stops the measurement.
  std::string problema;
  auto misura = [&](bool pesante) -> std::optional<Misura> {
    // The function passed in stands in for the random draw: the light pass takes the lower bound
    // of the range, the heavy pass the result of heaviestDraw().
    const auto board = levels::BoardModel::fromLevel(*r, [pesante](std::int32_t from, std::int32_t to) {
      return pesante ? levels::heaviestDraw(from, to) : from;
    });
    if (board.starts().empty()) problema = "No start: mark a tile with Start";
    else if (board.starts().size() > 1) problema = std::to_string(board.starts().size()) + " starts: a level has one";
    else if (board.destinations().empty()) problema = "No destination: mark a tile with Goal";
    // Stops before the path search, which needs one start and at least one destination.
    if (!problema.empty()) return std::nullopt;
    const levels::CheapestPath path = levels::findCheapestPath(board.graph());
    if (!path.reachable()) {
      problema = "The destination cannot be reached from the start";
      return std::nullopt;
    }
    // The starting energy derives from the cheapest cost and the bonus multiplier, and the star
    // thresholds below derive from both that energy and the cost.
    const auto e = levels::startingEnergy(path.cost, levels::energyMultiplier(r->bonusDifficolta));
    if (!e) {
      problema = "The starting energy does not fit 32 bits";
      return std::nullopt;
    }
    const levels::StarThresholds t = levels::starThresholds(*e, path.cost);
    return Misura{path.cost, *e, t.t3, t.t2};
  };
  const auto leggero = misura(false);
  // The heavy pass runs only after the light one has succeeded, so problema holds the first reason
  // met.
  const auto pesante = leggero ? misura(true) : std::nullopt;
  if (!leggero || !pesante) return problema;
  // Equal ends collapse into one figure: 12 and 12 give "12", while 12 and 18 give "12 to 18".
  auto campo = [](std::int32_t a, std::int32_t b) {
    return a == b ? std::to_string(a) : std::to_string(a) + " to " + std::to_string(b);
  };
  return "Cheapest cost " + campo(leggero->costo, pesante->costo) + ", starting energy " +
         campo(leggero->energia, pesante->energia) + "; 3 stars from " + campo(leggero->t3, pesante->t3) +
         " left, 2 stars from " + campo(leggero->t2, pesante->t2) + " left";
}

// Rebuilds the board by reloading the editor scene with a new tile count. The current tile codes
// are not put into StatoEditor, so they do not come along.
void EditorManager::rigenera() {
  const std::string t = lblNPiastrelle ? lblNPiastrelle->text() : std::string();
  const std::optional<double> letto = leggiDecimale(t);
  if (!letto) return;  // not a number: nothing
  const double n = *letto;
  const double lato = std::round(std::sqrt(n));
  // Squaring the rounded root tests for a perfect square: 49 gives 7 and passes, while 50 also
  // gives 7 and is refused because 49 is not 50. Fractions fail too, as a whole number squared is
  // whole. Writing the range test as a negation also catches NaN.
  if (!(n >= 0.0) || lato * lato != n) {
    if (lblOutputJson) lblOutputJson->setText("IL NUMERO DI PIASTRELLE " + t + " NON E' UN QUADRATO");
    return;
  }
  // A count past what the board setup builds would not even fit the shared value.
  if (n > static_cast<double>(levels::kMaxTiles)) {
    if (lblOutputJson)
      lblOutputJson->setText("IL NUMERO DI PIASTRELLE " + t + " E' OLTRE " + std::to_string(levels::kMaxTiles));
    return;
  }
  // The cast is reached only with a whole number between 0 and kMaxTiles. The count is stored
  // before the load because the scene is built from it.
  world().globals<progress::StaticValue>().nPiastrelle = static_cast<std::int32_t>(n);
  world().loadScene(kScenaEditor);
}

// Expects a board already built with the record's tile count, since codes are matched to tiles by
// index.
void EditorManager::mostraRecord(const JSLevel& record) {
  if (!gm) return;
  const auto codici = levels::splitText(record.piastrelle, ',');
  for (std::size_t i = 0; i < gm->listPiastrelle.size(); ++i) {
    engine::GameObject* o = gm->listPiastrelle[i].get();
    auto* ep = o ? o->getComponent<EditorPiastrella>() : nullptr;
    if (!ep) continue;
    // Tiles beyond the end of the record's list get an empty code, and codes beyond the last tile
    // are ignored.
    ep->impostaDaRecord(i < codici.size() ? codici[i] : std::string_view());
  }
  for (const levels::EnemyEntry& nemico : levels::readEnemies(record.nemici)) {
    levels::Piastrella* p = gm->piastrellaAt(nemico.tile);
    auto* ep = p ? p->getComponent<EditorPiastrella>() : nullptr;
    // An enemy whose tile is not on the board, or has no editor component, is skipped.
    if (!ep) continue;
    // Kinds other than Zoe and Elephant are shown as BUNNY.
    const auto tipo = nemico.kind == levels::EnemyKind::Zoe        ? EditorPiastrella::NEMICI::ZOE
                      : nemico.kind == levels::EnemyKind::Elephant ? EditorPiastrella::NEMICI::ELLEPHANT
                                                                   : EditorPiastrella::NEMICI::BUNNY;
    ep->mettiNemico(tipo);
  }
  // The character stands on the record's start and the star over its destination, as in a match.
  const levels::BoardModel board = levels::BoardModel::fromLevel(record, [](std::int32_t from, std::int32_t) { return from; });
  // A record without a start leaves the character where it is, and one without a destination
  // leaves the star. The light draw used for this model does not matter, as only positions are
  // read from it.
  if (levels::Piastrella* start = board.starts().empty() ? nullptr : gm->piastrellaAt(board.start()); start && gm->player)
    gm->player->setPosition(start->centro() + engine::Vec3(0.f, 5.f, 0.f));
  if (levels::Piastrella* goal = board.destinations().empty() ? nullptr : gm->piastrellaAt(board.destination());
      goal && gm->stella)
    gm->stella->setPosition(goal->centro() + engine::Vec3(0.f, 2.f, 0.f));
  if (toggleLuceGenerale) toggleLuceGenerale->setIsOn(!record.isNight());
  if (togglePowerKill) togglePowerKill->setIsOn(offre(record.powerUP, "PK"));
  if (togglePowerLuce) togglePowerLuce->setIsOn(offre(record.powerUP, "PL"));
  if (togglePowerTimer) togglePowerTimer->setIsOn(offre(record.powerUP, "PT"));
  if (togglePowerPeso) togglePowerPeso->setIsOn(offre(record.powerUP, "PP"));
}

void EditorManager::ricolora() {
  if (!gm) return;
  for (const auto& ref : gm->listPiastrelle) {
    engine::GameObject* o = ref.get();
    auto* ep = o ? o->getComponent<EditorPiastrella>() : nullptr;
    // Setting the flag to false again is done for its effect on the tile's colours, not to change
    // the value. Tiles whose flag is on are left alone.
    if (ep && !ep->pAttiva()) ep->pAttiva(false);
  }
}

// Stores the record and the panel texts first and loads the scene last, because the new scene's
// start() picks them up.
void EditorManager::ricaricaCon(const JSLevel& record) {
  auto& stato = world().globals<StatoEditor>();
  StatoEditor::Pannello p;
  p.record = record;
  p.livello = std::to_string(record.level);
  p.bonus = numeroPerCampo(record.bonusDifficolta);
  p.tempo = numeroPerCampo(record.timeToMove);
  stato.daMostrare = std::move(p);
  // The new board must have the record's own tile count, or mostraRecord() would not match its
  // codes to the right tiles.
  world().globals<progress::StaticValue>().nPiastrelle = record.dimensione;
  world().loadScene(kScenaEditor);
}

// The record has to pass the print's checks, then the new text has to pass the file's check, and
// only then is anything written. A refusal at any step leaves the levels text in memory unchanged.
void EditorManager::OnClickSalva() {
  std::optional<JSLevel> record;
  const auto out = stampa(&record);
  if (!out) {
    esito("NOT SAVED: the bonus and the time must be whole numbers");
    return;
  }
  if (lblOutputJson) lblOutputJson->setText(*out);
  // Text without a record is the print's refusal message, so it is shown as the reason.
  if (!record) return esito("NOT SAVED: " + *out);
  auto& stato = world().globals<StatoEditor>();
  auto rifiuta = [this](const std::string& perche) {
    esito("NOT SAVED: " + perche);
  };
  if (!stato.controlla || !stato.scrivi) return rifiuta("this editor has no levels file to save into (open it with --levels FILE)");
  std::string perche;
  // Builds a separate new text, so the current one survives if a later step refuses; perche
  // receives the reason when no text can be made.
  const auto nuovo = testoConRecord(testoLivelli(), *record, perche);
  if (!nuovo) return rifiuta(perche);
  // The check is given the whole new text, not just the added record.
  const std::vector<std::string> problemi = stato.controlla(*nuovo);
  if (!problemi.empty()) {
    std::string testo = problemi.front();
    // Only the first problem is spelled out: with three, the message ends in "(and 2 more)".
    if (problemi.size() > 1) testo += " (and " + std::to_string(problemi.size() - 1) + " more)";
    return rifiuta(testo);
  }
  // An empty string from scrivi means success. The copy in memory is updated only after that, so
  // it does not run ahead of the file.
  if (const std::string errore = stato.scrivi(*nuovo); !errore.empty()) return rifiuta(errore);
  stato.testoLivelli = *nuovo;
  const int n = numeroLivelli(*nuovo);
  if (lblNumLivelli) lblNumLivelli->text = "/" + std::to_string(n);
  engine::log::info("livello " + std::to_string(record->level) + " salvato in " + stato.nomeFile);
  esito("SAVED AS LEVEL " + std::to_string(record->level) + " OF " + stato.nomeFile);
}

// Reads from the levels text in memory, which includes earlier saves, and replaces the current
// board without saving it.
void EditorManager::OnClickApri() {
  const std::string t = lblApriLivello ? lblApriLivello->text() : std::string();
  const auto n = levels::parseDecimal(t);
  if (!n || *n < 1) {
    esito("NOT OPENED: give a level number from 1");
    return;
  }
  const levels::LevelReadResult r = levels::JSLevelFileReader().leggi(testoLivelli(), *n);
  if (!r.level) {
    esito("NOT OPENED: level " + t + ": " + r.reason);
    return;
  }
  // A level with grid problems is refused before the reload, since its dimensione is about to
  // become the tile count of the new board.
  if (const auto problemi = levels::problemiGriglia(*r.level); !problemi.empty()) {
    esito("NOT OPENED: level " + t + ": " + problemi.front());
    return;
  }
  ricaricaCon(*r.level);
}

// Plays the board as it stands, with no save needed: it must pass the print's checks and
// problemiCostruzione(), but the levels file's own check is not run.
void EditorManager::OnClickProva() {
  std::optional<JSLevel> record;
  const auto out = stampa(&record);
  auto rifiuta = [this](const std::string& perche) {
    esito("CANNOT PLAY: " + perche);
  };
  if (!out) return rifiuta("the bonus and the time must be whole numbers");
  if (lblOutputJson) lblOutputJson->setText(*out);  // the board is printed as it is played
  if (!record) return rifiuta(*out);
  if (const auto problemi = levels::problemiCostruzione(*record); !problemi.empty()) return rifiuta(problemi.front());
  auto& stato = world().globals<StatoEditor>();
  StatoEditor::Pannello p;
  p.record = *record;
  // The panel keeps the texts as typed instead of formatting the record's numbers, so a bonus
  // entered as "00" is still "00" on return; as "0" it would be refused by the print.
  p.livello = lblLivello ? lblLivello->text() : std::to_string(record->level);
  p.bonus = lblSetBonusDiff ? lblSetBonusDiff->text() : std::string();
  p.tempo = lblTimeToMove ? lblTimeToMove->text() : std::string();
  stato.daMostrare = std::move(p);
  // Marks the trial as running until the editor's start() clears it on the way back.
  stato.provaInCorso = true;
  auto& sv = world().globals<progress::StaticValue>();
  // The play scene is handed the record itself through StaticValue, so an unsaved level can be
  // tried.
  sv.livelloCaricato = *record;
  sv.numLVLattuale = record->level;
  if (!world().hasScene(kScenaGioco)) return rifiuta("there is no play scene");
  world().loadScene(kScenaGioco);
}

}  // namespace editor
