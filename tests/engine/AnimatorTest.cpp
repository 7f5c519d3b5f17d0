// The animator's parameters, states, transitions and state information.
#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"

using namespace pg;

namespace {

// Two layers sharing one parameter set: Base moves between the door states, Arm holds a separate
// pair driven by Position and Speed. The tests lean on the lengths (Opening lasts 2 s with 3
// clips) and on Opened being the state that loops.
std::shared_ptr<AnimatorController> Door() {
    auto c = std::make_shared<AnimatorController>();
    using T = AnimatorParameterType;
    c->parameters = {{"Open", T::Bool, 0}, {"Speed", T::Float, 2.5f}, {"Position", T::Int, 0}};
    AnimatorLayerDef base{"Base", {{"Closed", 1.0f, 1}, {"Opening", 2.0f, 3}, {"Opened", 1.0f, 1, 1.0f, true}}, {}};
    base.transitions.push_back({"Closed", "Opening", {{"Open", AnimatorConditionMode::If, 0}}});
    // No conditions, just an exit time of 1: it fires once Opening has played to its end.
    base.transitions.push_back({"Opening", "Opened", {}, true, 1.0f});
    // An empty source name means any state. Both conditions must hold, so a Position of 1 or more
    // keeps it shut; tests that want to stay in a state set 5 for that reason.
    base.transitions.push_back({"", "Closed", {{"Open", AnimatorConditionMode::IfNot, 0},
                                                {"Position", AnimatorConditionMode::Less, 1}}});
    AnimatorLayerDef arm{"Arm", {{"Low", 1.0f, 1}, {"High", 1.0f, 2}}, {}};
    arm.transitions.push_back({"Low", "High", {{"Position", AnimatorConditionMode::Equals, 2},
                                               {"Speed", AnimatorConditionMode::Greater, 1}}});
    c->layers = {base, arm};
    return c;
}

}  // namespace

TEST(AnimatorTest, ParametersStartAtTheirDefaultsAndUnknownOnesAreReportedOnce) {
    Animator a(Door());
    EXPECT_FALSE(a.GetBool("Open"));
    EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 2.5f);
    a.SetBool("Open", true);
    a.SetInteger("Position", 3);
    a.SetFloat("Speed", 0);
    EXPECT_TRUE(a.GetBool("Open"));
    EXPECT_EQ(a.GetInteger("Position"), 3);
    EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 0.0f);

    LogCapture log;
    a.SetFloat("Missing", 1);
    a.SetFloat("Missing", 2);
    // The name exists with another type, so the call is reported like an unknown one and the bool
    // keeps its value.
    a.SetInteger("Open", 4);  // a bool, not an int
    EXPECT_EQ(log.Count("no float parameter \"Missing\""), 1u);
    EXPECT_EQ(log.Count("no int parameter \"Open\""), 1u);
    EXPECT_TRUE(a.GetBool("Open"));
    EXPECT_FALSE(a.HasParameter("Missing"));
}

TEST(AnimatorTest, PlayEntersAStateAtANormalisedTimeAndTheInfoTellsItsLengthAndClips) {
    Animator a(Door());
    a.SetInteger("Position", 5);  // keeps the way back to Closed shut
    AnimatorStateInfo info = a.GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Closed"));
    a.Play("Opening", 0, 0.25f);
    info = a.GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(info.name, "Opening");
    EXPECT_FLOAT_EQ(info.length, 2.0f);
    EXPECT_EQ(info.clipCount, 3);
    EXPECT_FLOAT_EQ(info.normalizedTime, 0.25f);
    a.Update(1.0f);  // half of its 2 s
    EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.75f);
    a.Update(0.5f);  // reaches its end: the exit-time transition
    EXPECT_EQ(a.GetCurrentAnimatorStateInfo(0).name, "Opened");

    // A wrong state name and a wrong layer each log once and leave the current state alone; asking
    // about a missing layer gives an info with an empty name.
    LogCapture log;
    a.Play("Nowhere", 0, 0);
    a.Play("Closed", 5, 0);
    EXPECT_EQ(a.GetCurrentAnimatorStateInfo(0).name, "Opened");
    EXPECT_EQ(log.Count("no state"), 2u);
    EXPECT_EQ(a.GetCurrentAnimatorStateInfo(7).name, "");
}

TEST(AnimatorTest, TransitionsFollowTheirConditionsOnEachLayer) {
    Animator a(Door());
    a.Update(0.1f);
    EXPECT_EQ(a.GetCurrentAnimatorStateInfo(0).name, "Closed");
    a.SetBool("Open", true);
    a.Update(0.1f);
    EXPECT_EQ(a.GetCurrentAnimatorStateInfo(0).name, "Opening");
    // An any-state transition needs every condition.
    a.SetBool("Open", false);
    a.SetInteger("Position", 1);
    a.Update(0.1f);
    EXPECT_EQ(a.GetCurrentAnimatorStateInfo(0).name, "Opening");
    a.SetInteger("Position", 0);
    a.Update(0.1f);
    EXPECT_EQ(a.GetCurrentAnimatorStateInfo(0).name, "Closed");
    // The step's 0.1 s is not carried into the state being entered, which starts at 0.
    EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);

    // The second layer runs on its own.
    EXPECT_EQ(a.GetCurrentAnimatorStateInfo(1).name, "Low");
    // Speed still has its default of 2.5, above the 1 asked for, so Position alone opens the way
    // to High.
    a.SetInteger("Position", 2);
    a.Update(0.1f);
    EXPECT_EQ(a.GetCurrentAnimatorStateInfo(1).name, "High");
    EXPECT_EQ(a.GetCurrentAnimatorStateInfo(1).clipCount, 2);
}

TEST(AnimatorTest, ALoopingStateKeepsCountingAndAStoppedClockMovesNothing) {
    Animator a(Door());
    a.SetInteger("Position", 5);
    a.Play("Opened", 0, 0);
    // Opened lasts 1 s, so 2.5 s reads as 2.5: the whole part counts the finished loops.
    a.Update(2.5f);
    EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 2.5f);
    a.Update(0.0f);
    EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 2.5f);
    a.Play("Closed", 0, 0);
    a.Update(5.0f);  // a state that does not loop stops at its end
    EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 1.0f);
}
