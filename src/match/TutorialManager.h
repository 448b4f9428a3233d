#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine::ui {
class UiAnimation;
}

namespace match {

// The tutorial shown once the player starts level 1 from the start scene: a sequence of pages,
// each with a continue button; the last one's button loads the play scene. The level to play was
// loaded by the start scene before it activated the tutorial.
class TutorialManager : public engine::Component {
 public:
  // The clip that takes a page away (each page's default clip shows it).
  static constexpr const char* kClipNascondi = "AnimTutorialHide";

  // The pages: every animation on the tutorial object and under it, inactive pages included, in
  // hierarchy order; taken when the tutorial starts.
  std::vector<engine::Ref<engine::ui::UiAnimation>> animPanelTutorial;

  // The continue button of page `panelAttuale` (counted from 1): hides that page and shows the
  // next one, or loads the play scene 0.5 s after the last.
  void OnClickContinue(int panelAttuale);
  void caricaScenaGioco();

 protected:
  void start() override;

 private:
  void prendiPagine();
};

}  // namespace match
