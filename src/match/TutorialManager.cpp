/*
 * Steps the player through the tutorial pages and then loads the play scene. The pages are
 * collected from the object's hierarchy, and their order there is the page order that the button
 * numbers rely on. Each press hides one page and either shows its successor or schedules the scene
 * load.
 */
#include "match/TutorialManager.h"

#include <string>

#include "engine/Log.h"
#include "engine/World.h"
#include "engine/ui/UiAnimation.h"

namespace match {

namespace {
constexpr int kPlayScene = 1;
constexpr float kAttesaScenaGioco = 0.5f;  // the last page's hide clip plays out first
}  // namespace

void TutorialManager::start() { prendiPagine(); }

void TutorialManager::prendiPagine() {
  // Cleared first so that collecting again, as start() does after an early button press, does not
  // list the pages twice.
  animPanelTutorial.clear();
  for (engine::ui::UiAnimation* a : gameObject().getComponentsInChildren<engine::ui::UiAnimation>(true))
    animPanelTutorial.emplace_back(a);
}

void TutorialManager::OnClickContinue(int panelAttuale) {
  // A button pressed on the frame the tutorial appeared comes before start(): take the pages now.
  if (animPanelTutorial.empty()) prendiPagine();
  const int pagine = static_cast<int>(animPanelTutorial.size());
  if (panelAttuale < 1 || panelAttuale > pagine) {
    engine::log::warning("pagina del tutorial " + std::to_string(panelAttuale) + " inesistente");
    return;
  }
  if (auto* pagina = animPanelTutorial[static_cast<std::size_t>(panelAttuale - 1)].get()) pagina->play(kClipNascondi);
  // Page numbers start at 1 and indexes at 0, so panelAttuale is already the index of the next
  // page: on page 2 of 3, index 1 hides and index 2 shows.
  if (panelAttuale < pagine) {
    if (auto* prossima = animPanelTutorial[static_cast<std::size_t>(panelAttuale)].get())
      prossima->play(prossima->defaultClip());
    return;
  }
  // Repeated presses on the last page do not schedule a second load.
  if (!isInvoking("caricaScenaGioco")) invoke("caricaScenaGioco", kAttesaScenaGioco, [this] { caricaScenaGioco(); });
}

void TutorialManager::caricaScenaGioco() {
  if (!world().hasScene(kPlayScene)) {
    engine::log::warning("nessuna scena di gioco da caricare");
    return;
  }
  world().loadScene(kPlayScene);
}

}  // namespace match
