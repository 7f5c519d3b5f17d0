// The object model, lifecycle, time, delayed calls, routines and scene loading.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/VirtualAxes.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/services/Services.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/Screen.h"

using namespace pg;

namespace {

// Shared by all Recorders so one list shows the order across objects; SetUp empties it before each
// test.
std::vector<std::string> g_events;

// Records its lifecycle into g_events as "<name>.<callback>".
class Recorder : public Behaviour {
    PG_COMPONENT(Recorder)
public:
    explicit Recorder(std::string n) : name(std::move(n)) {}
    std::string name;
    std::function<void(Recorder&)> onStart, onFrame, onEnable;
    int frames = 0, physicsSteps = 0;
    void OnCreate() override { g_events.push_back(name + ".create"); }
    void OnEnable() override {
        g_events.push_back(name + ".enable");
        if (onEnable) onEnable(*this);
    }
    void OnStart() override {
        g_events.push_back(name + ".start");
        if (onStart) onStart(*this);
    }
    void OnFrame() override {
        ++frames;
        if (onFrame) onFrame(*this);
    }
    void OnPhysicsStep() override { ++physicsSteps; }
    void OnDisable() override { g_events.push_back(name + ".disable"); }
    void OnDestroy() override { g_events.push_back(name + ".destroy"); }
};

// Gives the delayed-call and callback tests methods to count. Operations find them by the strings
// declared below; Times takes an int and so serves as the one a delayed call cannot use.
class Timer : public Behaviour {
    PG_COMPONENT(Timer)
public:
    int fired = 0, ticks = 0;
    std::vector<double> firedAt;
    void Fire() {
        ++fired;
        firedAt.push_back(Time::Now());
    }
    void Tick() { ++ticks; }
    void Times(int n) { fired += n; }
    static void DeclareOperations(Operations<Timer>& ops) {
        ops.Add("Fire", &Timer::Fire);
        ops.Add("Tick", &Timer::Tick);
        ops.Add("Times", &Timer::Times);
    }
};

// Each test gets its own Engine as a member. StartWith runs the create and enable callbacks of a
// scene, while OnStart waits for the first Frame, whose default of 0.02 s is one physics step.
class CoreTest : public ::testing::Test {
protected:
    void SetUp() override { g_events.clear(); }
    // Registers scene `index` built by `build` and starts it.
    void StartWith(std::function<void(Scene&)> build, int index = 0) {
        SceneManager::Register({index, "S" + std::to_string(index), {std::move(build)}});
        engine.Start(index);
    }
    void Frame(double dt = 0.02) { engine.Step(dt); }
    Engine engine;
};

}  // namespace

// Callbacks begin after the whole builder has run: off1 is added to an active object that is
// switched off later in the builder, and still leaves no event. Create and enable come in pairs
// per component, parents before children.
TEST_F(CoreTest, LoadCreatesAndEnablesEveryComponentBeforeAnyStarts) {
    StartWith([](Scene& s) {
        SceneObject* a = s.Create("a");
        a->AddComponent<Recorder>("a1");
        a->AddComponent<Recorder>("a2");
        SceneObject* b = s.Create("b", a);
        b->AddComponent<Recorder>("b1");
        SceneObject* off = s.Create("off");
        off->AddComponent<Recorder>("off1");
        off->SetActive(false);
    });
    EXPECT_EQ(g_events, (std::vector<std::string>{"a1.create", "a1.enable", "a2.create", "a2.enable", "b1.create",
                                                  "b1.enable"}));
    Frame();
    // The first six entries are the load events checked above; what follows came from the first
    // frame.
    EXPECT_EQ(std::vector<std::string>(g_events.begin() + 6, g_events.end()),
              (std::vector<std::string>{"a1.start", "a2.start", "b1.start"}));
}

// SetActive(true) must deliver create and enable before it returns, which the marker pushed right
// after it shows. The start is left to the running start pass, and the object still gets its
// OnFrame in that same step.
TEST_F(CoreTest, ActivationInsideACallbackEnablesAtOnceAndStartsBeforeFirstUpdate) {
    SceneObject* late = nullptr;
    Recorder* lateRec = nullptr;
    StartWith([&](Scene& s) {
        late = s.Create("late");
        lateRec = late->AddComponent<Recorder>("late");
        late->SetActive(false);
        auto* trigger = s.Create("trigger")->AddComponent<Recorder>("trigger");
        trigger->onStart = [&](Recorder&) {
            late->SetActive(true);
            g_events.push_back("after-activate");
        };
    });
    Frame();
    // Created and enabled inside SetActive, started later in the same start pass.
    auto pos = [&](const std::string& e) { return std::find(g_events.begin(), g_events.end(), e) - g_events.begin(); };
    EXPECT_LT(pos("late.enable"), pos("after-activate"));
    EXPECT_LT(pos("after-activate"), pos("late.start"));
    EXPECT_EQ(lateRec->frames, 1);
}

// A 0.04 s frame holds two physics steps of 0.02 s but one OnFrame, so the counters can tell the
// two callbacks apart. Enabling again brings a second enable event.
TEST_F(CoreTest, DisabledComponentGetsNoFrameOrPhysicsCallbacks) {
    Recorder* r = nullptr;
    StartWith([&](Scene& s) { r = s.Create("o")->AddComponent<Recorder>("r"); });
    Frame(0.04);
    EXPECT_EQ(r->frames, 1);
    EXPECT_EQ(r->physicsSteps, 2);
    r->SetEnabled(false);
    Frame(0.04);
    EXPECT_EQ(r->frames, 1);
    EXPECT_EQ(r->physicsSteps, 2);
    r->SetEnabled(true);
    Frame(0.04);
    EXPECT_EQ(r->frames, 2);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "r.enable"), 2);
}

// The object outlives the Destroy call; refs empty and callbacks run within the next frame, for
// the child as well as the parent.
TEST_F(CoreTest, DestroyIsDeferredDisablesFirstAndEmptiesRefs) {
    SceneObject* parent = nullptr;
    StartWith([&](Scene& s) {
        parent = s.Create("parent");
        parent->AddComponent<Recorder>("p");
        s.Create("child", parent)->AddComponent<Recorder>("c");
    });
    Ref<SceneObject> refParent(parent);
    Ref<SceneObject> refChild(&parent->transform.GetChild(0)->Owner());
    SceneObject::Destroy(parent);
    EXPECT_TRUE(refParent);  // still there until the end of the frame
    // Cleared after Destroy so the order checked below comes from the frame. An event that is
    // missing gets the end position, so a disable that had already happened would fail the
    // comparison.
    g_events.clear();
    Frame();
    EXPECT_FALSE(refParent);
    EXPECT_FALSE(refChild);
    auto pos = [&](const std::string& e) { return std::find(g_events.begin(), g_events.end(), e) - g_events.begin(); };
    EXPECT_LT(pos("p.disable"), pos("p.destroy"));
    EXPECT_LT(pos("c.disable"), pos("c.destroy"));
    EXPECT_EQ(engine.ActiveScene()->Roots().size(), 0u);
}

// Time left over carries on: the capped 1/3 s holds 16 steps of 0.02 s and leaves about 0.013 s.
// At half scale 0.04 s adds 0.02 s, enough for one more step, giving 17.
TEST_F(CoreTest, FrameTimeIsScaledCappedAndDrivesFixedSteps) {
    Recorder* r = nullptr;
    StartWith([&](Scene& s) { r = s.Create("o")->AddComponent<Recorder>("r"); });
    Frame(1.0);  // capped at 1/3 s
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 1.0f / 3.0f);
    EXPECT_NEAR(Time::RealtimeSinceStartup(), 1.0, 1e-9);
    EXPECT_EQ(r->physicsSteps, 16);  // 0.333 s / 0.02 s
    Time::SetTimeScale(0.5f);
    Frame(0.04);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.02f);
    EXPECT_EQ(r->physicsSteps, 17);
    Time::SetTimeScale(0.0f);
    double gameTime = Time::Now();
    for (int i = 0; i < 10; ++i) Frame(0.1);
    EXPECT_EQ(r->physicsSteps, 17);
    EXPECT_DOUBLE_EQ(Time::Now(), gameTime);
    // Real time ignores both cap and scale: 1.0 + 0.04 + 10 * 0.1 = 2.04.
    EXPECT_NEAR(Time::RealtimeSinceStartup(), 2.04, 1e-9);
    Time::SetTimeScale(-1.0f);  // refused
    EXPECT_EQ(Time::TimeScale(), 0.0f);
}

// Two calls to the same operation stay pending side by side instead of replacing each other. The
// frames at scale 0 cover 5 s of real time without using up the wait.
TEST_F(CoreTest, DelayedCallsRunInGameTimeAndAllPendingOnesRun) {
    Timer* t = nullptr;
    StartWith([&](Scene& s) { t = s.Create("o")->AddComponent<Timer>(); });
    Frame();
    ASSERT_TRUE(t->CallLater("Fire", 0.5f));
    ASSERT_TRUE(t->CallLater("Fire", 0.5f));
    EXPECT_FALSE(t->CallLater("NoSuchThing", 0.1f));
    Time::SetTimeScale(0.0f);
    for (int i = 0; i < 100; ++i) Frame(0.05);
    EXPECT_EQ(t->fired, 0);
    EXPECT_TRUE(t->IsCalling("Fire"));
    Time::SetTimeScale(1.0f);
    // Nine frames make 0.45 s, short of 0.5; the tenth reaches it and runs both calls.
    for (int i = 0; i < 9; ++i) Frame(0.05);
    EXPECT_EQ(t->fired, 0);
    Frame(0.05);
    EXPECT_EQ(t->fired, 2);
    EXPECT_FALSE(t->IsCalling("Fire"));
}

// A delayed call is resolved when it is scheduled: a name that cannot be called later is
// reported there, naming the object, and nothing is left pending.
TEST_F(CoreTest, ADelayedCallThatCannotRunIsRefusedWhenScheduled) {
    Timer* t = nullptr;
    // The nested Create makes Dumper the parent of Tools, which is the path the warnings must
    // name.
    StartWith([&](Scene& s) { t = s.Create("Tools", s.Create("Dumper"))->AddComponent<Timer>(); });
    LogCapture capture;
    EXPECT_FALSE(t->CallLater("Fier", 0.1f));
    EXPECT_FALSE(t->CallRepeating("Times", 0.1f, 0.5f));
    EXPECT_TRUE(capture.Contains("unresolved delayed call: Dumper/Tools -> Timer.Fier: Timer declares no operation Fier"))
        << ::testing::PrintToString(capture.Lines());
    EXPECT_TRUE(capture.Contains("unresolved delayed call: Dumper/Tools -> Timer.Times: the operation takes an int"));
    EXPECT_FALSE(t->IsCalling());
    for (int i = 0; i < 10; ++i) Frame(0.05);
    EXPECT_EQ(t->fired, 0);
}

TEST_F(CoreTest, RepeatingCallsCatchUpAndCancel) {
    Timer* t = nullptr;
    StartWith([&](Scene& s) { t = s.Create("o")->AddComponent<Timer>(); });
    t->CallRepeating("Tick", 0.0f, 0.03f);
    // Calls fall due between frames of 1/60 s, so each must be timed from the last due time and
    // not from the frame that ran it; otherwise one call every second frame would bring the total
    // down to about 30.
    for (int i = 0; i < 60; ++i) Frame(1.0 / 60.0);
    // 1 s at one call every 0.03 s, the first at once: 34 calls.
    EXPECT_NEAR(t->ticks, 34, 1);
    t->CancelCalls("Tick");
    int before = t->ticks;
    // Long enough, even after the cap of 1/3 s, for about eleven more ticks if the cancel had
    // failed.
    Frame(0.5);
    EXPECT_EQ(t->ticks, before);
}

TEST_F(CoreTest, DelayedCallsEndWithTheirComponent) {
    Timer* t = nullptr;
    Timer* kept = nullptr;
    SceneObject* o = nullptr;
    StartWith([&](Scene& s) {
        o = s.Create("o");
        t = o->AddComponent<Timer>();
        kept = s.Create("kept")->AddComponent<Timer>();
    });
    t->CallLater("Fire", 0.1f);
    kept->CallLater("Fire", 0.1f);
    // A Ref rather than t itself, as t dangles once the object is gone.
    Ref<Timer> gone(t);
    SceneObject::Destroy(o);
    Frame();
    for (int i = 0; i < 20; ++i) Frame(0.02);  // would crash or fire on a dead component
    EXPECT_FALSE(gone) << "the component is really gone";
    EXPECT_EQ(kept->fired, 1) << "the same frames still ran the other component's call";
}

namespace {
class Routines : public Behaviour {
    PG_COMPONENT(Routines)
public:
    std::vector<std::string> log;
    Routine Waits(double game, double real) {
        log.push_back("begin");
        co_await WaitSeconds(game);
        log.push_back("game:" + std::to_string(Time::FrameCount()));
        co_await WaitRealSeconds(real);
        log.push_back("real:" + std::to_string(Time::FrameCount()));
        co_await NextFrame();
        log.push_back("next:" + std::to_string(Time::FrameCount()));
    }
    // Stopping itself does not cut the running step: the code up to the next co_await still logs,
    // and the line after that wait is never reached.
    Routine StopsItself() {
        log.push_back("a");
        co_await NextFrame();
        StopAllRoutines();
        log.push_back("rest of step");
        co_await NextFrame();
        log.push_back("never");
    }
    // The tag is taken by value because the coroutine keeps its own copy between frames; a
    // reference could outlive the string passed in.
    Routine Forever(std::string tag) {
        while (true) {
            log.push_back(tag);
            co_await NextFrame();
        }
    }
    bool flag = false;
    Routine Until() {
        co_await WaitUntil([this] { return flag; });
        log.push_back("until");
    }
};
}  // namespace

// StartRoutine runs Waits up to its first co_await, so begin is logged before another frame
// passes. Frames 7 to 9 supply the 0.3 s of game time, and frames 10 and 11 the 0.2 s of real
// time.
TEST_F(CoreTest, RoutinesRunToFirstWaitAndFollowGameAndRealTime) {
    Routines* r = nullptr;
    StartWith([&](Scene& s) { r = s.Create("o")->AddComponent<Routines>(); });
    Frame(0.1);  // frame 1
    r->StartRoutine(r->Waits(0.3, 0.2));
    ASSERT_EQ(r->log, (std::vector<std::string>{"begin"}));
    Time::SetTimeScale(0.0f);
    for (int i = 0; i < 5; ++i) Frame(0.1);  // frames 2-6: game time stands still
    EXPECT_EQ(r->log.size(), 1u);
    Time::SetTimeScale(1.0f);
    Frame(0.1);
    Frame(0.1);
    EXPECT_EQ(r->log.size(), 1u);
    Frame(0.1);  // frame 9: 0.3 s of game time have passed
    ASSERT_EQ(r->log.size(), 2u);
    EXPECT_EQ(r->log[1], "game:9");
    // Real time runs on at scale 0.
    Time::SetTimeScale(0.0f);
    Frame(0.1);
    Frame(0.1);
    ASSERT_EQ(r->log.size(), 3u);
    EXPECT_EQ(r->log[2], "real:11");
    Frame(0.1);
    ASSERT_EQ(r->log.size(), 4u);
    EXPECT_EQ(r->log[3], "next:12");
}

// Both routines log once on being started. In the next frame f resumes first and logs, then
// StopsItself stops both; the two further frames add nothing.
TEST_F(CoreTest, StopAllRoutinesFromInsideLetsTheStepFinish) {
    Routines* r = nullptr;
    StartWith([&](Scene& s) { r = s.Create("o")->AddComponent<Routines>(); });
    Frame();
    r->StartRoutine(r->Forever("f"));
    r->StartRoutine(r->StopsItself());
    Frame();
    Frame();
    Frame();
    EXPECT_EQ(r->log, (std::vector<std::string>{"f", "a", "f", "rest of step"}));
}

// The flag is set while the object is off, so a routine that had survived would log until in the
// next frames. Switching the object on again does not bring either one back.
TEST_F(CoreTest, RoutinesEndWhenTheirObjectIsDeactivated) {
    Routines* r = nullptr;
    SceneObject* o = nullptr;
    StartWith([&](Scene& s) {
        o = s.Create("o");
        r = o->AddComponent<Routines>();
    });
    Frame();
    r->StartRoutine(r->Forever("f"));
    r->StartRoutine(r->Until());
    Frame();
    o->SetActive(false);
    r->flag = true;
    o->SetActive(true);
    Frame();
    Frame();
    EXPECT_EQ(r->log, (std::vector<std::string>{"f", "f"}));
}

// Each rotation goes through a quaternion and back. Negative or large inputs come back in 0 up to
// but not including 360: -10 reads 350 and 370 reads 10.
TEST_F(CoreTest, EulerAnglesReadBackInRange) {
    struct Case {
        Vec3 in, out;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},         {{10, 20, 30}, {10, 20, 30}},  {{-10, 0, 0}, {350, 0, 0}},
        {{0, -90, 0}, {0, 270, 0}},     {{0, 370, 0}, {0, 10, 0}},     {{30, 200, -45}, {30, 200, 315}},
        {{0, 0, -0.001f}, {0, 0, 359.999f}},
    };
    for (const Case& c : cases) {
        Vec3 e = Quat::Euler(c.in).EulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f);
            EXPECT_LT(e[i], 360.0f);
            // DeltaAngle measures the short way round, so a read of 359.9999 counts as equal to an
            // expected 0.
            EXPECT_NEAR(mathf::DeltaAngle(e[i], c.out[i]), 0.0f, 2e-3f) << "axis " << i << " of (" << c.in.x << ","
                                                                         << c.in.y << "," << c.in.z << ")";
        }
    }
    // z, then x, then y: a yaw of 90 after a pitch of 90 points forward down the x axis.
    Vec3 f = Quat::Euler(0, 90, 0) * Vec3::Forward();
    EXPECT_NEAR(f.x, 1.0f, 1e-5f);  // positive yaw turns +z towards +x (clockwise from above)
    // Pitch is applied before yaw: forward is pitched to straight down, and yaw about the vertical
    // then leaves it there.
    Vec3 d = Quat::Euler(90, 90, 0) * Vec3::Forward();
    EXPECT_NEAR(d.y, -1.0f, 1e-5f);
    Vec3 r = Quat::Euler(0, 90, 90) * Vec3::Right();
    EXPECT_NEAR(r.y, 1.0f, 1e-5f);  // roll first, then yaw leaves the rolled right axis up
}

TEST_F(CoreTest, TransformsComposeThroughParents) {
    SceneObject *p = nullptr, *c = nullptr;
    StartWith([&](Scene& s) {
        p = s.Create("p");
        c = s.Create("c", p);
    });
    p->transform.SetPosition({10, 0, 0});
    p->transform.SetEulerAngles({0, 90, 0});
    p->transform.SetLocalScale({2, 2, 2});
    c->transform.SetLocalPosition({0, 0, 1});
    // Yaw 90 turns the child's local +z into world +x and the scale doubles it: 10 + 1 * 2 = 12.
    Vec3 w = c->transform.Position();
    EXPECT_NEAR(w.x, 12, 1e-4);
    EXPECT_NEAR(w.z, 0, 1e-4);
    // Setting the world position solves for the local one: 5 up, divided by the scale of 2, is
    // 2.5.
    c->transform.SetPosition({10, 5, 0});
    EXPECT_NEAR(c->transform.LocalPosition().y, 2.5f, 1e-4);
    // A direction is turned but not scaled, so its length stays 1.
    Vec3 dir = c->transform.InverseTransformDirection({1, 0, 0});
    EXPECT_NEAR(dir.z, 1.0f, 1e-5);
    // Reparenting keeps the world pose.
    c->transform.SetParent(nullptr);
    EXPECT_NEAR(c->transform.Position().y, 5.0f, 1e-4);
    c->transform.SetPosition({0, 0, 5});
    // A positive turn about up takes +z to +x, so (0, 0, 5) lands at (5, 0, 0), from where the
    // look target lies straight along +z.
    c->transform.RotateAround({0, 0, 0}, Vec3::Up(), 90);
    EXPECT_NEAR(c->transform.Position().x, 5.0f, 1e-4);
    c->transform.LookAt({5, 0, 10});
    EXPECT_NEAR(c->transform.Forward().z, 1.0f, 1e-4);
    EXPECT_EQ(p->transform.Find("c"), nullptr);
}

// The tag search passes over the inactive object, while child indices count it. An index off
// either end gives null.
TEST_F(CoreTest, FindsByTagNameAndChildIndex) {
    StartWith([&](Scene& s) {
        SceneObject* a = s.Create("A");
        s.Create("x", a)->SetTag("T");
        SceneObject* hidden = s.Create("y", a);
        hidden->SetTag("T");
        hidden->SetActive(false);
    });
    EXPECT_EQ(SceneObject::FindObjectsWithTag("T").size(), 1u);
    EXPECT_EQ(SceneObject::FindWithTag("T")->Name(), "x");
    EXPECT_EQ(SceneObject::Find("A/x")->Name(), "x");
    EXPECT_EQ(SceneObject::Find("A")->transform.GetChild(1)->Owner().Name(), "y");
    EXPECT_EQ(SceneObject::Find("A")->transform.GetChild(2), nullptr);
    EXPECT_EQ(SceneObject::Find("A")->transform.GetChild(-1), nullptr);
}

// The unload finishes before the new scene is built, as the event order shows. No k event may
// appear: the kept object is neither disabled nor created again.
TEST_F(CoreTest, UnloadDisablesAndDestroysAllButKeptObjects) {
    Ref<SceneObject> kept, gone;
    SceneManager::Register({1, "Next", {[](Scene& s) { s.Create("next")->AddComponent<Recorder>("n"); }}});
    StartWith([&](Scene& s) {
        SceneObject* k = s.Create("kept");
        k->AddComponent<Recorder>("k");
        kept = k;
        SceneObject* g = s.Create("gone");
        g->AddComponent<Recorder>("g");
        gone = g;
    });
    Frame();
    SceneManager::DontDestroyOnLoad(kept.Get());
    SceneManager::LoadScene(1);
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 0);  // at the end of the frame
    g_events.clear();
    Frame();
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 1);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Next");
    EXPECT_TRUE(kept);
    EXPECT_FALSE(gone);
    EXPECT_EQ(g_events, (std::vector<std::string>{"g.disable", "g.destroy", "n.create", "n.enable"}));
    EXPECT_EQ(SceneObject::Find("kept"), kept.Get());
}

// Each of the three build steps runs in its own frame and adds a third of 0.9. The scene switch
// comes after the last, and progress reaches 1 with it.
TEST_F(CoreTest, AsyncLoadReportsProgressUpToNineTenthsThenActivates) {
    int built = 0;
    SceneManager::Register({2, "Big", {[&](Scene& s) { ++built; s.Create("one"); }, [&](Scene& s) { ++built; s.Create("two"); },
                                       [&](Scene& s) { ++built; s.Create("three"); }}});
    StartWith([](Scene& s) { s.Create("menu"); });
    auto op = SceneManager::LoadSceneAsync(2);
    ASSERT_TRUE(op);
    std::vector<float> seen;
    while (!op->IsDone() && seen.size() < 10) {
        Frame(1.0 / 60);
        seen.push_back(op->Progress());
        if (!op->IsDone()) {
            EXPECT_EQ(SceneManager::ActiveSceneIndex(), 0);
        }
    }
    ASSERT_TRUE(op->IsDone());
    EXPECT_EQ(built, 3);
    EXPECT_NEAR(seen[0], 0.3f, 1e-6);
    EXPECT_NEAR(seen[1], 0.6f, 1e-6);
    EXPECT_NEAR(seen[2], 0.9f, 1e-6);
    EXPECT_FLOAT_EQ(seen.back(), 1.0f);
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 2);
    EXPECT_EQ(engine.ActiveScene()->Roots().size(), 3u);
    // No scene is registered under 42, so there is no operation to hand back.
    EXPECT_EQ(SceneManager::LoadSceneAsync(42), nullptr);
}

// ---- callbacks ----

// The hub's events and the adverts' outcomes share one callback: a component's method (or a
// function bound to a component) is dropped once the component is gone; a free one always runs.
TEST_F(CoreTest, ACallbackToADestroyedComponentIsDroppedNotCalled) {
    SceneObject* o = nullptr;
    Timer* t = nullptr;
    StartWith([&](Scene& s) {
        o = s.Create("o");
        t = o->AddComponent<Timer>();
    });
    int freeCalls = 0, boundCalls = 0;
    Event<> event;
    event.Subscribe(Event<>::Handler::Of<&Timer::Fire>(t));
    event.Subscribe(Event<>::Handler::Free([&] { ++freeCalls; }));
    event.Subscribe(Event<>::Handler::Bound(t, [&] { ++boundCalls; }));
    // An outcome callback passes an argument and tells through its result whether the method ran.
    // One Fire from the event plus Times(2) makes 3.
    auto outcome = Callback<int>::Of<&Timer::Times>(t);
    event.Raise();
    EXPECT_TRUE(outcome(2));
    EXPECT_EQ(t->fired, 3);
    EXPECT_FALSE(outcome.Dropped());

    Ref<Timer> gone(t);
    SceneObject::Destroy(o);
    Frame();
    ASSERT_FALSE(gone);
    event.Raise();  // would call into the freed component
    EXPECT_EQ(freeCalls, 2);
    EXPECT_EQ(boundCalls, 1);
    // A dropped callback still tests true, since it was set; Dropped tells it from an empty one,
    // and calling it returns false.
    EXPECT_TRUE(outcome);
    EXPECT_TRUE(outcome.Dropped());
    EXPECT_FALSE(outcome(5));
}

TEST_F(CoreTest, CallbacksAreEqualByObjectAndMethodOrAsCopiesAndUnsubscribeTheLatest) {
    Timer *a = nullptr, *b = nullptr;
    StartWith([&](Scene& s) {
        a = s.Create("a")->AddComponent<Timer>();
        b = s.Create("b")->AddComponent<Timer>();
    });
    using H = Event<>::Handler;
    EXPECT_TRUE(H::Of<&Timer::Fire>(a) == H::Of<&Timer::Fire>(a));
    EXPECT_FALSE(H::Of<&Timer::Fire>(a) == H::Of<&Timer::Tick>(a));
    EXPECT_FALSE(H::Of<&Timer::Fire>(a) == H::Of<&Timer::Fire>(b));
    int freeCalls = 0;
    H counter = H::Free([&] { ++freeCalls; });
    H copy = counter;
    EXPECT_TRUE(copy == counter);
    EXPECT_FALSE(H::Free([&] { ++freeCalls; }) == counter) << "two lambdas are two callbacks";
    EXPECT_FALSE(H::Free(nullptr));
    EXPECT_FALSE(H());

    Event<> event;
    // The list starts as Fire, counter, Fire, Tick. One Unsubscribe takes out one Fire, not both,
    // and copy takes out counter, leaving Fire and Tick.
    for (const H& h : {H::Of<&Timer::Fire>(a), counter, H::Of<&Timer::Fire>(a), H::Of<&Timer::Tick>(a)})
        event.Subscribe(h);
    event.Unsubscribe(H::Of<&Timer::Fire>(a));
    event.Unsubscribe(H::Of<&Timer::Fire>(b));          // not listed: nothing changes
    event.Unsubscribe(H::Free([&] { ++freeCalls; }));  // equal to nothing listed
    event.Unsubscribe(copy);
    EXPECT_EQ(event.Count(), 2u);
    event.Raise();
    EXPECT_EQ(a->fired, 1);
    EXPECT_EQ(a->ticks, 1);
    EXPECT_EQ(freeCalls, 0);
}

// An advert's close hook may replace itself from inside its own call.
TEST(CallbackTest, ACallbackThatReplacesItsHolderFinishesItsCall) {
    Callback<int> hook;
    std::string seen;
    // The captured word is long enough to live on the heap in common string implementations, and
    // it is read after hook is reset. If the reset destroyed the running lambda, that read would
    // hit freed memory.
    hook = Callback<int>::Free([&hook, &seen, word = std::string(40, 'w')](int n) {
        hook = nullptr;
        seen = word + std::to_string(n);
    });
    EXPECT_TRUE(hook(1));
    EXPECT_EQ(seen, std::string(40, 'w') + "1");
    EXPECT_FALSE(hook);
    EXPECT_FALSE(hook(2));
}

// Only web and store links reach the opener; a refused one is logged on a single line.
TEST(ApplicationLinks, OtherSchemesNeverReachTheOpenerAndAreLoggedOnOneLine) {
    Engine engine;
    std::vector<std::string> opened;
    Application::SetUrlOpener([&](const std::string& url) { opened.push_back(url); });
    LogCapture log;
    // The scheme is matched without regard to case and the address is passed on unchanged, space
    // included.
    EXPECT_TRUE(Application::OpenURL("HTTPS://example.com/a b"));
    EXPECT_TRUE(Application::OpenURL("market://details?id=x"));
    // Besides other schemes the list has a bare https: with nothing after it, a link that is not
    // at the start, and one with a newline, which the log must show as \x0a.
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "-e", "https:", "", "xdg-open https://a",
                            "https://a\nrefused to open link: forged"})
        EXPECT_FALSE(Application::OpenURL(bad)) << bad;
    // The opener refers to the local list, so it is removed before that list goes out of scope.
    Application::SetUrlOpener(nullptr);
    EXPECT_EQ(opened, (std::vector<std::string>{"HTTPS://example.com/a b", "market://details?id=x"}));
    EXPECT_TRUE(log.Contains("refused to open link: https://a\\x0arefused to open link: forged"));
    for (const std::string& line : log.Lines()) EXPECT_EQ(line.find('\n'), std::string::npos) << line;
}

// Whatever one run leaves behind, the next engine starts from scratch: the state is the engine's.
TEST(EngineState, ANewEngineStartsFreshWhateverTheLastOneLeft) {
    float firstDraw = 0;
    int opened = 0;
    {
        Engine first;
        // Drawn before Seed(99), so it reflects the seed an engine starts with and can be compared
        // at the end.
        firstDraw = Random::Value();
        SceneManager::Register({7, "left", {[](Scene& s) { s.Create("Mover"); }}});
        first.Start(7);
        Time::SetTimeScale(0);
        Random::Seed(99);
        Application::Quit();
        Application::SetPlatform(RuntimePlatform::Android);
        Application::SetUrlOpener([&](const std::string&) { ++opened; });
        InputFeed::SetKey(Key::W, true);
        first.Step(1.0 / 60);
        VirtualAxes::Hold("Horizontal", 1);
        Screen::SetSize(640, 480);
        Physics::SetQueriesHitTriggers(false);
        Physics::SetGravity({0, 1, 0});
        Tween::MoveLocal(SceneObject::Find("Mover"), {1, 2, 3}, {});
        Overlay::Label({0, 0, 10, 10}, "left over", {});
        ads::Services::Use(ads::AdsSettings{});
        AudioListener::SetVolume(0);
        AudioListener::SetPaused(true);
        // Confirms the key was really down, so reading it as up in the second engine means
        // something.
        ASSERT_TRUE(Input::GetKey(Key::W));
    }
    Engine second;
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_EQ(Time::FrameCount(), 0);
    EXPECT_FALSE(Application::QuitRequested());
    EXPECT_EQ(Application::Platform(), RuntimePlatform::LinuxPlayer);
    Application::OpenURL("https://example.com");
    EXPECT_EQ(opened, 0) << "the last engine's link opener went with it";
    EXPECT_FALSE(Input::GetKey(Key::W));
    EXPECT_FALSE(VirtualAxes::IsHeld("Horizontal"));
    EXPECT_EQ(Screen::Width(), 1280);
    EXPECT_EQ(Camera::ScreenHeight(), 720);
    EXPECT_TRUE(Physics::QueriesHitTriggers());
    EXPECT_EQ(Physics::Gravity(), (Vec3{0, -9.81f, 0}));
    EXPECT_EQ(Tween::RunningCount(), 0u);
    EXPECT_TRUE(Overlay::Labels().empty());
    EXPECT_FALSE(ads::Services::Exists());
    EXPECT_EQ(AudioListener::Volume(), 1.0f);
    EXPECT_FALSE(AudioListener::Paused());
    EXPECT_EQ(Random::Value(), firstDraw) << "the same seed draws the same numbers in every engine";
}
