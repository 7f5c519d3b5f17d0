// The software mixer and the bridge from AudioSource components to its voices, mixed into plain
// buffers: no sound device is needed.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/audio/AudioSource.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/MixerSources.h"
#include "engine/audio/SynthClips.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace pg {
namespace {

std::shared_ptr<AudioClip> Constant(float value, int samples, int rate = 48000) {
    auto c = std::make_shared<AudioClip>();
    c->sampleRate = rate;
    c->samples.assign(static_cast<size_t>(samples), value);
    return c;
}

// A ramp 0, 1, 2 ... scaled small, to see where the read position is.
std::shared_ptr<AudioClip> Ramp(int samples) {
    auto c = std::make_shared<AudioClip>();
    for (int i = 0; i < samples; ++i) c->samples.push_back(static_cast<float>(i) / 1000.0f);
    return c;
}

std::vector<float> MixFrames(Mixer& m, int frames) {
    std::vector<float> out(static_cast<size_t>(frames) * 2, 99.0f);
    m.Mix(out.data(), frames);
    return out;
}

TEST(Mixer, PitchResamplesTheClip) {
    // Reading a ramp at pitch p advances p samples a frame: the value at frame f is f * p.
    struct Case {
        float pitch;
        int clipRate;
    };
    for (Case c : {Case{1.0f, 48000}, Case{2.0f, 48000}, Case{0.5f, 48000}, Case{1.0f, 24000}}) {
        Mixer m(48000);
        auto clip = Ramp(1000);
        clip->sampleRate = c.clipRate;
        m.Play(clip, 1.0f, c.pitch);
        auto out = MixFrames(m, 100);
        const float step = c.pitch * c.clipRate / 48000.0f;
        for (int f : {0, 10, 51, 99}) EXPECT_NEAR(out[2 * f], f * step / 1000.0f, 1e-4f) << "pitch " << c.pitch << " frame " << f;
        EXPECT_FLOAT_EQ(out[2 * 10], out[2 * 10 + 1]) << "centred: both channels alike";
    }
}

TEST(Mixer, OneShotEndsAndFreesItsVoiceWhileALoopWraps) {
    Mixer m(48000);
    Mixer::VoiceId once = m.Play(Constant(0.25f, 10), 1.0f, 1.0f, false);
    Mixer::VoiceId loop = m.Play(Constant(0.5f, 10), 1.0f, 1.0f, true);
    ASSERT_NE(once, 0u);
    ASSERT_NE(loop, 0u);
    auto out = MixFrames(m, 30);
    EXPECT_NEAR(out[2 * 5], 0.75f, 1e-5f);   // both sound
    EXPECT_NEAR(out[2 * 25], 0.5f, 1e-5f);   // the one-shot is over, the loop goes round
    EXPECT_FALSE(m.IsPlaying(once));
    EXPECT_TRUE(m.IsPlaying(loop));
    EXPECT_EQ(m.VoiceCount(), 1);
}

TEST(Mixer, VolumesMultiplyAndBadValuesAreIgnored) {
    Mixer m(48000);
    Mixer::VoiceId v = m.Play(Constant(0.5f, 48000), 0.5f, 1.0f, true);
    m.SetMasterVolume(0.5f);
    EXPECT_NEAR(MixFrames(m, 4)[0], 0.125f, 1e-5f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    m.SetVolume(v, nan);
    m.SetPitch(v, std::numeric_limits<float>::infinity());
    m.SetMasterVolume(nan);
    EXPECT_NEAR(MixFrames(m, 4)[0], 0.125f, 1e-5f) << "NaN and infinity change nothing";
    m.SetVolume(v, 7.0f);
    m.SetMasterVolume(-1.0f);
    EXPECT_FLOAT_EQ(MixFrames(m, 4)[0], 0.0f) << "master clamped to 0";
    m.SetMasterVolume(1.0f);
    EXPECT_NEAR(MixFrames(m, 4)[0], 0.5f, 1e-5f) << "voice volume clamped to 1";
}

TEST(Mixer, PauseKeepsThePlaceAndPanMovesBetweenChannels) {
    Mixer m(48000);
    Mixer::VoiceId v = m.Play(Ramp(1000), 1.0f, 1.0f, false, -1.0f);
    auto out = MixFrames(m, 10);
    EXPECT_GT(out[2 * 9], 0.0f);
    EXPECT_NEAR(out[2 * 9 + 1], 0.0f, 1e-6f) << "hard left: nothing on the right";
    m.SetPaused(v, true);
    EXPECT_FLOAT_EQ(MixFrames(m, 10)[0], 0.0f);
    m.SetPaused(v, false);
    m.SetAllPaused(true);
    EXPECT_FLOAT_EQ(MixFrames(m, 10)[0], 0.0f);
    m.SetAllPaused(false);
    m.SetPan(v, 1.0f);
    out = MixFrames(m, 1);
    EXPECT_NEAR(out[1], 10.0f / 1000.0f * std::sqrt(2.0f), 1e-4f) << "resumes at frame 10, hard right";
}

TEST(Mixer, ManyLoudVoicesStayWithinFullScaleAndQuietOnesPassUntouched) {
    Mixer m(48000);
    for (int i = 0; i < 8; ++i) m.Play(Constant(0.9f, 100), 1.0f, 1.0f, true);
    for (float s : MixFrames(m, 50)) {
        EXPECT_LE(s, 1.0f);
        EXPECT_GE(s, -1.0f);
    }
    Mixer quiet(48000);
    quiet.Play(Constant(0.3f, 100));
    EXPECT_FLOAT_EQ(MixFrames(quiet, 1)[0], 0.3f);
}

TEST(Mixer, RefusesEmptyClipsAndVoicesPastTheLimit) {
    Mixer m(48000);
    EXPECT_EQ(m.Play(nullptr), 0u);
    EXPECT_EQ(m.Play(std::make_shared<AudioClip>()), 0u);
    for (int i = 0; i < Mixer::kMaxVoices; ++i) ASSERT_NE(m.Play(Constant(0.01f, 10), 1, 1, true), 0u);
    EXPECT_EQ(m.Play(Constant(0.01f, 10)), 0u);
    EXPECT_EQ(m.VoiceCount(), Mixer::kMaxVoices);
}

TEST(SynthClips, EveryClipIsMadeAudibleFiniteAndTheSameEachTime) {
    for (const std::string& name : SynthClips::Names()) {
        auto clip = SynthClips::Get(name);
        ASSERT_TRUE(clip) << name;
        ASSERT_GT(clip->samples.size(), 100u) << name;
        float peak = 0;
        for (float s : clip->samples) {
            ASSERT_TRUE(std::isfinite(s)) << name;
            peak = std::max(peak, std::fabs(s));
        }
        EXPECT_GT(peak, 0.05f) << name << " is audible";
        EXPECT_LE(peak, 1.0f) << name << " fits full scale";
        EXPECT_EQ(SynthClips::Get(name), clip) << "made once";
    }
    for (const char* needed : {"engine", "turbine", "click", "music"}) EXPECT_TRUE(SynthClips::Get(needed)) << needed;
    EXPECT_EQ(SynthClips::Get("no such clip"), nullptr);
}

TEST(SynthClips, EngineHumLoopsWithoutASeam) {
    auto clip = SynthClips::Get("engine");
    const auto& s = clip->samples;
    // The jump from the last sample to the first is no bigger than between neighbours.
    float maxStep = 0;
    for (size_t i = 1; i < s.size(); ++i) maxStep = std::max(maxStep, std::fabs(s[i] - s[i - 1]));
    EXPECT_LE(std::fabs(s.front() - s.back()), maxStep * 1.01f);
}

class AudioBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<Engine>();
        SceneManager::Register({0, "Sound", {[](Scene& s) {
                                    s.Create("Engine")->AddComponent<AudioSource>("engine", true);
                                    s.Create("Click")->AddComponent<AudioSource>("click");
                                }}});
        engine->Start(0);
    }
    void TearDown() override {
        engine->Shutdown();
        engine.reset();
    }
    AudioSource* Source(const char* name) { return SceneObject::Find(name)->GetComponent<AudioSource>(); }
    float Energy(int frames = 256) {
        auto out = MixFrames(mixer, frames);
        float e = 0;
        for (float s : out) e += s * s;
        return e;
    }
    std::unique_ptr<Engine> engine;
    Mixer mixer{48000};
};

TEST_F(AudioBridgeTest, PlayStartsAVoiceThatFollowsTheSourceUntilStop) {
    AudioBridge bridge(mixer);
    AudioSource* src = Source("Engine");
    bridge.Sync();
    EXPECT_EQ(bridge.VoiceOf(src), 0u) << "not playing yet";
    src->Play();
    bridge.Sync();
    Mixer::VoiceId v = bridge.VoiceOf(src);
    ASSERT_NE(v, 0u);
    EXPECT_GT(Energy(), 0.0f);
    src->mute = true;
    bridge.Sync();
    EXPECT_EQ(Energy(), 0.0f) << "muted";
    src->mute = false;
    src->SetPitch(1.8f);
    bridge.Sync();
    EXPECT_EQ(bridge.VoiceOf(src), v) << "pitch changes keep the voice";
    src->Play();
    bridge.Sync();
    EXPECT_NE(bridge.VoiceOf(src), v) << "Play again restarts from the top";
    src->Stop();
    bridge.Sync();
    EXPECT_EQ(bridge.VoiceOf(src), 0u);
    EXPECT_EQ(mixer.VoiceCount(), 0);
}

TEST_F(AudioBridgeTest, OneShotsListenerVolumeAndPause) {
    AudioBridge bridge(mixer);
    Source("Click")->PlayOneShot("click", 0.5f);
    bridge.Sync();
    EXPECT_EQ(mixer.VoiceCount(), 1);
    EXPECT_TRUE(Source("Click")->PendingOneShots().empty()) << "taken by the mixer";
    EXPECT_GT(Energy(64), 0.0f);
    Source("Engine")->Play();
    AudioListener::SetPaused(true);
    bridge.Sync();
    EXPECT_EQ(Energy(), 0.0f) << "paused by the listener";
    AudioListener::SetPaused(false);
    AudioListener::SetVolume(0.0f);
    bridge.Sync();
    EXPECT_EQ(Energy(), 0.0f) << "master volume 0";
}

TEST_F(AudioBridgeTest, DisabledSourcesFallSilentAndUnknownClipsAreReportedOnce) {
    AudioBridge bridge(mixer);
    AudioSource* src = Source("Engine");
    src->Play();
    bridge.Sync();
    ASSERT_EQ(mixer.VoiceCount(), 1);
    src->Owner().SetActive(false);
    bridge.Sync();
    EXPECT_EQ(mixer.VoiceCount(), 0);
    EXPECT_EQ(bridge.Tracked(), 1u) << "only the click source is left";

    LogCapture log;
    AudioSource* click = Source("Click");
    click->clip = "kazoo";
    click->Play();
    bridge.Sync();
    bridge.Sync();
    EXPECT_EQ(log.Count("kazoo"), 1u);
    EXPECT_EQ(mixer.VoiceCount(), 0);
}

}  // namespace
}  // namespace pg
