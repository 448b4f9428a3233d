/*
 * Drives an Animator the way game code would: parameters and triggers are set, a world step or a
 * direct evaluate() tries the transitions, and then the state, the counters and the change
 * callback are checked. The fixture builds one graph of four states on a fresh world for each test
 * that uses it. Within a test the cases share that animator, so each starts from the state and
 * pending triggers the one before left.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/World.h"

namespace {

using engine::Animator;
using engine::AnimatorCondition;
using engine::World;

constexpr float kFrame = 1.f / 30.f;

TEST(AnimatorParameters, TriggersStaySetUntilTakenAndEverySetIsCounted) {
  World world;
  Animator& a = world.createObject("Hero").addComponent<Animator>();

  EXPECT_FALSE(a.getBool("IsWalking"));  // unknown names read as false and 0
  EXPECT_EQ(a.getInteger("Lives"), 0);
  a.setBool("IsWalking", true);
  a.setInteger("Lives", 3);
  a.setFloat("Speed", 1.5f);
  EXPECT_TRUE(a.getBool("IsWalking"));
  EXPECT_EQ(a.getInteger("Lives"), 3);
  EXPECT_FLOAT_EQ(a.getFloat("Speed"), 1.5f);

  a.setTrigger("Die");
  a.setTrigger("Die");  // set twice before anyone takes it: one pending, two counted
  world.step(kFrame);   // no state machine: nothing takes it on its own
  EXPECT_TRUE(a.isTriggerSet("Die"));
  EXPECT_TRUE(a.consumeTrigger("Die"));
  EXPECT_FALSE(a.consumeTrigger("Die"));
  EXPECT_EQ(a.triggerCount("Die"), 2);

  a.setTrigger("rianima");
  a.resetTrigger("rianima");
  EXPECT_FALSE(a.isTriggerSet("rianima"));
  EXPECT_EQ(a.triggerCount("rianima"), 1);
  EXPECT_EQ(a.triggerCount("Never"), 0);

  a.setTrigger("Jump");
  a.setTrigger("Die");
  // "rianima" was reset, so it is not among those taken, and "Die" comes before "Jump" although it
  // was set after it.
  EXPECT_EQ(a.consumeAllTriggers(), (std::vector<std::string>{"Die", "Jump"}));
  EXPECT_TRUE(a.consumeAllTriggers().empty());
  // Two sets at the top and one here: taking the trigger has not lowered its count.
  EXPECT_EQ(a.triggerCount("Die"), 3);
}

// The character controller a front end drives walking, death and revival from.
class AnimatorCharacter : public ::testing::Test {
 protected:
  World world;
  // Must stay declared after world, which its initializer uses.
  Animator& a = world.createObject("Hero").addComponent<Animator>();
  std::vector<std::string> changes;

  AnimatorCharacter() {
    for (const char* s : {"Idle", "Walk", "Death", "Revive"}) a.addState(s);
    a.addTransition("Idle", "Walk", {AnimatorCondition::ifTrue("IsWalking")});
    a.addTransition("Walk", "Idle", {AnimatorCondition::ifFalse("IsWalking")});
    a.addTransition(std::string(Animator::kAnyState), "Death", {AnimatorCondition::trigger("Die")});
    a.addTransition("Death", "Revive", {AnimatorCondition::trigger("rianima"), AnimatorCondition::ifFalse("Dead")});
    // No conditions: 0.5 s of state time alone lets Revive go back to Idle.
    a.addTransition("Revive", "Idle", {}, 0.5f);
    a.onStateChanged = [this](const std::string& from, const std::string& to) { changes.push_back(from + ">" + to); };
  }
};

TEST_F(AnimatorCharacter, FlagsAndTriggersDriveTheStates) {
  struct Step {
    const char* what;
    void (*act)(Animator&);
    const char* state;
  };
  const Step steps[] = {
      {"starts in the first state", [](Animator&) {}, "Idle"},
      {"walks", [](Animator& x) { x.setBool("IsWalking", true); }, "Walk"},
      {"keeps walking", [](Animator&) {}, "Walk"},
      {"dies while walking: any state goes first", [](Animator& x) {
         // Walk to Idle also holds in this frame and was added earlier, yet the transition from
         // any state wins.
         x.setTrigger("Die");
         x.setBool("IsWalking", false);
       }, "Death"},
      {"revival refused while the dead flag is set", [](Animator& x) {
         x.setBool("Dead", true);
         // The Dead flag blocks the transition and the trigger stays pending: the next step only
         // clears the flag and still reaches Revive.
         x.setTrigger("rianima");
       }, "Death"},
      {"revived once the flag clears", [](Animator& x) { x.setBool("Dead", false); }, "Revive"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act(a);
    world.step(kFrame);
    EXPECT_EQ(a.currentState(), s.state);
  }
  EXPECT_FALSE(a.isTriggerSet("Die"));      // taken by the transition it caused
  EXPECT_FALSE(a.isTriggerSet("rianima"));
  EXPECT_EQ(a.triggerCount("Die"), 1);
  EXPECT_EQ(changes, (std::vector<std::string>{"Idle>Walk", "Walk>Death", "Death>Revive"}));
  EXPECT_EQ(a.previousState(), "Death");
}

TEST_F(AnimatorCharacter, ExitTimeIsStateTimeScaledBySpeedAndGameTime) {
  struct Case {
    float speed;
    float timeScale;
    int framesInRevive;  // -1: never leaves within the test
  };
  // Revive lasts 0.5 s, which is 15 frames of 1/30 s. At speed 2 it takes 7.5 frames, so it is
  // left on the 8th; half the time scale doubles it to 30; at 0 the state time stands still and
  // the loop runs out.
  const Case cases[] = {{1.f, 1.f, 15}, {2.f, 1.f, 8}, {1.f, 0.5f, 30}, {1.f, 0.f, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("speed " + std::to_string(c.speed) + ", time scale " + std::to_string(c.timeScale));
    a.play("Revive");
    a.speed = c.speed;
    world.setTimeScale(c.timeScale);
    int frames = -1;
    for (int i = 1; i <= 90; ++i) {
      world.step(kFrame);
      if (a.isInState("Idle")) {
        frames = i;
        break;
      }
    }
    EXPECT_EQ(frames, c.framesInRevive);
  }
}

TEST_F(AnimatorCharacter, AnyStateNeverReentersTheCurrentStateAndLeavesItsTriggerSet) {
  a.play("Death");
  a.setTrigger("Die");
  world.step(kFrame);
  // The second frame matters: entering Death again on each one would hold its time below the 1.5
  // frames checked here.
  world.step(kFrame);
  EXPECT_TRUE(a.isInState("Death"));
  EXPECT_EQ(a.stateChanges(), 1u);          // only the play(): not entered again
  EXPECT_GT(a.stateTime(), 1.5f * kFrame);  // and its time did not restart
  EXPECT_TRUE(a.isTriggerSet("Die"));  // still there for whoever reads it
  EXPECT_FALSE(a.play("Flying"));
  EXPECT_TRUE(a.isInState("Death"));
}

TEST(AnimatorStates, DefaultStateAndNumberConditions) {
  World world;
  Animator& a = world.createObject("Door").addComponent<Animator>();
  EXPECT_FALSE(a.evaluate());  // no states: nothing to do
  EXPECT_EQ(a.currentState(), "");
  a.addState("Closed");
  a.addState("Open");
  a.setDefaultState("Open");
  EXPECT_EQ(a.currentState(), "Open");
  // Both conditions must hold. Integers compare with the float limits: a Crowd of 0 is below 1 and
  // lets the door close, 2 is above 0 and opens it again.
  a.addTransition("Open", "Closed", {AnimatorCondition::less("Crowd", 1.f), AnimatorCondition::equals("Power", 1.f)});
  a.addTransition("Closed", "Open", {AnimatorCondition::greater("Crowd", 0.f)});

  a.setInteger("Crowd", 0);
  EXPECT_FALSE(a.evaluate());  // "Power" is not 1 yet
  a.setFloat("Power", 1.f);
  EXPECT_TRUE(a.evaluate());
  EXPECT_EQ(a.currentState(), "Closed");
  a.setInteger("Crowd", 2);
  EXPECT_TRUE(a.evaluate());
  EXPECT_EQ(a.currentState(), "Open");
  // Only the two transitions count; setDefaultState moved the machine to Open without adding one.
  EXPECT_EQ(a.stateChanges(), 2u);
}

}  // namespace
