#pragma once
// Shared pieces of the front-end tests: a fresh engine with the game's scenes, frame stepping,
// lookups by path and a counter of click sounds.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/ScriptDriver.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Operations.h"
#include "engine/ui/Binding.h"
#include "engine/ui/Controls.h"
#include "game/levelflow/EventManager.h"
#include "game/scenes/Scenes.h"

namespace pg {

// Counts ClickSoundEvent raises while it lives.
class ClickCounter : public Object {
public:
    int count = 0;
    ClickCounter() { EventManager::ClickSoundEvent.Subscribe(Event<>::Handler::Of<&ClickCounter::Hit>(this)); }
    ~ClickCounter() override { EventManager::ClickSoundEvent.Unsubscribe(Event<>::Handler::Of<&ClickCounter::Hit>(this)); }
    void Hit() { ++count; }
};

class FrontendFixture : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    Engine& Fresh() {
        engine.reset();
        engine = std::make_unique<Engine>(EngineConfig{});
        RegisterGameScenes();
        return *engine;
    }
    void TearDown() override { engine.reset(); }

    void Frame() { engine->Step(kFrame); }
    void Run(double seconds) { engine->RunSeconds(seconds, kFrame); }
    // A plain load, swapped in at the end of one frame; the next frame runs its first updates.
    void LoadAndSettle(int index) {
        SceneManager::LoadScene(index);
        Frame();
        Frame();
    }
    static SceneObject* At(const std::string& path) { return ScriptDriver::ResolvePath(path); }
    static bool IsActive(const std::string& path) {
        SceneObject* o = At(path);
        EXPECT_NE(o, nullptr) << path;
        return o && o->ActiveInHierarchy();
    }
    static Button* ButtonAt(const std::string& path) {
        SceneObject* o = At(path);
        EXPECT_NE(o, nullptr) << path;
        Button* b = o ? o->GetComponent<Button>() : nullptr;
        EXPECT_NE(b, nullptr) << path;
        return b;
    }
    // Calls an operation by name, as a binding or a script does.
    static bool CallOn(Component* c, const std::string& type, const std::string& op, const OpArg& arg = {}) {
        if (!c) return false;
        UiBinding b{&c->Owner(), type, op, arg};
        return b.Invoke();
    }

    std::unique_ptr<Engine> engine;
};

}  // namespace pg
