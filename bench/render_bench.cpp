// Frames of the game scene drawn at 1280x720 through the real window and GL renderer (SDL's
// offscreen driver when there is no display), beside the cheapest frame that touches every pixel
// once: one full-screen textured quad, drawn into an off-screen frame and shown the same way.
// Printed per case: frames a second (wall clock), CPU ms a frame (the whole process, the
// renderer's worker threads included, and the main thread alone, where the software renderer also
// shades vertices and sets up triangles), the ratio to the quad, the triangles and draws, and the process's resident size
// and heap in use at the end of the case, with the part of the resident size that is the GL
// driver's own code (llvmpipe and LLVM). Never asserted.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <memory>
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

// The game scene with its machine at work: arg 0 is the level, arg 1 the play (0 driving, 1 digging).
void BM_GameSceneFrame720p(benchmark::State& state) {
    pg::Log::SetEcho(false);
    pg::EngineConfig config;
    config.headless = false;
    config.dataDir = g_dataDir->Path() / "render";
    pg::Engine engine(config);
    pg::RegisterGameScenes();
    pg::DesktopConfig dc;
    dc.window.vsync = false;
    dc.input.deviceInput = false;
    std::string error;
    auto desktop = pg::Desktop::Open(engine, dc, error);
    if (!desktop) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    const int level = static_cast<int>(state.range(0));
    const auto play = state.range(1) ? bench::Play::Digging : bench::Play::Driving;
    if (!bench::StartWorking(engine, level, play)) {
        state.SkipWithError("the level's controls were not found");
        return;
    }
    auto frame = [&] {
        if (play == bench::Play::Driving) bench::HoldPace();
        engine.Step(bench::kFrame);
    };
    for (int i = 0; i < 60; ++i) frame();
    MeasureFrames(state, frame);
    // Read with the scene, the window and the renderer still up, as a player's game holds them.
    state.counters["resident_MB"] = bench::StatusMb("VmRSS");
    state.counters["heap_MB"] = bench::HeapMb();
    // Of the resident size: the pages of the software GL driver and the compiler it runs.
    state.counters["gl_code_MB"] = bench::MappedFilesMb({"/libLLVM", "/dri/"});
    const auto& stats = desktop->Renderer().Stats();
    state.counters["triangles"] = static_cast<double>(stats.triangles);
    state.counters["draws"] = stats.drawCalls;
    state.counters["sprite_draws"] = stats.spriteDraws;
    state.counters["coarse_chunks"] = stats.terrainChunksCoarse;
    if (play == bench::Play::Digging) state.counters["digging"] = pg::ExcavatorDiging::isdigg ? 1 : 0;
    state.SetLabel("level " + std::to_string(level) + (play == bench::Play::Digging ? " digging, " : " driving, ") +
                   std::to_string(desktop->Renderer().FrameWidth()) + "x" + std::to_string(desktop->Renderer().FrameHeight()));
    bench::StopWorking();
    engine.Shutdown();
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
                    "%.0f triangles, %.0f draws (%.0f of sprites); resident %.0f MB (heap %.0f MB, GL driver code %.0f MB)\n",
                    name.c_str(), counter("fps"), counter("cpu_ms"), counter("main_cpu_ms"), quad, quad > 0 ? t / quad : 0.0,
                    counter("triangles"), counter("draws"), counter("sprite_draws"), counter("resident_MB"), counter("heap_MB"),
                    counter("gl_code_MB"));
    }
    benchmark::Shutdown();
    return bench::StopRequested() ? 143 : 0;
}
