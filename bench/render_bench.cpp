// Frames of the game scene drawn at 1280x720 through the real window and GL renderer (SDL's
// offscreen driver when there is no display), beside the cheapest frame that touches every pixel
// once: one full-screen textured quad, drawn into an off-screen frame and shown the same way.
// Printed per case: frames a second (wall clock), CPU ms a frame (the whole process, the
// renderer's worker threads included, and the main thread alone, where the software renderer also
// shades vertices and sets up triangles), the ratio to the quad, the triangles and draws, and the resident size and
// heap in use with the scene up, with the part of the resident size that is the GL driver's own
// code (llvmpipe and LLVM). The resident size is read in a process of the game scene alone (this
// program run again with --resident-of), as a player's game holds it: this process also holds
// what the baseline and the cases before left behind, printed beside it. Never asserted.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchGame.h"
#include "bench/BenchSupport.h"
#include "engine/core/Log.h"
#include "engine/platform/Desktop.h"
#include "engine/render/gl/GL.h"
#include "engine/platform/Window.h"
#include "game/machines/ExcavatorDiging.h"

namespace {

bench::TempDir* g_dataDir = nullptr;

double CpuSeconds(int who) {
    rusage u{};
    getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// What the process holds, in MB.
struct Memory {
    double resident = 0, heap = 0, glCode = 0;
};

Memory ReadMemory() {
    // Of the resident size: the pages of the software GL driver and the compiler it runs.
    return {bench::StatusMb("VmRSS"), bench::HeapMb(), bench::MappedFilesMb({"/libLLVM", "/dri/"})};
}

// Runs this program again as `args` and returns what it printed, empty when it failed.
std::string RunSelf(const std::vector<std::string>& args) {
    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buf[256];
    bool passedOn = false;
    while (!failed) {
        // A stop asked of this program is passed on, and the run ends as soon as it does.
        if (bench::StopRequested() && !passedOn) {
            kill(pid, SIGTERM);
            passedOn = true;
        }
        pollfd wait{out[0], POLLIN, 0};
        if (poll(&wait, 1, 100) <= 0) continue;
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    int status = 0;
    if (failed || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    return text;
}

// Runs `frame` for every iteration and adds the frame-rate and CPU counters.
template <typename Frame>
void MeasureFrames(benchmark::State& state, Frame frame) {
    const double cpu0 = CpuSeconds(RUSAGE_SELF), main0 = CpuSeconds(RUSAGE_THREAD);
    for (auto _ : state) {
        if (bench::Stopping(state)) break;
        frame();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["cpu_ms"] = frames > 0 ? (CpuSeconds(RUSAGE_SELF) - cpu0) * 1000.0 / frames : 0;
    state.counters["main_cpu_ms"] = frames > 0 ? (CpuSeconds(RUSAGE_THREAD) - main0) * 1000.0 / frames : 0;
}

constexpr const char* kQuadVertex = R"(#version 330 core
out vec2 vUv;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";
constexpr const char* kQuadFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uTexture;
out vec4 oColor;
void main() { oColor = texture(uTexture, vUv * 8.0); }
)";

unsigned Stage(unsigned kind, const char* source) {
    unsigned s = pg::gl::CreateShader(kind);
    pg::gl::ShaderSource(s, 1, &source, nullptr);
    pg::gl::CompileShader(s);
    return s;
}

// The baseline: clear, one textured triangle covering the frame, copy to the window, swap.
void BM_BaselineQuad720p(benchmark::State& state) {
    pg::Log::SetEcho(false);
    pg::WindowConfig wc;
    wc.vsync = false;
    std::string error;
    auto window = pg::Window::Open(wc, error);
    if (!window) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    if (window->IsGles()) {
        state.SkipWithError("the baseline's shaders are written for a core context");
        return;
    }
    namespace gl = pg::gl;
    const int w = 1280, h = 720;
    unsigned program = gl::CreateProgram(), vs = Stage(GL_VERTEX_SHADER, kQuadVertex), fs = Stage(GL_FRAGMENT_SHADER, kQuadFragment);
    gl::AttachShader(program, vs);
    gl::AttachShader(program, fs);
    gl::LinkProgram(program);
    unsigned vao = 0, tex = 0, fbo = 0, rb[2] = {};
    gl::GenVertexArrays(1, &vao);
    std::vector<uint8_t> texels(128 * 128 * 4);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
    gl::GenTextures(1, &tex);
    gl::BindTexture(GL_TEXTURE_2D, tex);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 128, 128, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::GenFramebuffers(1, &fbo);
    gl::GenRenderbuffers(2, rb);
    gl::BindRenderbuffer(GL_RENDERBUFFER, rb[0]);
    gl::RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    gl::BindRenderbuffer(GL_RENDERBUFFER, rb[1]);
    gl::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    gl::BindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb[0]);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb[1]);
    MeasureFrames(state, [&] {
        gl::BindFramebuffer(GL_FRAMEBUFFER, fbo);
        gl::Viewport(0, 0, w, h);
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl::UseProgram(program);
        gl::BindVertexArray(vao);
        gl::DrawArrays(GL_TRIANGLES, 0, 3);
        int dw = 0, dh = 0;
        window->DrawableSize(dw, dh);
        gl::BindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        gl::BlitFramebuffer(0, 0, w, h, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        window->Swap();
    });
    state.SetLabel("1280x720");
    gl::DeleteFramebuffers(1, &fbo);
    gl::DeleteRenderbuffers(2, rb);
    gl::DeleteTextures(1, &tex);
    gl::DeleteVertexArrays(1, &vao);
    gl::DeleteShader(vs);
    gl::DeleteShader(fs);
    gl::DeleteProgram(program);
}
BENCHMARK(BM_BaselineQuad720p)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// A level's game scene in the window with its machine at work.
struct SceneCase {
    int level = 1;
    bench::Play play = bench::Play::Driving;
    std::filesystem::path dataDir;
};

// Opens the window, starts the case's machine working and runs `use(desktop, frame)`,
// where `frame()` steps one frame as the case plays it. False with `error` set when the scene
// did not come up.
template <typename Use>
bool WithScene(const SceneCase& c, std::string& error, Use use) {
    pg::Log::SetEcho(false);
    pg::EngineConfig config;
    config.headless = false;
    config.dataDir = c.dataDir;
    pg::Engine engine(config);
    pg::RegisterGameScenes();
    pg::DesktopConfig dc;
    dc.window.vsync = false;
    dc.input.deviceInput = false;
    auto desktop = pg::Desktop::Open(engine, dc, error);
    if (!desktop) {
        error = "no window: " + error;
        return false;
    }
    if (!bench::StartWorking(engine, c.level, c.play)) {
        error = "the level's controls were not found";
        return false;
    }
    auto frame = [&] {
        if (c.play == bench::Play::Driving) bench::HoldPace();
        engine.Step(bench::kFrame);
    };
    for (int i = 0; i < 60; ++i) frame();
    use(*desktop, frame);
    bench::StopWorking();
    engine.Shutdown();
    return true;
}

constexpr int kAloneFrames = 1200;

// The case's scene alone in this process (run as --resident-of=LEVEL/PLAY --data-dir=DIR): its
// frames for 20 s of play, then what the process holds, printed as "resident heap gl_code".
int ReportResidentOf(const char* which, const char* dataDir) {
    SceneCase c;
    int play = 0;
    if (std::sscanf(which, "%d/%d", &c.level, &play) != 2) {
        std::fprintf(stderr, "--resident-of wants LEVEL/PLAY, not %s\n", which);
        return 2;
    }
    c.play = play ? bench::Play::Digging : bench::Play::Driving;
    c.dataDir = dataDir;
    Memory m;
    std::string error;
    const bool up = WithScene(c, error, [&](pg::Desktop&, auto& frame) {
        for (int i = 0; i < kAloneFrames && !bench::StopRequested(); ++i) frame();
        m = ReadMemory();
    });
    if (!up) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (bench::StopRequested()) return 143;
    std::printf("%.1f %.1f %.1f\n", m.resident, m.heap, m.glCode);
    return 0;
}

// The last frame's draw counters and the case's label.
void Report(benchmark::State& state, pg::Desktop& desktop, const SceneCase& c) {
    const auto& stats = desktop.Renderer().Stats();
    state.counters["triangles"] = static_cast<double>(stats.triangles);
    state.counters["draws"] = stats.drawCalls;
    state.counters["sprite_draws"] = stats.spriteDraws;
    state.counters["coarse_chunks"] = stats.terrainChunksCoarse;
    const bool digging = c.play == bench::Play::Digging;
    if (digging) state.counters["digging"] = pg::ExcavatorDiging::isdigg ? 1 : 0;
    state.SetLabel("level " + std::to_string(c.level) + (digging ? " digging, " : " driving, ") +
                   std::to_string(desktop.Renderer().FrameWidth()) + "x" + std::to_string(desktop.Renderer().FrameHeight()));
}

// The game scene with its machine at work: arg 0 is the level, arg 1 the play (0 driving, 1 digging).
void BM_GameSceneFrame720p(benchmark::State& state) {
    SceneCase c;
    c.level = static_cast<int>(state.range(0));
    c.play = state.range(1) ? bench::Play::Digging : bench::Play::Driving;
    c.dataDir = g_dataDir->Path() / "render";
    std::string error;
    const bool up = WithScene(c, error, [&](pg::Desktop& desktop, auto& frame) {
        MeasureFrames(state, frame);
        // Read with the scene, the window and the renderer still up.
        state.counters["here_resident_MB"] = ReadMemory().resident;
        Report(state, desktop, c);
    });
    if (!up) {
        state.SkipWithError(error.c_str());
        return;
    }
    if (bench::Stopping(state)) return;
    // Once a case: the figure does not depend on how many frames a run of the case timed.
    static std::map<std::string, Memory> alone;
    const std::string which = std::to_string(c.level) + "/" + std::to_string(state.range(1));
    if (!alone.count(which)) {
        const std::string own = RunSelf({"render_bench", "--resident-of=" + which,
                                         "--data-dir=" + (g_dataDir->Path() / ("alone-" + std::to_string(c.level) + "-" + std::to_string(state.range(1)))).string()});
        if (bench::Stopping(state)) return;
        Memory read;
        if (std::sscanf(own.c_str(), "%lf %lf %lf", &read.resident, &read.heap, &read.glCode) != 3) {
            state.SkipWithError("the scene alone in a process of its own did not report its memory");
            return;
        }
        alone[which] = read;
    }
    const Memory& m = alone[which];
    state.counters["resident_MB"] = m.resident;
    state.counters["heap_MB"] = m.heap;
    state.counters["gl_code_MB"] = m.glCode;
}

BENCHMARK(BM_GameSceneFrame720p)
    ->Args({1, 0})
    ->Args({3, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    bench::InstallStopHandler();
    if (argc == 3 && std::strncmp(argv[1], "--resident-of=", 14) == 0 && std::strncmp(argv[2], "--data-dir=", 11) == 0)
        return ReportResidentOf(argv[1] + 14, argv[2] + 11);
    bench::TempDir dir("pitgrove-render-bench");
    g_dataDir = &dir;
    benchmark::Initialize(&argc, argv);
    bench::RememberingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double quad = reporter.Time("BM_BaselineQuad720p");
    for (const auto& [name, t] : reporter.times) {
        if (name.rfind("BM_GameSceneFrame720p", 0) != 0) continue;
        const auto& c = reporter.counters[name];
        auto counter = [&c](const char* k) { return c.count(k) ? c.at(k) : 0.0; };
        std::printf("%s: %.1f fps, %.2f CPU ms a frame (main thread %.2f); baseline quad %.2f ms a frame: ratio %.2f; "
                    "%.0f triangles, %.0f draws (%.0f of sprites); resident %.0f MB alone in a process (heap %.0f MB, GL driver code %.0f MB), "
                    "%.0f MB here after the cases before\n",
                    name.c_str(), counter("fps"), counter("cpu_ms"), counter("main_cpu_ms"), quad, quad > 0 ? t / quad : 0.0,
                    counter("triangles"), counter("draws"), counter("sprite_draws"), counter("resident_MB"), counter("heap_MB"),
                    counter("gl_code_MB"), counter("here_resident_MB"));
    }
    benchmark::Shutdown();
    return bench::StopRequested() ? 143 : 0;
}
