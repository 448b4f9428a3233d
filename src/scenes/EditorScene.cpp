/*
 * Builds the level editor's scene and gives the rest of the program a few functions to work it
 * from outside. When the scene loads, its builder makes lights, a camera, the manager object and a
 * canvas with two panels; the left panel's buttons call the EditorManager, while the right panel's
 * widgets are created without handlers. The tile template is the play scene's tile with an editor
 * component added. The level text, the file functions and the clipboard function live in the
 * world's globals, not in scene objects. Outside callers press tiles through the same method
 * whichever way they name the tile, and read the board back as plain copies.
 */
#include "scenes/EditorScene.h"

#include <cmath>

#include "editor/EditorManager.h"
#include "editor/EditorPiastrella.h"
#include "editor/StatoEditor.h"
#include "engine/Physics.h"
#include "engine/Rendering.h"
#include "engine/World.h"
#include "engine/ui/Build.h"
#include "engine/ui/Pointer.h"
#include "levels/BoardModel.h"
#include "levels/Dijst.h"
#include "levels/GameManager.h"
#include "levels/Piastrella.h"
#include "progress/StaticValue.h"
#include "scenes/Game.h"
#include "scenes/PlayScene.h"

namespace scenes {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using engine::World;

namespace {

// Where the editor keeps what the program hands it beside the editor's own state.
struct EditorHooks {
  // Empty until setEditorClipboard is called; the Copy button tests it before calling.
  std::function<void(const std::string&)> copy;
};

constexpr Vec3 kTile0{3.5f, 0.f, 3.5f};  // as in the play scene
// Two panels of this width leave 1280 - 580 = 700 of the canvas free, of which the statistics
// label takes 680.
constexpr float kPanelWidth = 290.f;
constexpr float kRow = 46.f;

// Lays widgets out down one side of the screen, a row at a time.
class Column {
 public:
  // side is the horizontal anchor: 0 puts the column at the left edge of the parent, 1 at the
  // right edge. The parent is held by reference and must outlive the column.
  Column(GameObject& parent, float side) : parent_(parent), side_(side) {}

  // A row of `count` equal cells; `cell` is 0-based. The row ends with the last cell.
  Vec2 at(int cell, int count) const {
    // x counts from the anchored edge, so on the right the row starts at 12 - 290 = -278, leaving
    // the same margin of 12 inside the panel.
    const float left = side_ < 0.5f ? 12.f : 12.f - kPanelWidth;
    const float w = cellWidth(count);
    // This is the cell's centre, with y pointing up. On the left with two cells, each 129 wide,
    // the centres lie at 76.5 and 213.5; the first row's centre is at -12 - 23 = -35.
    return {left + w * 0.5f + (w + kGap) * static_cast<float>(cell), -y_ - kRow * 0.5f};
  }
  float cellWidth(int count) const { return (kPanelWidth - 24.f - kGap * static_cast<float>(count - 1)) / static_cast<float>(count); }
  // The 6 units taken off the height keep widgets in successive rows apart: one row gives 40,
  // three rows give 132.
  Vec2 size(int count, float rows = 1.f) const { return {cellWidth(count), kRow * rows - 6.f}; }
  Vec2 anchor() const { return {side_, 1.f}; }
  // Nothing advances by itself: after a widget several rows tall, pass the same number here or the
  // next row will overlap it.
  void next(float rows = 1.f) { y_ += kRow * rows; }

  engine::ui::Label& label(int cell, int count, const std::string& name, const std::string& text, float rows = 1.f) {
    auto& l = engine::ui::makeLabel(parent_, name, anchor(), shifted(at(cell, count), rows), size(count, rows), text);
    l.fontSize = 20.f;
    return l;
  }
  engine::ui::InputField& field(int cell, int count, const std::string& name, const std::string& text, float rows = 1.f) {
    auto& f = engine::ui::makeInputField(parent_, name, anchor(), shifted(at(cell, count), rows), size(count, rows));
    f.setTextWithoutNotify(text);
    return f;
  }
  engine::ui::Button& button(int cell, int count, const std::string& name, const std::string& text) {
    auto& b = engine::ui::makeButton(parent_, name, anchor(), at(cell, count), size(count), text);
    // The caption is a label on a child object of the button, so its font size is set there.
    if (auto* l = b.gameObject().getComponentInChildren<engine::ui::Label>()) l->fontSize = 20.f;
    return b;
  }
  engine::ui::Toggle& toggle(int cell, int count, const std::string& name, const std::string& text, bool on) {
    const Vec2 p = at(cell, count);
    // The 32-wide box sits 2 units inside the cell's left edge. The caption fills the cell from 36
    // units on, so the two do not overlap.
    auto& t = engine::ui::makeToggle(parent_, name, anchor(), {p.x - cellWidth(count) * 0.5f + 18.f, p.y}, {32.f, 32.f}, on);
    auto& l = engine::ui::makeLabel(parent_, name + "Label", anchor(), {p.x + 18.f, p.y}, {cellWidth(count) - 36.f, kRow - 6.f}, text);
    l.fontSize = 20.f;
    l.align = engine::ui::TextAlign::Left;
    // The mark inside the box shows the state.
    auto& mark = engine::ui::makeImage(t.gameObject(), name + "Mark", {0.5f, 0.5f}, {0.f, 0.f}, {18.f, 18.f},
                                       engine::Color{0.1f, 0.75f, 0.25f, 1.f});
    // The mark lies over the middle of the box; as it takes no pointer hits, a press there reaches
    // the toggle.
    mark.raycastTarget = false;
    // The handler below runs on changes, so the starting state has to be shown here.
    mark.gameObject().setActive(on);
    // The handler keeps a Ref instead of a pointer, and does nothing if the mark no longer exists.
    const engine::Ref<GameObject> markObject(&mark.gameObject());
    t.addValueChangedHandler([markObject](bool isOn) {
      if (GameObject* m = markObject.get()) m->setActive(isOn);
    });
    return t;
  }

 private:
  static constexpr float kGap = 8.f;
  // A widget `rows` tall hangs from the top of its first row.
  Vec2 shifted(Vec2 p, float rows) const { return {p.x, p.y - kRow * (rows - 1.f) * 0.5f}; }

  GameObject& parent_;
  float side_;
  // Distance from the top edge down to the current row, starting with a margin of 12; at() negates
  // it.
  float y_ = 12.f;
};

// The tile carries both the play component and the editor one; editorTiles reads the code and
// colour from the first, the direction, enemy and selection from the second.
GameObject& buildEditorTile(World& w) {
  GameObject& tile = buildTile(w);
  tile.addComponent<editor::EditorPiastrella>();
  return tile;
}

// The click handlers hold em by reference, so the manager must live as long as these widgets.
// Fields not stored in em can be reached from elsewhere by their object names, so renaming one can
// break a lookup.
void buildSidePanel(World& w, GameObject& root, editor::EditorManager& em, int tiles) {
  // The height of 4000 is far more than the canvas's 720, so the background still reaches top and
  // bottom when the canvas is taller.
  engine::ui::makeImage(root, "PanelLaterale", {0.f, 0.5f}, {kPanelWidth * 0.5f, 0.f}, {kPanelWidth, 4000.f},
                        engine::Color{0.08f, 0.1f, 0.2f, 0.85f});
  Column c(root, 0.f);
  em.lblLevelSelect = &c.label(0, 2, "lblLevelSelect", "Livello ");
  em.lblNumLivelli = &c.label(1, 2, "lblNumLivelli", "/0");
  c.next();
  c.label(0, 2, "lblCaptionLivello", "Level");
  c.field(1, 2, "lblLivello", "");
  c.next();
  c.label(0, 2, "lblCaptionBonus", "Bonus %");
  c.field(1, 2, "lblSetBonusDiff", "30");
  c.next();
  c.label(0, 2, "lblCaptionTime", "Time to move");
  c.field(1, 2, "lblTimeToMove", "0");
  c.next();
  c.label(0, 3, "lblCaptionTiles", "Tiles");
  c.field(1, 3, "lblDimensione", std::to_string(tiles));
  c.button(2, 3, "btnRigenera", "Rebuild").addClickHandler([&em] { em.rigenera(); });
  c.next();
  c.toggle(0, 1, "toggleLuceGenerale", "Light on", true);
  c.next();
  c.toggle(0, 2, "togglePowerKill", "Kill (PK)", true);
  c.toggle(1, 2, "togglePowerLuce", "Light (PL)", true);
  c.next();
  c.toggle(0, 2, "togglePowerTimer", "Time (PT)", true);
  c.toggle(1, 2, "togglePowerPeso", "Weight (PP)", true);
  c.next();
  c.button(0, 2, "btnStampa", "Print (P)").addClickHandler([&em] { em.stampaJsonLivello(); });
  c.button(1, 2, "btnCopia", "Copy").addClickHandler([&w, &em] {
    auto& hooks = w.globals<EditorHooks>();
    // One message answers both cases: no copy function was handed in, or the manager has no output
    // field.
    if (!hooks.copy || !em.lblOutputJson) return em.esito("NOT COPIED: there is no clipboard here");
    hooks.copy(em.lblOutputJson->text());
    em.esito("COPIED TO THE CLIPBOARD");
  });
  c.next();
  auto& output = c.field(0, 1, "lblOutputJson", "");
  output.placeholder = "the printed level";
  c.next();
  // The output again, wrapped to be read whole.
  auto& whole = c.label(0, 1, "lblOutputTesto", "", 3.f);
  whole.fontSize = 15.f;
  whole.align = engine::ui::TextAlign::TopLeft;
  const engine::Ref<engine::ui::Label> wholeRef(&whole);
  output.addChangedHandler([wholeRef](const std::string& text) {
    engine::ui::Label* l = wholeRef.get();
    if (!l) return;
    // A record has no spaces to break at: the copy shown may break after its commas.
    l->text.clear();
    // The label is rebuilt from scratch on each change: "1,2,3" is shown as "1, 2, 3". The field
    // keeps the exact text, and Copy takes it from there.
    for (char ch : text) {
      l->text += ch;
      if (ch == ',') l->text += ' ';
    }
  });
  c.next(3.f);
  c.button(0, 2, "btnSalva", "Save").addClickHandler([&em] { em.OnClickSalva(); });
  auto& play = c.button(1, 2, "btnProva", "Play");
  play.style = engine::ui::ButtonStyle::Primary;
  play.addClickHandler([&em] { em.OnClickProva(); });
  c.next();
  em.lblApriLivello = &c.field(0, 2, "lblApriLivello", "1");
  c.button(1, 2, "btnApri", "Open level").addClickHandler([&em] { em.OnClickApri(); });
  c.next();
  auto& status = c.label(0, 1, "lblEsito", "", 2.f);
  status.fontSize = 15.f;
  status.align = engine::ui::TextAlign::TopLeft;
  em.lblEsito = &status;
  // The live figures over the board, between the two panels.
  auto& stats = engine::ui::makeLabel(root, "lblStatistiche", {0.5f, 1.f}, {0.f, -34.f}, {1280.f - 2.f * kPanelWidth - 20.f, 60.f}, "");
  stats.fontSize = 20.f;
  em.lblStatistiche = &stats;
}

// Takes no manager and attaches no handlers: the object names are what identifies these widgets to
// other code.
void buildToolPanel(GameObject& root) {
  engine::ui::makeImage(root, "PanelStrumenti", {1.f, 0.5f}, {-kPanelWidth * 0.5f, 0.f}, {kPanelWidth, 4000.f},
                        engine::Color{0.08f, 0.1f, 0.2f, 0.85f});
  Column c(root, 1.f);
  c.field(0, 3, "lblRandFrom", "1");
  c.field(1, 3, "lblRandTo", "10");
  c.button(2, 3, "btnSetRandom", "Random");
  c.next();
  c.field(0, 2, "lblSetValore", "1");
  c.button(1, 2, "btnSetValue", "Value");
  c.next();
  c.button(0, 3, "btnSetNulla", "Hole");
  c.button(1, 3, "btnSetStart", "Start");
  c.button(2, 3, "btnSetDest", "Goal");
  c.next();
  c.field(0, 2, "lblSet", "");
  c.button(1, 2, "btnSet", "Set code");
  c.next();
  c.button(0, 3, "btnBunny", "Bunny");
  c.button(1, 3, "btnZoe", "Zoe");
  c.button(2, 3, "btnEllephant", "Elephant");
  c.next();
  c.button(0, 2, "btnSoloSu", "Only up");
  c.button(1, 2, "btnSoloGiu", "Only down");
  c.next();
  c.button(0, 2, "btnSoloSx", "Only left");
  c.button(1, 2, "btnSoloDx", "Only right");
  c.next();
  c.field(0, 2, "lblSelectDirezione", "");
  c.button(1, 2, "btnSelectPlus", "Select more");
  c.next();
  c.button(0, 2, "btnDeselect", "Deselect all");
  c.button(1, 2, "btnSelezionaTutto", "Select all");
}

// A camera high over the board's middle, tilted a little so that forward (+z) is up the screen.
void placeCamera(GameObject& camera, int tiles) {
  // Raising the count to at least 1 keeps an empty board from giving a zero divisor below or a
  // span of nothing.
  const int side = std::max(1, levels::BoardGrid::of(std::max(tiles, 1)).columns);
  // Rounds up, so a partly filled last row counts: 10 tiles in 4 columns give (10 + 3) / 4 = 3
  // rows.
  const int rows = (std::max(tiles, 1) + side - 1) / side;
  const float span = levels::BoardGrid::kSpacing * static_cast<float>(std::max(side, rows));
  // Midway between the first and last tile: rows run along x and columns along z, so the two
  // counts must not be swapped.
  const Vec3 centre = kTile0 + Vec3(levels::BoardGrid::kSpacing * 0.5f * static_cast<float>(rows - 1), 0.f,
                                    levels::BoardGrid::kSpacing * 0.5f * static_cast<float>(side - 1));
  const float height = 4.f + span * 1.25f;
  // Moving back by 0.35 of the height tilts the view about 19 degrees from straight down. The
  // position must be set before lookAt, which aims from it.
  camera.setPosition(centre + Vec3(0.f, height, -height * 0.35f));
  camera.lookAt(centre);
}

}  // namespace

void registerEditorScene(World& world) {
  world.registerScene(kEditorSceneNumber, kEditorSceneName, [](World& w) {
    auto& stato = w.globals<editor::StatoEditor>();
    // Filled when nothing is there yet, so loading the scene again keeps the level text the editor
    // already holds.
    if (!stato.testoLivelli) stato.testoLivelli = levelsText(w);
    const int tiles = w.globals<progress::StaticValue>().nPiastrelle;

    w.createObject("Environment").addComponent<engine::Environment>();
    w.createObject("EventSystem").addComponent<engine::ui::PointerInput>();
    GameObject& sun = w.createObject("LuceGenerale");
    sun.setRotation(engine::fromEulerDegrees({50.f, -30.f, 0.f}));
    auto& light = sun.addComponent<engine::Light>();
    light.intensity = 1.f;
    GameObject& blue = w.createObject("LuceBue");
    blue.setTag("LuceBue");
    blue.addComponent<engine::Light>().intensity = 0.f;

    GameObject& centre = w.createObject("puntoDaInquadrareCentrale");
    centre.setTag("puntoDaInquadrareCentrale");
    GameObject& camera = w.createObject("MainCamera");
    camera.setTag("MainCamera");
    placeCamera(camera, tiles);

    GameObject& managerObject = w.createObject("GameManager");
    managerObject.setTag("GameManager");
    auto& gm = managerObject.addComponent<levels::GameManager>();
    // Must match the template name registered at the end of this builder, or the manager would ask
    // for a template that does not exist.
    gm.piastrella = "PiastrellaEditor";
    gm.luceGenerale = &light;
    managerObject.addComponent<levels::Dijst>();
    auto& em = managerObject.addComponent<editor::EditorManager>();

    auto& canvas = engine::ui::makeCanvas(w, "EditorCanvas", {1280.f, 720.f});
    buildSidePanel(w, canvas.gameObject(), em, tiles);
    buildToolPanel(canvas.gameObject());

    registerBoardTemplates(w);
    w.registerTemplate("PiastrellaEditor", buildEditorTile);
  });
}

// Climbs from the pressed object through its parents, so a hit on a child such as a label counts
// as a press on its tile. Returns false when no object on the way has the editor component.
bool pressEditorObject(World&, GameObject& object) {
  for (GameObject* o = &object; o != nullptr; o = o->parent())
    if (auto* ep = o->getComponent<editor::EditorPiastrella>()) {
      ep->premutoDalPuntatore();
      return true;
    }
  return false;
}

// Takes the same path as a pointer press. Returns false without a manager object or when the
// manager has no tile at that index.
bool pressEditorTile(World& world, int index) {
  GameObject* o = world.findWithTag("GameManager");
  auto* gm = o ? o->getComponent<levels::GameManager>() : nullptr;
  levels::Piastrella* p = gm ? gm->piastrellaAt(index) : nullptr;
  return p && pressEditorObject(world, p->gameObject());
}

// Replaces all three values together, so a member left empty in file clears the earlier one.
void setEditorLevelsFile(World& world, EditorLevelsFile file) {
  auto& stato = world.globals<editor::StatoEditor>();
  stato.controlla = std::move(file.check);
  stato.scrivi = std::move(file.write);
  stato.nomeFile = std::move(file.name);
}

// Passing an empty function makes the Copy button report that there is no clipboard.
void setEditorClipboard(World& world, std::function<void(const std::string&)> copy) {
  world.globals<EditorHooks>().copy = std::move(copy);
}

// Returns copies, so later changes to the board do not show in them. Without a manager the list is
// empty.
std::vector<EditorTileView> editorTiles(World& world) {
  std::vector<EditorTileView> out;
  GameObject* o = world.findWithTag("GameManager");
  auto* gm = o ? o->getComponent<levels::GameManager>() : nullptr;
  if (!gm) return out;
  for (std::size_t i = 0; i < gm->listPiastrelle.size(); ++i) {
    // A tile that no longer exists still gets an entry with its id and default values, so position
    // i in the result stays tile i.
    GameObject* t = gm->listPiastrelle[i].get();
    const auto* p = t ? t->getComponent<levels::Piastrella>() : nullptr;
    const auto* ep = t ? t->getComponent<editor::EditorPiastrella>() : nullptr;
    EditorTileView v;
    v.id = static_cast<int>(i);
    if (p) {
      v.code = p->strPeso;
      if (p->lblPesoPiastrella) v.label = p->lblPesoPiastrella->text;
      if (p->meshPiastrella) {
        const engine::Color c = p->meshPiastrella->color;
        v.color[0] = c.r;
        v.color[1] = c.g;
        v.color[2] = c.b;
        v.color[3] = c.a;
      }
    }
    if (ep) {
      v.direction = ep->strForzaDirezione;
      v.enemy = ep->strEnemy;
      v.selected = ep->pAttiva();
    }
    out.push_back(std::move(v));
  }
  return out;
}

}  // namespace scenes
