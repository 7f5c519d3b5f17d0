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

// Mixes short clips into plain float buffers and checks the samples, voice counts and voice ids
// that come back. Constant and Ramp build clips whose values reveal gain and read position, and
// MixFrames pulls the next stretch of interleaved stereo, carrying on from where the last call on
// that mixer stopped. The synth clip tests go through the static SynthClips store, so what one
// test still holds can be seen by the next. The bridge tests start an Engine with two sources; a
// change to a source reaches the mixer when AudioBridge::Sync runs, so they change, sync, then
// mix.
std::shared_ptr<AudioClip> Constant(float value, int samples, int rate = 48000) {
    auto c = std::make_shared<AudioClip>();
    c->sampleRate = rate;
    c->SetSamples(std::vector<float>(static_cast<size_t>(samples), value));
    return c;
}

// A ramp 0, 1, 2 ... scaled small, to see where the read position is.
std::shared_ptr<AudioClip> Ramp(int samples) {
    auto c = std::make_shared<AudioClip>();
    std::vector<float> v;
    // Sample i holds i / 1000, so an output of 0.02 at a gain of 1 means the read position is
    // sample 20. A ramp of 1000 samples ends at 0.999, still within full scale.
    for (int i = 0; i < samples; ++i) v.push_back(static_cast<float>(i) / 1000.0f);
    c->SetSamples(v);
    return c;
}

std::vector<float> MixFrames(Mixer& m, int frames) {
    // The buffer starts at 99, far outside full scale, so a frame that Mix skips, or adds to
    // instead of overwriting, shows up in the checks and cannot pass for silence.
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
        // Frame 51 is odd so that a step of 0.5 lands between samples: position 25.5 must read
        // 0.0255. The tolerance of 0.0001 is finer than the 0.0005 error of taking either
        // neighbour.
        for (int f : {0, 10, 51, 99}) EXPECT_NEAR(out[2 * f], f * step / 1000.0f, 1e-4f) << "pitch " << c.pitch << " frame " << f;
        EXPECT_FLOAT_EQ(out[2 * 10], out[2 * 10 + 1]) << "centred: both channels alike";
    }
}

TEST(Mixer, OneShotEndsAndFreesItsVoiceWhileALoopWraps) {
    Mixer m(48000);
    // Both clips are 10 samples long, so in 30 frames the one-shot fills frames 0 to 9 while the
    // loop goes round three times.
    Mixer::VoiceId once = m.Play(Constant(0.25f, 10), 1.0f, 1.0f, false);
    Mixer::VoiceId loop = m.Play(Constant(0.5f, 10), 1.0f, 1.0f, true);
    ASSERT_NE(once, 0u);
    ASSERT_NE(loop, 0u);
    auto out = MixFrames(m, 30);
    EXPECT_NEAR(out[2 * 5], 0.75f, 1e-5f);   // both sound
    EXPECT_NEAR(out[2 * 25], 0.5f, 1e-5f);   // the one-shot is over, the loop goes round
    EXPECT_FALSE(m.IsPlaying(once));
    EXPECT_TRUE(m.IsPlaying(loop));
    // Nothing stops the one-shot by hand: the mix itself gives its voice back when the clip runs
    // out.
    EXPECT_EQ(m.VoiceCount(), 1);
}

TEST(Mixer, VolumesMultiplyAndBadValuesAreIgnored) {
    Mixer m(48000);
    Mixer::VoiceId v = m.Play(Constant(0.5f, 48000), 0.5f, 1.0f, true);
    m.SetMasterVolume(0.5f);
    // Sample, voice volume and master volume multiply: 0.5 * 0.5 * 0.5 = 0.125.
    EXPECT_NEAR(MixFrames(m, 4)[0], 0.125f, 1e-5f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    m.SetVolume(v, nan);
    m.SetPitch(v, std::numeric_limits<float>::infinity());
    m.SetMasterVolume(nan);
    EXPECT_NEAR(MixFrames(m, 4)[0], 0.125f, 1e-5f) << "NaN and infinity change nothing";
    // 7 is out of range but finite, so it is clamped, not ignored. The silent master hides the
    // result until it is back at 1, when 0.5 * 1 * 1 shows the voice volume became 1.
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
    // The voice is paused first, then the whole mixer. The 20 silent frames in between must not
    // move the read position, which stays just past frame 9.
    m.SetPaused(v, true);
    EXPECT_FLOAT_EQ(MixFrames(m, 10)[0], 0.0f);
    m.SetPaused(v, false);
    m.SetAllPaused(true);
    EXPECT_FLOAT_EQ(MixFrames(m, 10)[0], 0.0f);
    m.SetAllPaused(false);
    m.SetPan(v, 1.0f);
    out = MixFrames(m, 1);
    // The pan gains are a cosine and a sine scaled by sqrt(2): each side gets 1 at the centre and
    // a hard side gets 1.414, so sample 10 comes out as 0.010 * 1.414, about 0.0141.
    EXPECT_NEAR(out[1], 10.0f / 1000.0f * std::sqrt(2.0f), 1e-4f) << "resumes at frame 10, hard right";
}

TEST(Mixer, ManyLoudVoicesStayWithinFullScaleAndQuietOnesPassUntouched) {
    Mixer m(48000);
    // Added up plainly, eight voices at 0.9 would reach 7.2.
    for (int i = 0; i < 8; ++i) m.Play(Constant(0.9f, 100), 1.0f, 1.0f, true);
    for (float s : MixFrames(m, 50)) {
        EXPECT_LE(s, 1.0f);
        EXPECT_GE(s, -1.0f);
    }
    Mixer quiet(48000);
    auto clip = Constant(0.3f, 100);
    quiet.Play(clip);
    // The comparison is exact and against the stored sample, not 0.3, because storing in 16 bits
    // has already moved the value by up to half a step. The limiting of loud mixes must leave this
    // one alone.
    EXPECT_FLOAT_EQ(MixFrames(quiet, 1)[0], clip->Sample(0));
    EXPECT_NEAR(clip->Sample(0), 0.3f, 0.5f / AudioClip::kFullScale);
}

TEST(Mixer, RefusesEmptyClipsAndVoicesPastTheLimit) {
    Mixer m(48000);
    EXPECT_EQ(m.Play(nullptr), 0u);
    EXPECT_EQ(m.Play(std::make_shared<AudioClip>()), 0u);
    // The voices loop and nothing is mixed, so no slot frees up before the next Play asks for one
    // more.
    for (int i = 0; i < Mixer::kMaxVoices; ++i) ASSERT_NE(m.Play(Constant(0.01f, 10), 1, 1, true), 0u);
    EXPECT_EQ(m.Play(Constant(0.01f, 10)), 0u);
    EXPECT_EQ(m.VoiceCount(), Mixer::kMaxVoices);
}

// Clips are held as 16-bit samples: made from floats they round to the nearest step, clip at full
// scale and turn non-finite values into silence, and a mix reads them as the floats they came
// from to within half a step (times the gain).
TEST(AudioClip, SixteenBitSamplesRoundClipAndMixAsTheFloatsTheyCameFrom) {
    const float step = 1.0f / AudioClip::kFullScale;
    struct Case {
        float in, out;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The 16-bit range is lopsided: -1 can be held, but the largest positive value is one step
    // below 1, so both 1.0 and 1.7 expect 1 - step.
    const Case cases[] = {{0.0f, 0.0f}, {0.5f, 0.5f}, {-1.0f, -1.0f}, {1.0f, 1.0f - step}, {1.7f, 1.0f - step},
                          {-3.0f, -1.0f}, {0.3f, 0.3f}, {step * 0.49f, 0.0f}, {nan, 0.0f},
                          {std::numeric_limits<float>::infinity(), 0.0f}};
    for (const Case& c : cases) {
        AudioClip clip;
        clip.SetSamples({c.in});
        EXPECT_NEAR(clip.Sample(0), c.out, step * 0.5f) << c.in;
    }

    // A chord at several pitches and pans, against the same mix worked out from the floats.
    std::vector<float> wave(4800);
    for (size_t i = 0; i < wave.size(); ++i) {
        float t = static_cast<float>(i) / 48000.0f;
        // The two amplitudes add up to at most 0.8, so storing clips nothing. With gains of about
        // 0.44 left and 0.72 right the mix stays below 0.58, so it can be compared with a plain
        // product.
        wave[i] = 0.5f * std::sin(6.2831853f * 440 * t) + 0.3f * std::sin(6.2831853f * 659 * t + 1.0f);
    }
    auto clip = std::make_shared<AudioClip>();
    clip->SetSamples(wave);
    for (float pitch : {1.0f, 1.37f, 0.61f}) {
        Mixer m(48000);
        m.Play(clip, 0.6f, pitch, true, 0.3f);
        auto out = MixFrames(m, 2000);
        // Pan runs from -1 to 1 and maps to 0 to 90 degrees: 0.3 gives 1.3 * 45 = 58.5 degrees,
        // louder on the right.
        const float angle = (0.3f + 1.0f) * 0.25f * 3.14159265f;
        const float gains[2] = {std::cos(angle) * 0.6f * 1.41421356f, std::sin(angle) * 0.6f * 1.41421356f};
        double position = 0;
        for (int f = 0; f < 2000; ++f, position += pitch) {
            size_t i = static_cast<size_t>(position) % wave.size();
            float frac = static_cast<float>(position - std::floor(position));
            // Linear interpolation: at position 1.37 the value is 63 % of sample 1 and 37 % of
            // sample 2.
            float want = wave[i] + (wave[(i + 1) % wave.size()] - wave[i]) * frac;
            for (int ch = 0; ch < 2; ++ch)
                ASSERT_NEAR(out[2 * f + ch], want * gains[ch], 0.5f * step * gains[ch] + 1e-6f) << "pitch " << pitch << " frame " << f;
        }
    }
}

TEST(SynthClips, EveryClipIsMadeAudibleFiniteAndTheSameEachTime) {
    for (const std::string& name : SynthClips::Names()) {
        auto clip = SynthClips::Get(name);
        ASSERT_TRUE(clip) << name;
        ASSERT_GT(clip->Length(), 100u) << name;
        float peak = 0;
        for (size_t i = 0; i < clip->Length(); ++i) peak = std::max(peak, std::fabs(clip->Sample(i)));
        EXPECT_GT(peak, 0.05f) << name << " is audible";
        EXPECT_LE(peak, 1.0f) << name << " fits full scale";
        EXPECT_EQ(SynthClips::Get(name), clip) << "made once";
    }
    // The loop above would still pass if a name dropped out of Names(), so these four are asked
    // for directly.
    for (const char* needed : {"engine", "turbine", "click", "music"}) EXPECT_TRUE(SynthClips::Get(needed)) << needed;
    EXPECT_EQ(SynthClips::Get("no such clip"), nullptr);
}

// The clips the scenes play are made at start and kept; a song none of them plays is made only
// when asked for, freed when let go, and made the same again.
TEST(SynthClips, OnlyTheClipsPlayedAreMadeAtStartAndAnUnusedSongIsFreedWhenLetGo) {
    SynthClips::Prepare();
    for (const char* kept : {"engine", "turbine", "click", "ambience", "music"}) EXPECT_TRUE(SynthClips::Held(kept)) << kept;
    // Held only looks and makes nothing, so it can be asked before Get. The previous test fetched
    // each named clip too, but let it go again.
    EXPECT_FALSE(SynthClips::Held("gamemusic")) << "not made at start";
    auto song = SynthClips::Get("gamemusic");
    ASSERT_TRUE(song);
    EXPECT_TRUE(SynthClips::Held("gamemusic"));
    EXPECT_EQ(SynthClips::Get("gamemusic"), song) << "one copy while it is held";
    // The samples are copied rather than the pointer, since a second shared_ptr would keep the
    // song alive and Held would stay true.
    const std::vector<int16_t> pcm = song->pcm;
    song.reset();
    EXPECT_FALSE(SynthClips::Held("gamemusic")) << "freed once let go";
    auto again = SynthClips::Get("gamemusic");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->pcm, pcm) << "made the same again";
    auto music = SynthClips::Get("music");
    music.reset();
    EXPECT_TRUE(SynthClips::Held("music")) << "kept, though nothing plays it now";
    EXPECT_FALSE(SynthClips::Held("no such clip"));
}

TEST(SynthClips, EngineHumLoopsWithoutASeam) {
    auto clip = SynthClips::Get("engine");
    // The jump from the last sample to the first is no bigger than between neighbours.
    float maxStep = 0;
    for (size_t i = 1; i < clip->Length(); ++i) maxStep = std::max(maxStep, std::fabs(clip->Sample(i) - clip->Sample(i - 1)));
    EXPECT_LE(std::fabs(clip->Sample(0) - clip->Sample(clip->Length() - 1)), maxStep * 1.01f);
}

// Gives each test a fresh engine with two sources, one of them looping, and its own mixer. A
// bridge made inside a test is a local, so it is gone before TearDown shuts the engine down.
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
    // Squaring keeps positive and negative samples from cancelling, so a sum of 0 stands for
    // silence. Each call also moves the voices on by that many frames.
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
    // Muting silences the voice without ending it: further down the source still has the same id
    // v.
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
    // The loop is started so that the silence checked next cannot come merely from the click
    // having run out.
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
    // The second sync meets the same unknown clip again; a report on each sync would repeat the
    // line for as long as the source plays.
    bridge.Sync();
    bridge.Sync();
    EXPECT_EQ(log.Count("kazoo"), 1u);
    EXPECT_EQ(mixer.VoiceCount(), 0);
}

}  // namespace
}  // namespace pg
