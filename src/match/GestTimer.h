#pragma once

#include "engine/Component.h"

namespace engine::ui {
class Label;
class Image;
}  // namespace engine::ui

namespace actors {
class Player;
}

namespace match {

// The move timer: while the player stands still a countdown runs; each time it runs out the
// player loses 1 energy and it starts again from the full time. A move pauses it, the end of the
// move restarts it, the time-lock power-up switches it off for the rest of the match.
class GestTimer : public engine::Component {
 public:
  float timeToMove = 5.f;  // the scene's value, replaced by the level's when it has one
  float timeRestante = 0.f;
  bool isStarted = false;
  bool tempoInfinito = false;
  bool ricaricaAnim = false;
  actors::Player* player = nullptr;
  engine::ui::Label* lblTimeRestante = nullptr;
  engine::ui::Image* imgTimeRestante = nullptr;

  void startCountDown();
  void resetTimer();
  void stopCoundDown();
  void stopCompletoCountDown();

 protected:
  void start() override;
  void update() override;

 private:
  void setFill(float amount);
  float fill() const;
};

}  // namespace match
