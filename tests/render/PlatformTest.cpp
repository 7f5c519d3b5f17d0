// The desktop layer without a window: SDL events into the engine's input, and links opened with
// no shell in between.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/EventPump.h"
#include "engine/platform/UrlOpener.h"

namespace pg {
namespace {

namespace fs = std::filesystem;

// Hands hand-built SDL events to an EventPump and checks what the engine's input and application
// state report, with no window open. The fixture starts an engine on a scene holding a single root
// object; each of its tests makes its own pump, passes events to Handle and steps the engine with
// Frame() before reading Input. The UrlOpener tests do without the fixture: they check how links
// are classified, then launch a real script and read back the arguments it received.
class Pump : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<Engine>();
        // Scene 0 has to be registered before Start(0) asks for it by that number.
        SceneManager::Register({0, "Empty", {[](Scene& s) { s.Create("Root"); }}});
        engine->Start(0);
    }
    void TearDown() override {
        engine->Shutdown();
        engine.reset();
    }
    static SDL_Event KeyEvent(SDL_Keycode k, bool down, bool repeat = false, Uint16 mod = 0) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = k;
        e.key.keysym.mod = mod;
        e.key.repeat = repeat;
        return e;
    }
    // x and y are window points counted from the top left, as SDL reports them; turning them into
    // engine coordinates is left to the pump under test.
    static SDL_Event Button(bool down, int x, int y, Uint8 which = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = which;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    // Input is read after a step: GetKeyDown and GetKeyUp describe the latest frame, while GetKey
    // lasts as long as the key is held.
    void Frame() { engine->Step(1.0 / 60); }
    std::unique_ptr<Engine> engine;
};

TEST_F(Pump, KeysMapToTheEngineKeys) {
    struct Case {
        SDL_Keycode sdl;
        Key key;
    };
    const Case cases[] = {{SDLK_a, Key::A},         {SDLK_z, Key::Z},          {SDLK_0, Key::Alpha0},
                          {SDLK_9, Key::Alpha9},    {SDLK_LEFT, Key::Left},    {SDLK_SPACE, Key::Space},
                          {SDLK_RETURN, Key::Return}, {SDLK_ESCAPE, Key::Escape}, {SDLK_LSHIFT, Key::LeftShift},
                          {SDLK_F1, Key::F1},       {SDLK_F12, Key::F12},      {SDLK_KP_0, Key::Keypad0},
                          {SDLK_KP_9, Key::Keypad9}};
    for (const Case& c : cases) EXPECT_EQ(EventPump::KeyFromSdl(c.sdl), c.key) << SDL_GetKeyName(c.sdl);
    // A key with no engine counterpart gives an empty optional, not some default key.
    EXPECT_EQ(EventPump::KeyFromSdl(SDLK_CAPSLOCK), std::nullopt);

    EventPump pump;
    pump.Handle(KeyEvent(SDLK_w, true));
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(Key::W));
    pump.Handle(KeyEvent(SDLK_w, true, true));  // key repeat is no new press
    // W was never released, so GetKey stays true; a repeat counted as a press would make
    // GetKeyDown true again in this frame.
    Frame();
    EXPECT_TRUE(Input::GetKey(Key::W));
    EXPECT_FALSE(Input::GetKeyDown(Key::W));
    pump.Handle(KeyEvent(SDLK_w, false));
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(Key::W));
}

TEST_F(Pump, MouseIsThePointerInFramePixelsFromTheBottomLeft) {
    EventPump pump;
    // A window of 640x360 points drawn at 1280x720 pixels (a high-density screen).
    pump.SetSizes(640, 360, 1280, 720);
    // The scale is 1280/640 = 2, so x = 100 becomes 200; y = 60 becomes 120 from the top, which is
    // 720 - 120 = 600 from the bottom.
    pump.Handle(Button(true, 100, 60));
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::MousePosition(), (Vec2{200, 600}));
    EXPECT_EQ(Input::TouchCount(), 0) << "on the desktop the mouse is no touch";
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 2;
    // The wheel and the release arrive before the same step, so one frame has to report both. The
    // wheel's 2 is not scaled by the pixel density.
    pump.Handle(wheel);
    pump.Handle(Button(false, 100, 60));
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FLOAT_EQ(Input::MouseScrollDelta().y, 2.0f);
}

TEST_F(Pump, OnAPhoneTheMouseIsATouchAndTwoKeysTilt) {
    EventPump pump({.phone = true});
    pump.SetSizes(1280, 720, 1280, 720);
    // Points and pixels are the same size here, so only the flip applies: 720 - 700 = 20.
    pump.Handle(Button(true, 300, 700));
    Frame();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, (Vec2{300, 20}));
    EXPECT_FALSE(Input::GetMouseButton(0)) << "the button went to the touch";
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 340;
    move.motion.y = 700;
    // Marks the left button as still held during the motion, as SDL does in a real drag.
    move.motion.state = SDL_BUTTON_LMASK;
    pump.Handle(move);
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    pump.Handle(Button(false, 340, 700));
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);

    EXPECT_EQ(Input::Acceleration(), (Vec3{0, 0, -1})) << "flat before any tilt";
    pump.Handle(KeyEvent(SDLK_x, true));
    Frame();
    EXPECT_NEAR(Input::Acceleration().x, 0.5f, 1e-4f);
    EXPECT_FALSE(Input::GetKey(Key::X)) << "a tilt key is not a key press";
    // X adds 0.5 and Z takes 0.5 away, giving 0. Releasing X below must leave Z's -0.5, so the
    // pump has to track the two keys separately and not just the last one pressed.
    pump.Handle(KeyEvent(SDLK_z, true));
    Frame();
    EXPECT_NEAR(Input::Acceleration().x, 0.0f, 1e-4f) << "both held cancel out";
    pump.Handle(KeyEvent(SDLK_x, false));
    Frame();
    EXPECT_NEAR(Input::Acceleration().x, -0.5f, 1e-4f);
}

TEST_F(Pump, WindowEventsQuitResizeToggleAndReleaseOnFocusLoss) {
    EventPump pump;
    int resizes = 0, toggles = 0;
    pump.onResize = [&] { ++resizes; };
    pump.onToggleFullscreen = [&] { ++toggles; };
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    pump.Handle(e);
    EXPECT_EQ(resizes, 1);
    // F11 and Alt+Return toggle once each and plain Return adds nothing, hence the count of 2.
    pump.Handle(KeyEvent(SDLK_F11, true));
    pump.Handle(KeyEvent(SDLK_RETURN, true, false, KMOD_LALT));
    pump.Handle(KeyEvent(SDLK_RETURN, true));  // plain Return is a key
    EXPECT_EQ(toggles, 2);
    pump.Handle(KeyEvent(SDLK_d, true));
    Frame();
    ASSERT_TRUE(Input::GetKey(Key::D));
    // The event keeps its SDL_WINDOWEVENT type and only the sub-event changes. No key-up for D is
    // ever sent, so the release can come only from the focus loss.
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    pump.Handle(e);
    Frame();
    EXPECT_FALSE(Input::GetKey(Key::D)) << "no key stays stuck after the window loses focus";
    EXPECT_FALSE(Application::QuitRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // No frame follows: the request must be visible as soon as Handle returns.
    pump.Handle(quit);
    EXPECT_TRUE(Application::QuitRequested());
}

TEST_F(Pump, AScriptedRunIgnoresTheDevices) {
    EventPump pump({.deviceInput = false});
    pump.Handle(KeyEvent(SDLK_w, true));
    pump.Handle(Button(true, 10, 10));
    Frame();
    EXPECT_FALSE(Input::GetKey(Key::W));
    EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST(UrlOpener, OnlyWebLinksAreOpened) {
    struct Case {
        const char* url;
        UrlAction action;
    };
    // The scheme matches in either case, but it must start the string and be followed by more than
    // a bare colon. A line break anywhere, or a leading dash that a program could read as an
    // option, keeps a link from being opened.
    const Case cases[] = {{"https://example.org/games", UrlAction::Open},
                          {"HTTP://example.org", UrlAction::Open},
                          {"market://details?id=com.example.game", UrlAction::LogOnly},
                          {"file:///etc/passwd", UrlAction::LogOnly},
                          {"http:", UrlAction::LogOnly},
                          {"https://example.org/\nrm -rf", UrlAction::LogOnly},
                          {"-https://x", UrlAction::LogOnly},
                          {"no scheme at all", UrlAction::LogOnly}};
    for (const Case& c : cases) EXPECT_EQ(DesktopUrlAction(c.url), c.action) << c.url;
}

// The link reaches the program as one argument, exactly as written: quotes, semicolons and
// $(...) in it run nothing.
TEST(UrlOpener, StartsTheProgramWithTheLinkAsOneArgumentAndNoShell) {
    Engine engine;
    // The process id keeps simultaneous runs apart, and remove_all clears what an earlier run with
    // the same id may have left.
    fs::path dir = fs::temp_directory_path() / ("pg-url-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path program = dir / "fake-opener";
    fs::path out = dir / "args";
    fs::path canary = dir / "canary";
    {
        // The inner block closes the stream before the launch, so the script is fully written;
        // Linux refuses to execute a file still open for writing.
        std::ofstream p(program);
        // The script records its argument count, a bar and its first argument, with no newline at
        // the end.
        p << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << out.string() << "'\n";
    }
    fs::permissions(program, fs::perms::owner_all);
    // A shell parsing this link would run one of the touch commands and create the canary file.
    const std::string url = "https://example.org/a?b=1;touch " + canary.string() + "&c=$(touch " + canary.string() + ")'\"";
    InstallDesktopUrlOpener(program.string());
    ASSERT_TRUE(Application::OpenURL(url));
    // The program runs on its own after OpenURL returns, so its output is polled for up to 200 x
    // 10 ms = 2 s.
    for (int i = 0; i < 200 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The shell's redirection creates the file before printf fills it, so existing does not yet
    // mean complete.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(out);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, "1|" + url);
    EXPECT_FALSE(fs::exists(canary));

    LogCapture log;
    // With the first output gone, a new file can only mean that the second link launched the
    // program.
    fs::remove(out);
    // OpenURL returns true even for a link that is only logged.
    ASSERT_TRUE(Application::OpenURL("market://details?id=com.example.game"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(fs::exists(out)) << "a store link has nowhere to go on the desktop";
    EXPECT_TRUE(log.Contains("market://details?id=com.example.game"));
    // The opener is set application-wide, so it is cleared before the script it points to is
    // deleted.
    Application::SetUrlOpener(nullptr);
    fs::remove_all(dir);
}

TEST(UrlOpener, AMissingProgramIsNoCrash) {
    // True means that the child was started, so a caller cannot learn from it whether the link was
    // opened.
    EXPECT_TRUE(LaunchDetached("/nonexistent/opener", "https://example.org"))
        << "the launch itself succeeds; the missing program only ends its own child";
}

}  // namespace
}  // namespace pg
