#include "match/GestTimer.h"

#include <cmath>
#include <sstream>

#include "actors/Player.h"
#include "engine/Smoothing.h"
#include "engine/World.h"
#include "engine/ui/Widgets.h"
#include "progress/StaticValue.h"

namespace match {

namespace {
// A float in its everyday text form: 5 as "5", 2.5 as "2.5".
std::string floatText(float v) {
  std::ostringstream out;
  out << v;
  return out.str();
}
}  // namespace

void GestTimer::start() {
  const auto& sv = world().globals<progress::StaticValue>();
  const bool hasTimer = sv.livelloCaricato && sv.livelloCaricato->timeToMove != 0.f;
  if (hasTimer) timeToMove = sv.livelloCaricato->timeToMove;
  timeRestante = timeToMove;
  if (lblTimeRestante) lblTimeRestante->text = floatText(timeToMove);
  invoke("startCountDown", 4.5f, [this] { startCountDown(); });
  // A level without a timer: the timer's object goes quiet (its delayed start still fires,
  // but nothing counts without per-frame updates), and its ring and number are not shown.
  if (!hasTimer) {
    gameObject().setActive(false);
    if (imgTimeRestante) imgTimeRestante->gameObject().setActive(false);
    if (lblTimeRestante) lblTimeRestante->gameObject().setActive(false);
  }
}

float GestTimer::fill() const { return imgTimeRestante ? imgTimeRestante->fillAmount() : 0.f; }
void GestTimer::setFill(float amount) {
  if (imgTimeRestante) imgTimeRestante->setFillAmount(amount);
}

void GestTimer::startCountDown() {
  isStarted = true;
  ricaricaAnim = true;
}

void GestTimer::resetTimer() {
  timeRestante = timeToMove;
  setFill(1.f);
  isStarted = true;
  ricaricaAnim = true;
}

void GestTimer::stopCoundDown() { isStarted = false; }

void GestTimer::stopCompletoCountDown() {
  isStarted = false;
  ricaricaAnim = false;
}

void GestTimer::update() {
  if (tempoInfinito) return;
  const float dt = deltaTime();
  if (isStarted) {
    // The timeout is tested before the decrement: the frame that first goes below 0 shows "1".
    if (timeRestante < 0.f) {
      if (player) player->perdiEnergiaTimerFinito(1);
      resetTimer();
    }
    if (lblTimeRestante) lblTimeRestante->color = engine::smooth::lerp(lblTimeRestante->color, engine::Color::black(), 9.f * dt);
    timeRestante -= dt;
    if (lblTimeRestante) lblTimeRestante->text = std::to_string(static_cast<int>(timeRestante) + 1);
    if (timeToMove > 0.f) setFill(fill() - dt / timeToMove);
  } else if (ricaricaAnim) {
    setFill(fill() + 4.f * dt);
    if (lblTimeRestante)
      lblTimeRestante->color = engine::smooth::lerp(lblTimeRestante->color, engine::Color::transparent(), 15.f * dt);
  }
}

}  // namespace match
