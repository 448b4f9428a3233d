#include "match/Suggerimenti.h"

#include "engine/Log.h"
#include "engine/World.h"
#include "engine/ui/Widgets.h"
#include "progress/StaticValue.h"

namespace match {

void Suggerimenti::start() { invoke("creaSuggerimento", kRitardo, [this] { creaSuggerimento(); }); }

void Suggerimenti::onEnable() {
  // Level 1 is reached through the tutorial, which says all a hint would: no hint over it.
  if (world().globals<progress::StaticValue>().numLVLattuale == 1 && p) p->setActive(false);
}

void Suggerimenti::creaSuggerimento() { mostraSuggerimento(world().random().range(0, kNumeroSuggerimenti)); }

void Suggerimenti::mostraSuggerimento(int n) {
  if (panelSugg.size() <= static_cast<std::size_t>(kPannelliPronti)) {
    // Also the case after the first hint: the templates are forgotten once one is made.
    if (!p) engine::log::warning("suggerimenti: mancano i pannelli");
    return;
  }
  if (n < 0 || n >= kNumeroSuggerimenti) {
    engine::log::warning("suggerimento " + std::to_string(n) + " inesistente");
    return;
  }
  randSugg = n;
  const bool scritto = n >= kPannelliPronti;
  const std::string& modello = panelSugg[static_cast<std::size_t>(scritto ? kPannelliPronti : n)];
  if (!world().hasTemplate(modello)) {
    engine::log::warning("suggerimenti: nessun modello \"" + modello + "\"");
    return;
  }
  engine::GameObject& copia = world().instantiate(modello);
  if (scritto) {
    engine::ui::Label* label = copia.childCount() > 0 ? copia.child(0).getComponent<engine::ui::Label>() : nullptr;
    if (label)
      label->text = std::string(kConsigli[static_cast<std::size_t>(n - kPannelliPronti)]);
    else
      engine::log::warning("suggerimenti: il pannello dei consigli non ha un'etichetta");
  }
  copia.setParent(&gameObject(), false);
  p = &copia;
  panelSugg.clear();
}

}  // namespace match
