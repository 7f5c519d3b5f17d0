#include "engine/audio/SynthClips.h"

#include <cmath>
#include <functional>
#include <map>
#include <mutex>

namespace pg {
namespace {

constexpr float kTau = 6.28318530718f;
constexpr int kRate = SynthClips::kSampleRate;

std::shared_ptr<AudioClip> Make(const std::string& name, float seconds, const std::function<float(float t)>& wave) {
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->sampleRate = kRate;
    c->pcm.resize(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < c->pcm.size(); ++i) c->pcm[i] = AudioClip::ToPcm(wave(static_cast<float>(i) / kRate));
    return c;
}

// Deterministic noise in -1..1.
float Noise(uint32_t i) {
    i = (i ^ 61u) ^ (i >> 16);
    i *= 9u;
    i ^= i >> 4;
    i *= 0x27d4eb2du;
    i ^= i >> 15;
    return static_cast<float>(i & 0xffff) / 32767.5f - 1.0f;
}

// One second, every partial a whole number of hertz, so the loop has no seam. At pitch 1 it is a
// diesel at idle: 30 firing pulses a second over a low rumble.
std::shared_ptr<AudioClip> EngineHum() {
    return Make("engine", 1.0f, [](float t) {
        float firing = 0.5f + 0.5f * std::sin(kTau * 30 * t);
        float body = 0.55f * std::sin(kTau * 60 * t) + 0.3f * std::sin(kTau * 90 * t + 0.5f) + 0.18f * std::sin(kTau * 150 * t);
        float rumble = 0.2f * std::sin(kTau * 30 * t);
        return 0.45f * (body * (0.4f + 0.6f * firing * firing) + rumble);
    });
}

std::shared_ptr<AudioClip> TurbineWhine() {
    return Make("turbine", 1.0f, [](float t) {
        float whine = 0.5f * std::sin(kTau * 1200 * t) + 0.25f * std::sin(kTau * 2400 * t) + 0.1f * std::sin(kTau * 3600 * t);
        float hiss = 0.12f * Noise(static_cast<uint32_t>(t * kRate));
        return 0.3f * (whine + hiss);
    });
}

std::shared_ptr<AudioClip> Click() {
    return Make("click", 0.04f, [](float t) {
        float env = std::exp(-t * 180.0f);
        return 0.8f * env * (0.7f * std::sin(kTau * 2200 * t) + 0.3f * Noise(static_cast<uint32_t>(t * kRate) + 7));
    });
}

// Wind over open ground: low-passed noise that swells twice over the loop, quiet under the music.
std::shared_ptr<AudioClip> Ambience() {
    auto c = std::make_shared<AudioClip>();
    c->name = "ambience";
    c->sampleRate = kRate;
    const size_t n = static_cast<size_t>(6.0f * kRate);
    // The loop's ends meet through a short fade, so the wrap does not click.
    const size_t fade = kRate / 20;
    c->pcm.resize(n);
    float lp = 0, lp2 = 0;
    for (size_t i = 0; i < n; ++i) {
        lp += 0.02f * (Noise(static_cast<uint32_t>(i) + 99) - lp);
        lp2 += 0.02f * (lp - lp2);
        float t = static_cast<float>(i) / static_cast<float>(n);
        float swell = 0.6f + 0.4f * std::sin(kTau * 2 * t);
        float v = 1.6f * lp2 * swell;
        if (i < fade) v *= static_cast<float>(i) / fade;
        if (n - 1 - i < fade) v *= static_cast<float>(n - 1 - i) / fade;
        c->pcm[i] = AudioClip::ToPcm(v);
    }
    return c;
}

float NoteHz(int midi) { return 440.0f * std::pow(2.0f, (midi - 69) / 12.0f); }

// A small loop of chords, bass and melody. `chords` are the roots (midi) of each bar.
std::shared_ptr<AudioClip> Song(const std::string& name, float bpm, const std::vector<int>& roots, const std::vector<int>& melody,
                                bool minorThird) {
    const float beat = 60.0f / bpm;
    const float bar = beat * 4;
    const float seconds = bar * static_cast<float>(roots.size());
    const float step = beat / 2;  // melody in eighths
    return Make(name, seconds, [=](float t) {
        int b = static_cast<int>(t / bar) % static_cast<int>(roots.size());
        float inBar = std::fmod(t, bar);
        int root = roots[b];
        // Pad: a soft triad, faded at the edges of each bar so bars join without clicks.
        float padEnv = std::min(1.0f, std::min(inBar, bar - inBar) * 8.0f);
        float pad = 0;
        for (int iv : {0, minorThird ? 3 : 4, 7}) pad += std::sin(kTau * NoteHz(root + 12 + iv) * t);
        pad *= 0.08f * padEnv;
        // Bass on every beat.
        float inBeat = std::fmod(t, beat);
        float bass = 0.28f * std::exp(-inBeat * 5.0f) * std::sin(kTau * NoteHz(root - 12) * t);
        // Melody: a soft square note every eighth, the note from the table (negative is a rest).
        int s = static_cast<int>(t / step) % static_cast<int>(melody.size());
        float inStep = std::fmod(t, step);
        float mel = 0;
        if (melody[s] >= 0) {
            float hz = NoteHz(root + 12 + melody[s]);
            float ph = std::fmod(hz * t, 1.0f);
            float sq = ph < 0.5f ? 1.0f : -1.0f;
            float tri = 4.0f * std::fabs(ph - 0.5f) - 1.0f;
            mel = 0.12f * (0.35f * sq + 0.65f * tri) * std::exp(-inStep * 6.0f) * std::min(1.0f, inStep * 200.0f);
        }
        // The loop's own ends fade over a few milliseconds.
        float edge = std::min(1.0f, std::min(t, seconds - t) * 200.0f);
        return (pad + bass + mel) * edge;
    });
}

struct Maker {
    std::function<std::shared_ptr<AudioClip>()> make;
    // Made by Prepare and kept for the process: the clips the scenes play. The others are made
    // when first asked for and kept only while something holds them (a song is a megabyte or two).
    bool atStart = true;
};

const std::map<std::string, Maker>& Makers() {
    static const std::map<std::string, Maker> m = {
        {"engine", {EngineHum}},
        {"turbine", {TurbineWhine}},
        {"click", {Click}},
        {"ambience", {Ambience}},
        {"music", {[] { return Song("music", 96, {57, 53, 48, 55}, {0, -1, 7, 4, 12, -1, 7, 4, 0, 2, 4, 7, 4, -1, 2, -1}, true); }}},
        {"gamemusic",
         {[] { return Song("gamemusic", 118, {48, 53, 55, 48, 45, 53, 55, 55}, {0, 4, 7, 4, 9, 7, 4, 2, 0, -1, 0, 2, 4, -1, 7, -1}, false); },
          false}},
    };
    return m;
}

struct Cache {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const AudioClip>> kept;
    std::map<std::string, std::weak_ptr<const AudioClip>> lent;
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

}  // namespace

std::shared_ptr<const AudioClip> SynthClips::Get(const std::string& name) {
    Cache& c = TheCache();
    std::lock_guard lock(c.mutex);
    if (auto it = c.kept.find(name); it != c.kept.end()) return it->second;
    if (auto it = c.lent.find(name); it != c.lent.end())
        if (auto clip = it->second.lock()) return clip;
    auto maker = Makers().find(name);
    if (maker == Makers().end()) return nullptr;
    std::shared_ptr<const AudioClip> clip = maker->second.make();
    if (maker->second.atStart)
        c.kept[name] = clip;
    else
        c.lent[name] = clip;
    return clip;
}

bool SynthClips::Held(const std::string& name) {
    Cache& c = TheCache();
    std::lock_guard lock(c.mutex);
    auto it = c.lent.find(name);
    return c.kept.count(name) || (it != c.lent.end() && !it->second.expired());
}

const std::vector<std::string>& SynthClips::Names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (auto& [k, _] : Makers()) v.push_back(k);
        return v;
    }();
    return names;
}

void SynthClips::Prepare() {
    for (auto& [name, maker] : Makers())
        if (maker.atStart) Get(name);
}

}  // namespace pg
