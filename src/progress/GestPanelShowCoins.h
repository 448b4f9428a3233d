#pragma once

#include "engine/Component.h"

namespace engine::ui {
class Label;
class UiAnimation;
}  // namespace engine::ui

namespace progress {

// The small coin counter that slides in beside the lose panel and the buy-power-up panel.
class GestPanelShowCoins : public engine::Component {
 public:
  engine::ui::UiAnimation* anim = nullptr;
  engine::ui::Label* lblNCoins = nullptr;  // the label of its second child
  bool panelAperto = false;

  int mostraGettoniDisponibili();
  void chiudiPanel();

 protected:
  void start() override;
};

}  // namespace progress
