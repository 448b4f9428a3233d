/*
 * Stores named parameters in maps and runs a small state machine over them. update advances the
 * state's clock and calls evaluate, which takes the first transition that holds, clears its
 * triggers and goes through enter; play reaches enter directly. Choosing the starting state in
 * addState or setDefaultState bypasses enter, so it neither counts as a change nor calls
 * onStateChanged. A trigger has two records, a flag that can be taken and a count that only grows.
 */
#include "engine/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/World.h"

namespace engine {
namespace {

// The maps compare with std::less<>, so a string_view is looked up without building a string.
template <class Map, class V>
V lookup(const Map& map, std::string_view name, V fallback) {
  auto it = map.find(name);
  return it == map.end() ? fallback : it->second;
}

template <class Map, class V>
void store(Map& map, std::string_view name, V value) {
  auto it = map.find(name);
  if (it == map.end()) map.emplace(std::string(name), value);
  else it->second = value;
}

}  // namespace

// --- parameters ---------------------------------------------------------------------------------

void Animator::setBool(std::string_view name, bool value) { store(bools_, name, value); }
bool Animator::getBool(std::string_view name) const { return lookup(bools_, name, false); }
void Animator::setInteger(std::string_view name, int value) { store(ints_, name, value); }
int Animator::getInteger(std::string_view name) const { return lookup(ints_, name, 0); }
void Animator::setFloat(std::string_view name, float value) { store(floats_, name, value); }
float Animator::getFloat(std::string_view name) const { return lookup(floats_, name, 0.f); }

void Animator::setTrigger(std::string_view name) {
  store(triggers_, name, true);
  auto it = triggerCounts_.find(name);
  if (it == triggerCounts_.end()) triggerCounts_.emplace(std::string(name), 1);
  else ++it->second;
}

// Clears the flag only; the count kept for triggerCount stays, and an unknown name adds no entry.
void Animator::resetTrigger(std::string_view name) {
  if (auto it = triggers_.find(name); it != triggers_.end()) it->second = false;
}

bool Animator::isTriggerSet(std::string_view name) const { return lookup(triggers_, name, false); }

bool Animator::consumeTrigger(std::string_view name) {
  auto it = triggers_.find(name);
  if (it == triggers_.end() || !it->second) return false;
  it->second = false;
  return true;
}

std::vector<std::string> Animator::consumeAllTriggers() {
  std::vector<std::string> out;
  for (auto& [name, set] : triggers_)
    if (set) {
      out.push_back(name);
      set = false;
    }
  return out;
}

int Animator::triggerCount(std::string_view name) const { return lookup(triggerCounts_, name, 0); }

// --- states -------------------------------------------------------------------------------------

void Animator::addState(std::string name) {
  // A duplicate name is ignored, so each state appears once and keeps its place.
  if (hasState(name)) return;
  states_.push_back(std::move(name));
  if (current_.empty()) current_ = states_.front();
}

void Animator::setDefaultState(std::string_view name) {
  auto it = std::find(states_.begin(), states_.end(), name);
  if (it == states_.end()) {
    log::warning("Animator: no state named \"" + std::string(name) + "\"");
    return;
  }
  // Moves one state to the front and keeps the order of the rest: choosing C in A, B, C gives C,
  // A, B.
  std::rotate(states_.begin(), it, it + 1);  // the default state is the first
  // Once the machine has changed state, only the list is reordered and the current state stays.
  if (stateChanges_ == 0) {
    current_ = states_.front();
    stateTime_ = 0.f;
  }
}

bool Animator::hasState(std::string_view name) const {
  return std::find(states_.begin(), states_.end(), name) != states_.end();
}

void Animator::addTransition(AnimatorTransition t) { transitions_.push_back(std::move(t)); }

void Animator::addTransition(std::string from, std::string to, std::vector<AnimatorCondition> conditions,
                             std::optional<float> exitTime) {
  addTransition(AnimatorTransition{std::move(from), std::move(to), std::move(conditions), exitTime});
}

bool Animator::play(std::string_view state) {
  const auto it = std::find(states_.begin(), states_.end(), state);
  if (it == states_.end()) {
    log::warning("Animator: no state named \"" + std::string(state) + "\"");
    return false;
  }
  enter(*it);
  return true;
}

// All fields are updated before the callback, which therefore sees the new state at time 0.
// Entering the current state again counts as a change too, so playing a state that is already
// running restarts its clock.
void Animator::enter(const std::string& state) {
  previous_ = current_;
  current_ = state;
  stateTime_ = 0.f;
  ++stateChanges_;
  if (onStateChanged) onStateChanged(previous_, current_);
}

bool Animator::holds(const AnimatorTransition& t) const {
  // The small margin absorbs rounding in the summed frame times: with an exit time of 0.5, a clock
  // at 0.499995 passes. A transition with neither exit time nor conditions holds at once.
  if (t.exitTime && stateTime_ + 1e-5f < *t.exitTime) return false;
  for (const AnimatorCondition& c : t.conditions) {
    switch (c.mode) {
      case AnimatorCondition::Mode::IfTrue:
        if (!getBool(c.parameter)) return false;
        break;
      case AnimatorCondition::Mode::IfFalse:
        if (getBool(c.parameter)) return false;
        break;
      case AnimatorCondition::Mode::Trigger:
        if (!isTriggerSet(c.parameter)) return false;
        break;
      case AnimatorCondition::Mode::Greater:
      case AnimatorCondition::Mode::Less:
      case AnimatorCondition::Mode::Equals: {
        // An integer parameter wins over a float of the same name. A name never set reads as 0, so
        // Equals 0 holds for it.
        const float v = ints_.count(c.parameter) ? static_cast<float>(getInteger(c.parameter)) : getFloat(c.parameter);
        if (c.mode == AnimatorCondition::Mode::Greater && !(v > c.threshold)) return false;
        if (c.mode == AnimatorCondition::Mode::Less && !(v < c.threshold)) return false;
        if (c.mode == AnimatorCondition::Mode::Equals && !(std::fabs(v - c.threshold) <= 1e-6f)) return false;
        break;
      }
    }
  }
  return true;
}

bool Animator::evaluate() {
  if (current_.empty()) return false;
  auto attempt = [this](bool fromAny) -> bool {
    for (const AnimatorTransition& t : transitions_) {
      const bool isAny = t.from == kAnyState;
      if (isAny != fromAny) continue;
      if (!isAny && t.from != current_) continue;
      if (isAny && t.to == current_) continue;
      // A transition to a state that was never added is passed over, and the search goes on.
      if (!hasState(t.to) || !holds(t)) continue;
      // Copy what is needed: the state-change callback may add transitions.
      const std::string to = t.to;
      // Triggers are cleared only once the whole transition holds, so one that fails on another
      // condition leaves them set for later. This has to precede enter, whose callback could grow
      // transitions_ and invalidate t.
      for (const AnimatorCondition& c : t.conditions)
        if (c.mode == AnimatorCondition::Mode::Trigger) resetTrigger(c.parameter);
      enter(to);
      return true;
    }
    return false;
  };
  return attempt(true) || attempt(false);
}

void Animator::update() {
  // The clock moves before the test, so an exit time reached in this frame acts in this frame. At
  // speed 0 the clock stands still, but conditions are still tested.
  stateTime_ += world().deltaTime() * speed;
  evaluate();
}

}  // namespace engine
