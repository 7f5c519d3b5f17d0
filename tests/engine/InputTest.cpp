/*
 * Feeds device events into the engine's input layer and checks what a script would read back.
 * Events go in through InputFeed and are latched by BeginFrame, so most tests repeat one cycle:
 * feed, call Frames, read through Input. VirtualAxes sits on top of that: a hold beats the
 * publishers, the newest active publisher beats the older ones, and the engine's own axis is read
 * when neither applies. Warnings are part of the contract, so a LogCapture is created before the
 * calls whose messages it counts. Table-driven tests that share one engine across rows call
 * InputFeed::Reset between them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/VirtualAxes.h"

namespace pg {
namespace {

// The expected axis values are built on this step: the axes move 3 units per second, so one frame
// is 3 / 60 = 0.05.
constexpr float kDt = 1.0f / 60.0f;
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Holds the three readings of one key or button, so a single comparison checks the whole state and
// an edge that shows when it should not also fails the test.
struct KeyRead {
    bool held, down, up;
    bool operator==(const KeyRead&) const = default;
};

// The input and the axes are the engine's: each test's own engine starts them fresh. Frames are
// latched by hand here, with no scene running.
class InputTest : public ::testing::Test {
protected:
    Engine engine;
    // Each pass latches what was fed since the one before, so two feeds with no Frames call
    // between them land in the same gap. With n = 0 nothing is latched and fed changes stay
    // pending, which the axis table relies on for its rows with no released frames.
    static void Frames(int n, float dt = kDt) {
        for (int i = 0; i < n; ++i) InputFeed::BeginFrame(dt);
    }
    static KeyRead Read(const std::string& key) {
        return {Input::GetKey(key), Input::GetKeyDown(key), Input::GetKeyUp(key)};
    }
    static KeyRead ReadMouse(int button) {
        return {Input::GetMouseButton(button), Input::GetMouseButtonDown(button),
                Input::GetMouseButtonUp(button)};
    }
};

// A plain press and release walks through these four in order and returns to kIdle. The frame of
// the press already counts as held, and the frame of the release no longer does.
constexpr KeyRead kIdle{false, false, false};
constexpr KeyRead kPressed{true, true, false};
constexpr KeyRead kHeld{true, false, false};
constexpr KeyRead kReleased{false, false, true};

// ---- key names ----

TEST_F(InputTest, KeyNamesMapToTheirKeys) {
    struct Case {
        const char* name;
        Key key;
    } cases[] = {
        {"a", Key::A},
        {"z", Key::Z},
        {"0", Key::Alpha0},
        {"9", Key::Alpha9},
        {"left", Key::Left},
        {"down", Key::Down},
        {"space", Key::Space},
        {"return", Key::Return},
        {"escape", Key::Escape},
        {"tab", Key::Tab},
        {"backspace", Key::Backspace},
        {"left shift", Key::LeftShift},
        {"right shift", Key::RightShift},
        {"left ctrl", Key::LeftCtrl},
        {"right ctrl", Key::RightCtrl},
        {"f1", Key::F1},
        {"f12", Key::F12},
        {"keypad 0", Key::Keypad0},
        {"keypad 9", Key::Keypad9},
    };
    for (const Case& c : cases) {
        auto key = Input::KeyFromName(c.name);
        // This has to be an ASSERT: the next line dereferences the optional, which is undefined
        // when the name was not found.
        ASSERT_TRUE(key.has_value()) << c.name;
        EXPECT_EQ(*key, c.key) << c.name;
    }
    // Each run of keys must follow its names in order, or one key would answer to another's name.
    struct Run {
        std::string prefix;
        Key first;
        int count;
        // The function keys count from 1, so i = 0 gives "f1" and i = 11 gives "f12", while the
        // digit runs start at "0".
        int firstNumber;
    } runs[] = {{"keypad ", Key::Keypad0, 10, 0}, {"", Key::Alpha0, 10, 0}, {"f", Key::F1, 12, 1}};
    for (const Run& r : runs) {
        for (int i = 0; i < r.count; ++i) {
            std::string name = r.prefix + std::to_string(r.firstNumber + i);
            // Relies on the enum values of a run being consecutive: "keypad 3" must be Keypad0 +
            // 3. Inserting a value inside a run breaks this.
            EXPECT_EQ(Input::KeyFromName(name), static_cast<Key>(static_cast<int>(r.first) + i)) << name;
        }
    }
    for (char c = 'a'; c <= 'z'; ++c)
        EXPECT_EQ(Input::KeyFromName(std::string(1, c)),
                  static_cast<Key>(static_cast<int>(Key::A) + (c - 'a')))
            << c;
    // Round trip over the whole enum. A key added before Count without a name fails the first
    // check, and two keys sharing a name fail the second, since a name can map back to just one of
    // them.
    for (int i = 0; i < static_cast<int>(Key::Count); ++i) {
        Key k = static_cast<Key>(i);
        ASSERT_FALSE(Input::KeyName(k).empty()) << i;
        EXPECT_EQ(Input::KeyFromName(Input::KeyName(k)), k) << Input::KeyName(k);
    }
}

TEST_F(InputTest, NameAndIdReadTheSameKey) {
    // One key is fed by name and read by id, the other the reverse, so both overloads must reach
    // the same stored state.
    InputFeed::SetKey("keypad 7", true);
    InputFeed::SetKey(Key::RightCtrl, true);
    Frames(1);
    EXPECT_TRUE(Input::GetKeyDown(Key::Keypad7));
    EXPECT_TRUE(Input::GetKey("right ctrl"));
    EXPECT_FALSE(Input::GetKey("keypad 8"));
}

TEST_F(InputTest, UnknownKeyNameReadsFalseAndWarnsOncePerName) {
    LogCapture log;
    for (int frame = 0; frame < 5; ++frame) {
        Frames(1);
        // Read asks three questions about the same unknown name, and SetKey below feeds it as
        // well. Over five frames that is 15 reads and 5 feeds of 'shift', all sharing one warning.
        EXPECT_EQ(Read("shift"), kIdle);
        EXPECT_FALSE(Input::GetKey("A"));  // names are lowercase
        InputFeed::SetKey("shift", true);
    }
    EXPECT_EQ(log.Count("'shift'"), 1u);
    EXPECT_EQ(log.Count("'A'"), 1u);
    // One line for each of the two names and nothing else, so an extra message with different
    // wording would also be caught.
    EXPECT_EQ(log.Lines().size(), 2u);
}

// ---- key and button edges ----

TEST_F(InputTest, KeyEdgesAcrossFrames) {
    Frames(1);
    EXPECT_EQ(Read("space"), kIdle);
    InputFeed::SetKey("space", true);
    EXPECT_EQ(Read("space"), kIdle) << "fed state must wait for the next frame";
    Frames(1);
    EXPECT_EQ(Read("space"), kPressed);
    InputFeed::SetKey("space", true);  // key repeat is not a new press
    Frames(1);
    EXPECT_EQ(Read("space"), kHeld);
    InputFeed::SetKey("space", false);
    Frames(1);
    EXPECT_EQ(Read("space"), kReleased);
    Frames(1);
    EXPECT_EQ(Read("space"), kIdle);
}

// Latching just the final state would lose the tap, since the key is up again before the frame
// starts. The release is put off by one frame instead, so the key goes from kPressed straight to
// kReleased.
TEST_F(InputTest, TapBetweenFramesPlaysAsAOneFramePress) {
    Frames(1);
    InputFeed::SetKey("e", true);
    InputFeed::SetKey("e", false);
    Frames(1);
    EXPECT_EQ(Read("e"), kPressed);
    Frames(1);
    EXPECT_EQ(Read("e"), kReleased);
    Frames(1);
    EXPECT_EQ(Read("e"), kIdle);
}

TEST_F(InputTest, ReleaseAndPressBetweenFramesShowsBothEdges) {
    InputFeed::SetKey("w", true);
    // The second frame takes the key past its press edge to plain held, so the edges seen below
    // can come only from the release and press fed next.
    Frames(2);
    InputFeed::SetKey("w", false);
    InputFeed::SetKey("w", true);
    Frames(1);
    // The final fed state equals the old one, yet each edge gets its own frame: up first, then
    // down.
    EXPECT_EQ(Read("w"), kReleased);
    Frames(1);
    EXPECT_EQ(Read("w"), kPressed);
    Frames(1);
    EXPECT_EQ(Read("w"), kHeld);
}

// 201 changes are fed in one gap. Played back at one per frame they would still be running after
// 40 frames, so the backlog has to be cut short. The test leaves open how many presses survive,
// but asks for at least two and for the last fed state at the end.
TEST_F(InputTest, MashingBetweenFramesEndsInTheLastFedState) {
    for (int i = 0; i < 100; ++i) {
        InputFeed::SetKey("q", true);
        InputFeed::SetKey("q", false);
    }
    InputFeed::SetKey("q", true);
    int downs = 0;
    for (int frame = 0; frame < 40; ++frame) {
        Frames(1);
        // The bool adds 1 for each frame that shows a press edge.
        downs += Input::GetKeyDown("q");
    }
    EXPECT_GE(downs, 2);
    EXPECT_EQ(Read("q"), kHeld);

    // The release shows in the very next frame, which proves that no queued changes are left ahead
    // of it.
    InputFeed::SetKey("q", false);
    Frames(1);
    EXPECT_EQ(Read("q"), kReleased);
}

TEST_F(InputTest, MouseButtonEdgesIncludingATap) {
    InputFeed::SetMouseButton(0, true);
    InputFeed::SetMouseButton(1, true);
    InputFeed::SetMouseButton(1, false);
    Frames(1);
    EXPECT_EQ(ReadMouse(0), kPressed);
    EXPECT_EQ(ReadMouse(1), kPressed);
    EXPECT_EQ(ReadMouse(2), kIdle);
    InputFeed::SetMouseButton(0, false);
    Frames(1);
    EXPECT_EQ(ReadMouse(0), kReleased);
    // Both buttons show a release here for different reasons: button 0 was let go just now, while
    // button 1's release was held back a frame because it was a tap.
    EXPECT_EQ(ReadMouse(1), kReleased);
}

TEST_F(InputTest, MouseButtonOutOfRangeIsReportedOnce) {
    LogCapture log;
    // Button 7 is both fed and read, -1 is just read. The warning is counted per button number, so
    // the feed and the three reads of 7 add up to one.
    InputFeed::SetMouseButton(7, true);
    Frames(1);
    EXPECT_EQ(ReadMouse(7), kIdle);
    EXPECT_EQ(ReadMouse(-1), kIdle);
    EXPECT_EQ(log.Count("mouse button 7"), 1u);
    EXPECT_EQ(log.Count("mouse button -1"), 1u);
}

TEST_F(InputTest, MousePositionAndAccelerationLatchAtFrameStart) {
    // Before anything is fed the device reads as lying at rest, with gravity along -z, rather than
    // as a zero vector.
    EXPECT_EQ(Input::Acceleration(), Vec3(0, 0, -1));
    InputFeed::SetMousePosition({10, 20});
    InputFeed::SetAcceleration({0.5f, 0, -0.8f});
    EXPECT_EQ(Input::MousePosition(), Vec2(0, 0));
    EXPECT_EQ(Input::Acceleration(), Vec3(0, 0, -1));
    Frames(1);
    EXPECT_EQ(Input::MousePosition(), Vec2(10, 20));
    EXPECT_EQ(Input::Acceleration(), Vec3(0.5f, 0, -0.8f));
}

// ---- scroll ----

TEST_F(InputTest, ScrollCountsOnlyForTheFrameAfterItWasFed) {
    // Scroll adds up within a gap, 1 + 2 = 3, unlike a position, where the last value wins. The
    // axis gives a tenth of the vertical amount: 3 becomes 0.3.
    InputFeed::AddScroll(1);
    InputFeed::AddScroll(2);
    Frames(1);
    EXPECT_EQ(Input::MouseScrollDelta(), Vec2(0, 3));
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.3f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse ScrollWheel"), 0.3f);
    // With nothing fed the frame clears the amount; otherwise one notch would go on scrolling.
    Frames(1);
    EXPECT_EQ(Input::MouseScrollDelta(), Vec2(0, 0));
    EXPECT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.0f);
    // The vertical amount comes first in AddScroll but lands in y, so (-1, 2) reads back as (2,
    // -1). The axis follows the vertical part alone.
    InputFeed::AddScroll(-1, 2);
    Frames(1);
    EXPECT_EQ(Input::MouseScrollDelta(), Vec2(2, -1));
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), -0.1f);
}

// ---- axes ----

TEST_F(InputTest, AxesSmoothTowardsTheKeysAndBack) {
    // Rise and fall both run at 0.05 a frame. Held 10 and released 4 gives 0.5 - 0.2 = 0.3; held
    // 30 stops at 1 rather than reaching 1.5, so 5 released frames give 0.75.
    struct Case {
        const char* axis;
        const char* key;
        int heldFrames;
        int releasedFrames;
        float expected;
    } cases[] = {
        {"Horizontal", "d", 1, 0, 0.05f},   {"Horizontal", "d", 10, 0, 0.5f},
        {"Horizontal", "d", 20, 0, 1.0f},   {"Horizontal", "right", 30, 0, 1.0f},
        {"Horizontal", "a", 6, 0, -0.3f},   {"Horizontal", "left", 40, 0, -1.0f},
        {"Horizontal", "d", 10, 4, 0.3f},   {"Horizontal", "a", 10, 10, 0.0f},
        {"Horizontal", "d", 30, 5, 0.75f},  {"Vertical", "w", 4, 0, 0.2f},
        {"Vertical", "down", 8, 2, -0.3f},  {"Horizontal1", "l", 6, 0, 0.3f},
        {"Horizontal1", "j", 6, 0, -0.3f},  {"Vertical1", "i", 2, 0, 0.1f},
        {"Vertical1", "k", 2, 0, -0.1f},    {"Horizontal2", "h", 3, 0, 0.15f},
        {"Horizontal2", "f", 3, 0, -0.15f}, {"Vertical2", "t", 12, 0, 0.6f},
        {"Vertical2", "g", 12, 6, -0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.axis) + " " + c.key + " held " + std::to_string(c.heldFrames) +
                     " released " + std::to_string(c.releasedFrames));
        // The rows share one engine, so without this each axis would start from the value and keys
        // of the row before.
        InputFeed::Reset();
        InputFeed::SetKey(c.key, true);
        Frames(c.heldFrames);
        // When releasedFrames is 0 this release is never latched, and the axis is read as it stood
        // with the key held.
        InputFeed::SetKey(c.key, false);
        Frames(c.releasedFrames);
        EXPECT_NEAR(Input::GetAxis(c.axis), c.expected, 1e-5f);
        // The tolerance above would accept a value slightly past 1; these bounds are exact and
        // would not.
        EXPECT_GE(Input::GetAxis(c.axis), -1.0f);
        EXPECT_LE(Input::GetAxis(c.axis), 1.0f);
    }
}

TEST_F(InputTest, AxesAdvanceByTheFrameTimeGiven) {
    InputFeed::SetKey("d", true);
    // The step follows the frame time, not the frame count: 0.1 s at 3 per second is 0.3. The 5 s
    // frame further down would add 15, so it must stop exactly at 1.
    Frames(1, 0.1f);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.3f, 1e-6f);
    Frames(1, 0.0f);  // a paused or zero-length frame moves nothing
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.3f, 1e-6f);
    Frames(1, 5.0f);  // a long hitch clamps at the target
    EXPECT_EQ(Input::GetAxis("Horizontal"), 1.0f);
}

TEST_F(InputTest, BadFrameTimeDoesNotMoveAxes) {
    LogCapture log;
    InputFeed::SetKey("d", true);
    Frames(10);
    // Ten frames have brought the axis to 0.5, and each bad time must leave it there. An infinite
    // step would jump to the target, a negative one would move it backwards, and a NaN would stick
    // in the axis for good.
    for (float dt : {kNaN, kInf, -1.0f}) {
        Frames(1, dt);
        EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.5f, 1e-5f) << dt;
    }
    EXPECT_TRUE(Input::GetKey("d"));
    // The three bad values share one warning, since it is counted for the kind of problem and not
    // for the value.
    EXPECT_EQ(log.Count("frame time"), 1u);
}

TEST_F(InputTest, OppositeKeySnapsThroughZero) {
    InputFeed::SetKey("d", true);
    Frames(10);
    ASSERT_NEAR(Input::GetAxis("Horizontal"), 0.5f, 1e-5f);
    // These are two different keys, so both changes are latched in the same frame; only repeated
    // changes of one key are spread over several.
    InputFeed::SetKey("d", false);
    InputFeed::SetKey("a", true);
    Frames(1);
    // Without the snap it would still be on the right side (0.45).
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.05f, 1e-5f);
    // After the snap the axis moves at the usual rate: -0.05 - 3 * 0.05 = -0.2.
    Frames(3);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.2f, 1e-5f);
}

TEST_F(InputTest, BothSidesHeldFallBackWithGravity) {
    InputFeed::SetKey("w", true);
    Frames(10);
    // Two opposite keys cancel to a raw 0, which counts as no direction rather than as a reversal.
    // The axis therefore does not snap but falls back by 4 * 0.05, from 0.5 to 0.3.
    InputFeed::SetKey("s", true);
    Frames(4);
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0.0f);
    EXPECT_NEAR(Input::GetAxis("Vertical"), 0.3f, 1e-5f);
}

TEST_F(InputTest, RawAxesFromTheKeys) {
    struct Case {
        std::vector<const char*> keys;
        float horizontal;
        float vertical;
    } cases[] = {
        {{}, 0, 0},
        {{"d"}, 1, 0},
        {{"right"}, 1, 0},
        {{"a"}, -1, 0},
        {{"left"}, -1, 0},
        {{"d", "right"}, 1, 0},
        {{"a", "d"}, 0, 0},
        {{"a", "right"}, 0, 0},
        {{"w"}, 0, 1},
        {{"down"}, 0, -1},
        {{"up", "s"}, 0, 0},
        {{"a", "w"}, -1, 1},
        {{"j", "f", "k"}, 0, 0},  // other axes' keys do not leak in
    };
    for (const Case& c : cases) {
        InputFeed::Reset();
        std::string label;
        for (const char* k : c.keys) {
            InputFeed::SetKey(k, true);
            label += std::string(k) + " ";
        }
        // One frame is enough, because raw values are not smoothed.
        Frames(1);
        EXPECT_EQ(Input::GetAxisRaw("Horizontal"), c.horizontal) << label;
        EXPECT_EQ(Input::GetAxisRaw("Vertical"), c.vertical) << label;
    }
    // Presses one key for each of the four numbered axes at once, with mixed signs, so that a
    // swapped axis or direction shows up.
    InputFeed::Reset();
    InputFeed::SetKey("l", true);
    InputFeed::SetKey("k", true);
    InputFeed::SetKey("f", true);
    InputFeed::SetKey("t", true);
    Frames(1);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal1"), 1.0f);
    EXPECT_EQ(Input::GetAxisRaw("Vertical1"), -1.0f);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal2"), -1.0f);
    EXPECT_EQ(Input::GetAxisRaw("Vertical2"), 1.0f);
}

TEST_F(InputTest, UnknownAxisReadsZeroAndWarnsOncePerName) {
    LogCapture log;
    InputFeed::SetKey("d", true);
    for (int frame = 0; frame < 5; ++frame) {
        Frames(1);
        // Axis names are case-sensitive. GetAxis and GetAxisRaw share the record of reported
        // names, so ten reads of 'horizontal' still give one warning.
        EXPECT_EQ(Input::GetAxis("horizontal"), 0.0f);
        EXPECT_EQ(Input::GetAxisRaw("horizontal"), 0.0f);
        EXPECT_EQ(Input::GetAxis("Throttle"), 0.0f);
    }
    EXPECT_FALSE(Input::HasAxis("horizontal"));
    EXPECT_TRUE(Input::HasAxis("Horizontal"));
    EXPECT_EQ(log.Count("'horizontal'"), 1u);
    EXPECT_EQ(log.Count("'Throttle'"), 1u);
}

// ---- touches ----

TEST_F(InputTest, TouchPhasesAcrossFrames) {
    // GetTouch takes an index into the current touches, not a finger id: finger 3 is found at
    // index 0.
    InputFeed::SetFinger(3, {10, 10}, true);
    EXPECT_EQ(Input::TouchCount(), 0);
    Frames(1);
    ASSERT_EQ(Input::TouchCount(), 1);
    Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.fingerId, 3);
    EXPECT_EQ(t.phase, TouchPhase::Began);
    EXPECT_EQ(t.position, Vec2(10, 10));
    EXPECT_EQ(t.deltaPosition, Vec2(0, 0));

    Frames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);

    // Two moves in one gap merge. The delta is measured from the position of the last frame, (15,
    // 14) - (10, 10) = (5, 4), not from the move in between.
    InputFeed::SetFinger(3, {12, 11}, true);
    InputFeed::SetFinger(3, {15, 14}, true);
    Frames(1);
    t = Input::GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Moved);
    EXPECT_EQ(t.position, Vec2(15, 14));
    EXPECT_EQ(t.deltaPosition, Vec2(5, 4));

    InputFeed::SetFinger(3, {15, 14}, true);  // same place again
    Frames(1);
    t = Input::GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Stationary);
    EXPECT_EQ(t.deltaPosition, Vec2(0, 0));

    // The lift may carry a new position, and that last bit of movement is kept in the delta. An
    // ended touch stays in the list for one more frame so that a script can see it end.
    InputFeed::SetFinger(3, {16, 14}, false);
    Frames(1);
    ASSERT_EQ(Input::TouchCount(), 1);
    t = Input::GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Ended);
    EXPECT_EQ(t.position, Vec2(16, 14));
    EXPECT_EQ(t.deltaPosition, Vec2(1, 0));

    Frames(1);
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputTest, QuickTapBeginsWhereItTouchedThenEnds) {
    // The touch is down and up before a frame sees it. Began reports where the finger landed, not
    // where it lifted, and the lift with its 2 units of movement waits for the next frame.
    InputFeed::SetFinger(1, {50, 60}, true);
    InputFeed::SetFinger(1, {52, 60}, false);
    Frames(1);
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(50, 60));
    Frames(1);
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(52, 60));
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec2(2, 0));
    Frames(1);
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputTest, SeveralFingersKeepTheirOwnPhases) {
    InputFeed::SetFinger(7, {0, 0}, true);
    Frames(1);
    InputFeed::SetFinger(2, {100, 100}, true);
    InputFeed::SetFinger(7, {0, 0}, false);
    Frames(1);
    ASSERT_EQ(Input::TouchCount(), 2);
    // Touches are listed in the order they arrived, not by id, so finger 7 comes before finger 2.
    // Once 7 is gone, finger 2 moves from index 1 to index 0; code that follows a finger across
    // frames must go by fingerId.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 7);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 2);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    Frames(1);
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
}

TEST_F(InputTest, FingerIdReusedBeforeItsEndWasSeenPlaysAsTwoTouches) {
    InputFeed::SetFinger(0, {1, 1}, true);
    Frames(2);
    // The end of the first touch has not been seen when the second begins. Merging them would look
    // like one finger jumping from (1, 1) to (80, 80), so the new touch waits a frame and just one
    // touch is listed at a time.
    InputFeed::SetFinger(0, {1, 1}, false);
    InputFeed::SetFinger(0, {80, 80}, true);
    Frames(1);
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(1, 1));
    Frames(1);
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(80, 80));
    Frames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
}

TEST_F(InputTest, CanceledFingersEndCanceledThenGo) {
    InputFeed::SetFinger(4, {5, 5}, true);
    InputFeed::SetFinger(5, {6, 6}, true);
    Frames(1);
    InputFeed::SetFinger(5, {6, 6}, false);  // lifted normally first
    // Canceling applies to fingers still down. Finger 5 was lifted before this call and keeps its
    // normal Ended phase, while finger 4 ends as Canceled.
    InputFeed::CancelFingers();
    Frames(1);
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Ended);
    Frames(1);
    EXPECT_EQ(Input::TouchCount(), 0);
    InputFeed::SetFinger(4, {5, 5}, false);  // the late lift of a canceled finger is harmless
    Frames(1);
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputTest, TouchIndexOutOfRangeReturnsNoFinger) {
    LogCapture log;
    Frames(1);
    // No finger is down, so index 0 is out of range as well. The result is a placeholder with
    // fingerId -1, and the three indexes share one warning, unlike key names, which are reported
    // one by one.
    for (int i : {0, -1, 3}) {
        Touch t = Input::GetTouch(i);
        EXPECT_EQ(t.fingerId, -1);
        EXPECT_EQ(t.phase, TouchPhase::Canceled);
    }
    EXPECT_EQ(log.Count("GetTouch"), 1u);
}

// ---- non-finite device values ----

TEST_F(InputTest, NonFiniteDeviceValuesAreDroppedWithOneWarningPerKind) {
    // The kind doubles as the text expected in the warning, "non-finite " plus kind, so it must
    // match the engine's wording.
    struct Case {
        const char* kind;
        std::function<void()> feedGood;
        std::function<void(float bad)> feedBad;
        std::function<void()> expectGood;
    } cases[] = {
        {"accelerometer",
         [] {
             InputFeed::SetAcceleration({0.1f, 0.2f, -0.9f});
         },
         [](float bad) {
             InputFeed::SetAcceleration({0, bad, -1});
         },
         [] { EXPECT_EQ(Input::Acceleration(), Vec3(0.1f, 0.2f, -0.9f)); }},
        {"mouse position",
         [] {
             InputFeed::SetMousePosition({30, 40});
         },
         [](float bad) {
             InputFeed::SetMousePosition({bad, 1});
         },
         [] { EXPECT_EQ(Input::MousePosition(), Vec2(30, 40)); }},
        {"scroll", [] { InputFeed::AddScroll(2); },
         [](float bad) {
             InputFeed::AddScroll(bad);
             // One bad component drops the whole call: were the good 1 added anyway, the scroll
             // would read 3 instead of 2.
             InputFeed::AddScroll(1, bad);
         },
         [] {
             EXPECT_EQ(Input::MouseScrollDelta(), Vec2(0, 2));
             EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.2f);
         }},
        {"touch position",
         [] {
             InputFeed::SetFinger(9, {70, 80}, true);
         },
         [](float bad) {
             // Finger 9 is already down here, so this is a bad move: the touch stays where it was
             // and must not end.
             InputFeed::SetFinger(9, {bad, 80}, true);
         },
         [] {
             ASSERT_EQ(Input::TouchCount(), 1);
             EXPECT_EQ(Input::GetTouch(0).position, Vec2(70, 80));
             EXPECT_TRUE(std::isfinite(Input::GetTouch(0).deltaPosition.x));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        InputFeed::Reset();
        // Created anew for each kind, so its counts cover one row alone.
        LogCapture log;
        c.feedGood();
        // The bad values come after the good one, so accepting any of them would overwrite it or
        // spoil the sum.
        for (float bad : {kNaN, kInf, -kInf}) c.feedBad(bad);
        Frames(1);
        c.expectGood();
        for (int frame = 0; frame < 3; ++frame) {
            // Good values are fed again each frame because scroll lasts for one frame only. The
            // repeated NaN checks that the warning does not come back in later frames.
            c.feedGood();
            c.feedBad(kNaN);
            Frames(1);
            c.expectGood();
        }
        EXPECT_EQ(log.Count("non-finite " + std::string(c.kind)), 1u);
        EXPECT_EQ(log.Lines().size(), 1u);
    }
}

TEST_F(InputTest, NonFiniteTouchStillLiftsButCannotBegin) {
    InputFeed::SetFinger(1, {kNaN, 5}, true);  // nowhere to put it
    Frames(1);
    EXPECT_EQ(Input::TouchCount(), 0);

    InputFeed::SetFinger(2, {20, 20}, true);
    Frames(1);
    // The position is unusable but the lift itself still counts. Dropping the whole event would
    // leave the finger down for good, so the touch ends at its last good position.
    InputFeed::SetFinger(2, {kInf, kInf}, false);
    Frames(1);
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(20, 20));
    Frames(1);
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputTest, ResetForgetsEverything) {
    InputFeed::SetKey("d", true);
    InputFeed::SetMouseButton(0, true);
    InputFeed::SetMousePosition({5, 5});
    InputFeed::SetAcceleration({1, 0, 0});
    InputFeed::SetFinger(1, {1, 1}, true);
    InputFeed::AddScroll(3);
    Frames(10);
    InputFeed::SetKey("d", false);  // pending edge must not survive either
    // Uses up the warning for this name, so that the one counted at the end proves that Reset also
    // forgets which names were reported.
    Input::GetKey("nope");
    InputFeed::Reset();
    // Read with no frame in between: Reset clears the latched state at once. The reads after the
    // next Frames call then show that nothing fed earlier was still waiting.
    EXPECT_FALSE(Input::GetKey("d"));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(Input::MousePosition(), Vec2(0, 0));
    EXPECT_EQ(Input::Acceleration(), Vec3(0, 0, -1));
    EXPECT_EQ(Input::TouchCount(), 0);
    Frames(1);
    EXPECT_EQ(Read("d"), kIdle);
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_EQ(Input::MouseScrollDelta(), Vec2(0, 0));
    LogCapture log;
    Input::GetKey("nope");
    EXPECT_EQ(log.Count("'nope'"), 1u) << "a fresh state reports again";
}

// The tilt keys tilt the device through the feed, so a script's key tilts as SDL's does; they
// are not keys, and a release that changes nothing keeps a sensor's value.
TEST_F(InputTest, TiltKeysFeedTheAccelerationNotTheKeys) {
    struct Step {
        Key key;
        bool down;
        float x;
    };
    // The order matters, since each step builds on the keys left down by the one before: right,
    // both, left alone, none.
    const Step steps[] = {{Input::kTiltRightKey, true, 0.5f},
                          {Input::kTiltLeftKey, true, 0.0f},  // both held cancel out
                          {Input::kTiltRightKey, false, -0.5f},
                          {Input::kTiltLeftKey, false, 0.0f}};
    for (const Step& st : steps) {
        InputFeed::SetKey(st.key, st.down);
        Frames(1);
        EXPECT_NEAR(Input::Acceleration().x, st.x, 1e-4f);
        // The tilt turns the gravity vector instead of adding to it. Simply setting x to 0.5
        // beside z = -1 would give a length of about 1.118.
        EXPECT_NEAR(Input::Acceleration().Length(), 1.0f, 1e-4f);
        EXPECT_FALSE(Input::GetKey(st.key));
    }
    // This vector is about 0.92 long and has x = 0.2, so recomputing the tilt from the keys would
    // visibly replace it.
    InputFeed::SetAcceleration({0.2f, 0, -0.9f});
    InputFeed::SetKey(Input::kTiltLeftKey, false);
    Frames(1);
    EXPECT_EQ(Input::Acceleration(), Vec3(0.2f, 0, -0.9f));
}

// ---- virtual axes ----

class VirtualAxesTest : public InputTest {};

TEST_F(VirtualAxesTest, WithoutPublishersTheEngineAxisIsRead) {
    InputFeed::SetKey("d", true);
    Frames(10);
    // Has speaks for publishers and holds, not for engine axes, so it is false here although
    // GetAxis still finds a value.
    EXPECT_FALSE(VirtualAxes::Has("Horizontal"));
    EXPECT_NEAR(VirtualAxes::GetAxis("Horizontal"), 0.5f, 1e-5f);
}

TEST_F(VirtualAxesTest, ActivePublisherWinsOverInactiveOne) {
    bool panelA = true, panelB = false;
    // The condition is asked again at each read, so flipping the flags below changes the winner
    // without registering anew.
    int a = VirtualAxes::Register("Horizontal", [&] { return panelA; });
    int b = VirtualAxes::Register("Horizontal", [&] { return panelB; });
    VirtualAxes::SetValue(a, 0.25f);
    VirtualAxes::SetValue(b, -0.75f);
    EXPECT_TRUE(VirtualAxes::Has("Horizontal"));
    EXPECT_EQ(VirtualAxes::GetAxis("Horizontal"), 0.25f) << "the newer panel is hidden";

    panelB = true;
    EXPECT_EQ(VirtualAxes::GetAxis("Horizontal"), -0.75f) << "both shown: the newer wins";

    panelA = false;
    panelB = false;
    // Four frames of the key give 4 * -0.05 = -0.2, a value neither panel has set, so it can come
    // only from the keyboard.
    InputFeed::SetKey("left", true);
    Frames(4);
    EXPECT_FALSE(VirtualAxes::Has("Horizontal"));
    EXPECT_NEAR(VirtualAxes::GetAxis("Horizontal"), -0.2f, 1e-5f) << "none shown: keyboard";
}

TEST_F(VirtualAxesTest, AmongActivePublishersTheNewestWinsUntilUnregistered) {
    // A publisher registered without a condition counts as active from the start.
    int older = VirtualAxes::Register("Vertical");
    int newer = VirtualAxes::Register("Vertical");
    int other = VirtualAxes::Register("Horizontal");
    VirtualAxes::SetValue(older, 0.1f);
    VirtualAxes::SetValue(newer, 0.9f);
    VirtualAxes::SetValue(other, -0.4f);
    EXPECT_EQ(VirtualAxes::GetAxis("Vertical"), 0.9f);
    EXPECT_EQ(VirtualAxes::GetAxis("Horizontal"), -0.4f);

    // Removing the newest publisher uncovers the older one, which has kept its own 0.1 all along.
    VirtualAxes::Unregister(newer);
    EXPECT_EQ(VirtualAxes::GetAxis("Vertical"), 0.1f);
    VirtualAxes::Unregister(newer);  // twice is harmless
    VirtualAxes::Unregister(older);
    EXPECT_FALSE(VirtualAxes::Has("Vertical"));
    EXPECT_EQ(VirtualAxes::GetAxis("Vertical"), Input::GetAxis("Vertical"));
    EXPECT_EQ(VirtualAxes::GetAxis("Horizontal"), -0.4f);
}

// With the fallback off the keys reach an axis only through its publishers: a hidden stick's
// axis reads 0 however its engine keys are held, while a shown one and a hold still count.
TEST_F(VirtualAxesTest, WithoutTheEngineFallbackOnlyPublishersAndHoldsCount) {
    bool shown = false;
    int stick = VirtualAxes::Register("Vertical1", [&] { return shown; });
    VirtualAxes::SetValue(stick, 0.75f);
    InputFeed::SetKey("i", true);
    // Thirty frames would give 1.5, so the axis is held at its limit of 1.
    Frames(30);
    EXPECT_EQ(VirtualAxes::GetAxis("Vertical1"), 1.0f) << "fallback on: the keyboard behind the hidden stick";
    VirtualAxes::SetEngineFallback(false);
    EXPECT_EQ(VirtualAxes::GetAxis("Vertical1"), 0.0f);
    EXPECT_EQ(VirtualAxes::GetAxis("Horizontal2"), 0.0f) << "also a name nobody publishes";
    shown = true;
    EXPECT_EQ(VirtualAxes::GetAxis("Vertical1"), 0.75f);
    VirtualAxes::Hold("Vertical2", -0.5f);
    EXPECT_EQ(VirtualAxes::GetAxis("Vertical2"), -0.5f);
    // Reset drops the stick too: shown is still true, so a surviving stick would give 0.75. The
    // engine's key state is untouched, and the held key brings the axis back to 1.
    VirtualAxes::Reset();
    EXPECT_EQ(VirtualAxes::GetAxis("Vertical1"), 1.0f) << "on again after Reset";
}

TEST_F(VirtualAxesTest, HoldWinsOverEverythingUntilReleased) {
    int pad = VirtualAxes::Register("Horizontal");
    VirtualAxes::SetValue(pad, 0.5f);
    VirtualAxes::Hold("Horizontal", -1.0f);
    EXPECT_TRUE(VirtualAxes::IsHeld("Horizontal"));
    EXPECT_EQ(VirtualAxes::GetAxis("Horizontal"), -1.0f);
    int later = VirtualAxes::Register("Horizontal");
    VirtualAxes::SetValue(later, 0.3f);
    EXPECT_EQ(VirtualAxes::GetAxis("Horizontal"), -1.0f) << "a newer publisher does not beat a hold";
    // Holding a name that is already held replaces the value; holds do not stack, so one Release
    // below is enough.
    VirtualAxes::Hold("Horizontal", 0.2f);
    EXPECT_EQ(VirtualAxes::GetAxis("Horizontal"), 0.2f);

    VirtualAxes::Release("Horizontal");
    EXPECT_FALSE(VirtualAxes::IsHeld("Horizontal"));
    // The value set while the hold was on was stored, not dropped, and the newest publisher takes
    // over again: 0.3, not the pad's 0.5.
    EXPECT_EQ(VirtualAxes::GetAxis("Horizontal"), 0.3f);

    // A hold also counts with no publisher at all, and on a name the engine does not know.
    VirtualAxes::Hold("Boom", 0.6f);
    EXPECT_TRUE(VirtualAxes::Has("Boom"));
    EXPECT_EQ(VirtualAxes::GetAxis("Boom"), 0.6f);
    VirtualAxes::Release("Boom");
    // Releasing a name that is no longer held does nothing.
    VirtualAxes::Release("Boom");
}

TEST_F(VirtualAxesTest, OwnAxisOfAHiddenControlReadsZeroQuietly) {
    LogCapture log;
    int stick = VirtualAxes::Register("Boom", [] { return false; });
    VirtualAxes::SetValue(stick, 0.8f);
    EXPECT_FALSE(VirtualAxes::Has("Boom"));
    EXPECT_EQ(VirtualAxes::GetAxis("Boom"), 0.0f);
    VirtualAxes::Unregister(stick);
    // A name that once had a publisher stays known after the last one is gone, so reading it gives
    // 0 without a warning. The name below was never registered and is reported once.
    EXPECT_EQ(VirtualAxes::GetAxis("Boom"), 0.0f);
    EXPECT_TRUE(log.Lines().empty());

    EXPECT_EQ(VirtualAxes::GetAxis("Bucket"), 0.0f);  // nobody knows this one
    EXPECT_EQ(VirtualAxes::GetAxis("Bucket"), 0.0f);
    EXPECT_EQ(log.Count("'Bucket'"), 1u);
}

TEST_F(VirtualAxesTest, NonFiniteValuesAreDroppedWithOneWarning) {
    LogCapture log;
    int pad = VirtualAxes::Register("Horizontal");
    VirtualAxes::SetValue(pad, 0.4f);
    // A bad value leaves the last good one in place. The warning is counted per axis name, so the
    // Vertical hold below gets one of its own.
    for (float bad : {kNaN, kInf, -kInf}) VirtualAxes::SetValue(pad, bad);
    EXPECT_EQ(VirtualAxes::GetAxis("Horizontal"), 0.4f);
    EXPECT_EQ(log.Count("non-finite value for 'Horizontal'"), 1u);

    VirtualAxes::Hold("Vertical", -0.5f);
    VirtualAxes::Hold("Vertical", kNaN);
    VirtualAxes::Hold("Vertical", kNaN);
    EXPECT_EQ(VirtualAxes::GetAxis("Vertical"), -0.5f);
    EXPECT_EQ(log.Count("non-finite value for 'Vertical'"), 1u);

    VirtualAxes::Hold("Steer", kNaN);  // dropped: nothing held
    EXPECT_FALSE(VirtualAxes::IsHeld("Steer"));
}

TEST_F(VirtualAxesTest, StaleIdsNeverTouchOtherPublishers) {
    LogCapture log;
    int old = VirtualAxes::Register("Horizontal");
    VirtualAxes::Unregister(old);
    VirtualAxes::Reset();
    int fresh = VirtualAxes::Register("Horizontal");
    // Ids are not handed out again, even after Reset. If numbering restarted, a control that kept
    // its old id would overwrite the new publisher's value.
    EXPECT_NE(fresh, old);
    VirtualAxes::SetValue(fresh, 0.7f);
    VirtualAxes::SetValue(old, -1.0f);
    VirtualAxes::SetValue(old, -1.0f);
    VirtualAxes::SetValue(12345, -1.0f);
    EXPECT_EQ(VirtualAxes::GetAxis("Horizontal"), 0.7f);
    // Three calls but two ids: the stale one is reported once although it was used twice, and
    // 12345 once.
    EXPECT_EQ(log.Count("not registered"), 2u);
}

TEST_F(VirtualAxesTest, ResetDropsPublishersAndHolds) {
    int pad = VirtualAxes::Register("Vertical");
    VirtualAxes::SetValue(pad, 1.0f);
    VirtualAxes::Hold("Horizontal", 1.0f);
    VirtualAxes::Reset();
    EXPECT_FALSE(VirtualAxes::Has("Vertical"));
    EXPECT_FALSE(VirtualAxes::IsHeld("Horizontal"));
    // With publishers and holds gone, both reads fall through to the engine axes, which are 0
    // because no key was fed.
    EXPECT_EQ(VirtualAxes::GetAxis("Vertical"), 0.0f);
    EXPECT_EQ(VirtualAxes::GetAxis("Horizontal"), 0.0f);
}

}  // namespace
}  // namespace pg
