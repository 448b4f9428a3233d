#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"

namespace engine {

// One test of a transition on a parameter of the animator.
struct AnimatorCondition {
  enum class Mode { IfTrue, IfFalse, Trigger, Greater, Less, Equals };
  Mode mode = Mode::IfTrue;
  std::string parameter;
  float threshold = 0.f;  // for Greater, Less and Equals (integer and float parameters)

  static AnimatorCondition ifTrue(std::string name) { return {Mode::IfTrue, std::move(name), 0.f}; }
  static AnimatorCondition ifFalse(std::string name) { return {Mode::IfFalse, std::move(name), 0.f}; }
  static AnimatorCondition trigger(std::string name) { return {Mode::Trigger, std::move(name), 0.f}; }
  static AnimatorCondition greater(std::string name, float v) { return {Mode::Greater, std::move(name), v}; }
  static AnimatorCondition less(std::string name, float v) { return {Mode::Less, std::move(name), v}; }
  static AnimatorCondition equals(std::string name, float v) { return {Mode::Equals, std::move(name), v}; }
};

// A move from one state to another when all its conditions hold (and, with an exit time, once the
// state has run that long). `from` may be Animator::kAnyState.
struct AnimatorTransition {
  std::string from;
  std::string to;
  std::vector<AnimatorCondition> conditions;
  std::optional<float> exitTime;  // seconds of state time
};

// The animation controller of a character or prop: parameters that game code sets (flags,
// triggers, numbers) and an optional small state machine over them. A front end reads the current
// state (or the parameters directly) and plays the matching animation, at `speed`.
//
// Triggers are flags that stay set until something takes them: a transition whose conditions name
// the trigger takes it when the transition is made; without a state machine, the front end takes
// them with consumeTrigger(). Every setTrigger() is counted, taken or not, for tests.
//
// Each frame (update) the state time advances by the scaled frame time times `speed`, then at most
// one transition is made: transitions from any state first, then those of the current state, each
// in the order added. A transition from any state never leads back into the current state.
class Animator : public Component {
 public:
  static constexpr std::string_view kAnyState = "*";

  float speed = 1.f;

  // --- parameters (unknown names read as false, 0 and not set) --------------------------------
  void setBool(std::string_view name, bool value);
  bool getBool(std::string_view name) const;
  void setInteger(std::string_view name, int value);
  int getInteger(std::string_view name) const;
  void setFloat(std::string_view name, float value);
  float getFloat(std::string_view name) const;

  void setTrigger(std::string_view name);
  void resetTrigger(std::string_view name);
  bool isTriggerSet(std::string_view name) const;
  // Takes a set trigger: true when it was set, and it is cleared.
  bool consumeTrigger(std::string_view name);
  // The names of the triggers that are set, in name order, all cleared.
  std::vector<std::string> consumeAllTriggers();
  // How many times setTrigger was called for that name.
  int triggerCount(std::string_view name) const;

  // --- state machine --------------------------------------------------------------------------
  // The first state added is where the machine starts (unless setDefaultState names another).
  void addState(std::string name);
  void setDefaultState(std::string_view name);
  bool hasState(std::string_view name) const;
  void addTransition(AnimatorTransition transition);
  void addTransition(std::string from, std::string to, std::vector<AnimatorCondition> conditions,
                     std::optional<float> exitTime = std::nullopt);

  // Empty when there are no states.
  const std::string& currentState() const { return current_; }
  const std::string& previousState() const { return previous_; }
  bool isInState(std::string_view name) const { return current_ == name; }
  float stateTime() const { return stateTime_; }
  // Goes to a state at once, with no transition; false for an unknown state.
  bool play(std::string_view state);
  // Makes at most one transition now; true when the state changed.
  bool evaluate();
  std::size_t stateChanges() const { return stateChanges_; }

  // Called with (from, to) on every change of state.
  std::function<void(const std::string&, const std::string&)> onStateChanged;

 protected:
  void update() override;

 private:
  bool holds(const AnimatorTransition& t) const;
  void enter(const std::string& state);

  std::map<std::string, bool, std::less<>> bools_;
  std::map<std::string, int, std::less<>> ints_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, bool, std::less<>> triggers_;
  std::map<std::string, int, std::less<>> triggerCounts_;

  std::vector<std::string> states_;
  std::vector<AnimatorTransition> transitions_;
  std::string current_;
  std::string previous_;
  float stateTime_ = 0.f;
  std::size_t stateChanges_ = 0;
};

}  // namespace engine
