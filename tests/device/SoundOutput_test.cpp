// Sound through a real JACK server (dummy backend, started by the test script).
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <thread>

#include "support/TestTone.h"
#include "engine/Engine.h"
#include "frontend/LabelTexts.h"
#include "support/JackProbe.h"
#include "support/Starvation.h"
#include "support/TestHost.h"
#include "dsp/plugins/TestDsp.h"

namespace {

using namespace std::chrono_literals;

// The fixture gives each test an engine with the initial song. The sound tests call StartAudio
// themselves with the driver index they need.
struct SoundFixture : ::testing::Test {
  TRecordingHost host;
  TScriptedDialogs dialogs;
  std::unique_ptr<TEngine> engine;

  void SetUp() override {
    if (!JackServerExpected()) GTEST_SKIP() << "needs the JACK server that tools/run-tests.sh starts";
    engine = std::make_unique<TEngine>(host, dialogs);
    engine->CreateInitialSong();
  }
  // Index of the first JACK device in the driver list.
  int JackDriver() {
    // The last entry of the driver list is skipped because the other tests show it is "-none-".
    // rfind at position 0 is a prefix test for "Jack".
    const auto names = engine->Output().EnumerateOutputDrivers(0);
    for (size_t i = 0; i + 1 < names.size(); ++i)
      if (names[i].rfind("Jack", 0) == 0) return static_cast<int>(i);
    ADD_FAILURE() << "no JACK output device listed";
    // Without a JACK entry, the index falls back to the last entry, so the test continues with no
    // device after recording the failure.
    return static_cast<int>(names.size()) - 1;
  }
  // Each channel gets its own tone at volume 40. Even channels play all 16 steps and odd ones
  // every second step from 1: for c = 1, s runs 1, 3, ..., 15. Channels 1, 5, 9 and so on get a
  // cutoff point, and channels 2, 6, 10 and so on a pitch point. The loop runs at 170 BPM in WAV
  // clock mode.
  void BusyLoop(int channels) {
    TSong& song = engine->Song();
    while (song.ChannelCount() < channels) song.AddChannel();
    for (int c = 0; c < channels; ++c) {
      song.Channel(c).sample = Tone(2000 + 300 * c, 110.0 * (1 + c % 7));
      song.Channel(c).volume = 40;
      for (int s = c % 2; s < 16; s += 1 + c % 2) song.SetStep(c, 1, s, 1);
      if (c % 4 == 1) song.SetLane(c, 1, LaneCutoff, c % 16, 50);
      if (c % 4 == 2) song.SetLane(c, 1, LanePitch, 0, 150);
    }
    engine->Sequencer().SetClockMode(TClockMode::Wav);
    engine->Sequencer().SetTempo(170);
  }
};

TEST_F(SoundFixture, BusyLoopPlaysAMinuteWithoutUnderrunsAtTenMilliseconds) {
  const int driver = JackDriver();
  BusyLoop(16);
  RetryWhenStarved([&] {
    // Clearing the posted messages makes the underrun and position counts below cover only this
    // attempt.
    host.ClearPosted();
    // At 44100 Hz, MsToFrames(10) is 441 frames, the floor used by the ahead check below.
    engine->StartAudio(driver, static_cast<int>(MsToFrames(10)), static_cast<int>(MsToFrames(10)));
    TSoundOutput& output = engine->Output();
    EXPECT_TRUE(output.IsOpen());
    EXPECT_TRUE(output.MixThreadRunning());
    EXPECT_EQ(OutputFormatLabel(output.Format()), "(set at 44100Hz 16Bit STEREO)");
    EXPECT_EQ(engine->Mixer().MixBlock(), 576);
    // 10 ms is less than three periods of some devices: the queue keeps at least that.
    EXPECT_GE(output.EffectiveAheadFrames(), std::max(441, 3 * output.DevicePeriodFrames()));
    // The reported latency is the queue ahead plus one 576-frame mix block.
    EXPECT_EQ(output.Format().latencyFrames, output.EffectiveAheadFrames() + 576);
    output.ResetStats();
    const int underrunsBefore = output.UnderrunCount();
    const auto start = std::chrono::steady_clock::now();
    engine->Sequencer().ToggleStart(TSender::StartButton);
    int64_t startPosition;
    {
      // The mix position is read under the song lock because the mix thread moves it.
      TSongLock lock(engine->Song().Lock());
      startPosition = engine->Mixer().MixPosition();
    }
    std::this_thread::sleep_for(60s);
    engine->Sequencer().ToggleStart(TSender::StartButton);
    int64_t mixed;
    {
      TSongLock lock(engine->Song().Lock());
      mixed = engine->Mixer().MixPosition() - startPosition;
    }
    // Wall time, measured from before start to after stop, is compared by OutputStarvation with
    // what the device played.
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const TOutputStats stats = output.Stats();
    const int period = output.DevicePeriodFrames();
    output.ShutOutput();
    std::printf("%.1f s: mixed %.2f s, device took %.2f s in %llu callbacks of %d frames; longest callback %.3f ms, "
                "longest mix wake delay %.3f ms, %llu late passes\n",
                wall, static_cast<double>(mixed) / 44100, static_cast<double>(stats.playedFrames) / 44100,
                static_cast<unsigned long long>(stats.callbacks), period, static_cast<double>(stats.longestCallbackNs) / 1e6,
                static_cast<double>(stats.longestWakeDelayNs) / 1e6, static_cast<unsigned long long>(stats.latePasses));
    // Everything the device took was mixed, and no more than the queue holds was mixed beyond it.
    EXPECT_NEAR(static_cast<double>(mixed), static_cast<double>(stats.playedFrames),
                output.EffectiveAheadFrames() + 2.0 * engine->Mixer().MixBlock())
        << "the mixer kept pace with the device";
    EXPECT_EQ(output.UnderrunCount() - underrunsBefore, 0);
    EXPECT_EQ(host.Count(MsgUnderrun), 0);
    EXPECT_GT(host.Count(MsgPosition), 0) << "WAV mode: the mixer's clock moves the visible step";
    // The stats, the period and the wall time decide whether the machine was starved, in which
    // case RetryWhenStarved tries again.
    return OutputStarvation(stats, period, wall);
  });
}

// A plugin that stalls the mix thread for 20 ms empties the 10 ms queue, so the device
// plays silence, but the device callback itself never waits for the mix thread.
TEST_F(SoundFixture, SlowPluginCostsUnderrunsButNeverHoldsTheDeviceCallback) {
  const std::string library = std::string(TAMBORIX_TEST_PLUGIN_DIR) + "/TestDsp.so";
  // The test opens its own handle to the library so it can reach the shared control record and
  // keep it after the engine unloads the plugin.
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  auto* control = reinterpret_cast<TTestDspControl* (*)()>(dlsym(handle, "testDspControl"))();
  constexpr int kSleepMs = 20;

  const int driver = JackDriver();
  BusyLoop(16);
  RetryWhenStarved([&] {
    *control = TTestDspControl{};
    control->sleepOnCall = 150;  // well into steady playing
    control->sleepMs = kSleepMs;
    engine->StartAudio(driver, static_cast<int>(MsToFrames(10)), static_cast<int>(MsToFrames(10)));
    TSoundOutput& output = engine->Output();
    EXPECT_TRUE(output.IsOpen());
    // The plugin is enabled after the output is open, so the mix thread processes through it from
    // the first pass of playback.
    EXPECT_TRUE(engine->UsePlugin(true, library));
    output.ResetStats();
    const int underrunsBefore = output.UnderrunCount();
    const int messagesBefore = host.Count(MsgUnderrun);
    output.UnderrunShown();
    const auto start = std::chrono::steady_clock::now();
    engine->Sequencer().ToggleStart(TSender::StartButton);
    std::this_thread::sleep_for(4s);  // about 300 passes of 576 frames
    engine->Sequencer().ToggleStart(TSender::StartButton);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int period = output.DevicePeriodFrames();
    // The output is shut and the library unloaded before the stats are read, so the numbers cover
    // the whole run.
    output.ShutOutput();
    engine->Plugin().UnloadDspLibrary();
    const TOutputStats stats = output.Stats();
    std::printf("plugin sleep %d ms: longest callback %.3f ms over %llu callbacks, longest mix wake delay %.3f ms, "
                "%d underruns, %llu starved callbacks, %llu device xruns, queue %d frames ahead of a %d-frame period\n",
                kSleepMs, static_cast<double>(stats.longestCallbackNs) / 1e6,
                static_cast<unsigned long long>(stats.callbacks), static_cast<double>(stats.longestWakeDelayNs) / 1e6,
                output.UnderrunCount() - underrunsBefore, static_cast<unsigned long long>(stats.starvedCallbacks),
                static_cast<unsigned long long>(stats.deviceXruns), output.EffectiveAheadFrames(),
                output.DevicePeriodFrames());
    EXPECT_GT(control->calls, control->sleepOnCall) << "the plugin slept during the test";
    EXPECT_GE(output.UnderrunCount() - underrunsBefore, 1) << "20 ms without a pass empties a 10 ms queue";
    EXPECT_GE(host.Count(MsgUnderrun) - messagesBefore, 1);
    // Waiting for the plugin would take the whole sleep; a busy machine may preempt the
    // callback for a few milliseconds, which the starvation check then tells apart.
    EXPECT_LT(stats.longestCallbackNs, kSleepMs * 1000000 / 2) << "the callback waited for the mix thread";
    // Late passes are the point here: only the device's own lateness tells of the machine.
    TStarvation starvation;
    if (stats.deviceXruns > 0) starvation.Add("the device reported " + std::to_string(stats.deviceXruns) + " xruns");
    // Device time is callbacks × period / 44100. For example, 685 callbacks of 256 frames give
    // about 3.98 s, just above 97 % of a 4.1 s wall time.
    const double deviceSeconds = static_cast<double>(stats.callbacks) * period / 44100.0;
    if (deviceSeconds < 0.97 * wall) starvation.Add("the device ran slower than real time");
    return starvation;
  });
  // The engine's plugin host releases the library before the test drops its own handle.
  engine->Plugin().UnloadDspLibrary();
  dlclose(handle);
}

TEST_F(SoundFixture, ShutAndReopenDuringPlayback) {
  // 4410 frames are 100 ms. After every reopen, the mix block must still be the 4032 frames this
  // length gave.
  engine->StartAudio(JackDriver(), 4410, 4410);
  BusyLoop(6);
  engine->Sequencer().ToggleStart(TSender::StartButton);
  TSoundOutput& output = engine->Output();
  for (int round = 0; round < 3; ++round) {
    std::this_thread::sleep_for(300ms);
    output.ShutOutput();
    EXPECT_FALSE(output.IsOpen());
    EXPECT_FALSE(output.MixThreadRunning());
    EXPECT_EQ(OutputFormatLabel(output.Format()), "(not opened)");
    // A shut leaves no audio pause pending on the song.
    EXPECT_EQ(engine->Song().AudioPauseDepth(), 0);
    output.ReopenOutput();
    ASSERT_TRUE(output.IsOpen());
    EXPECT_TRUE(output.MixThreadRunning());
    EXPECT_EQ(engine->Mixer().MixBlock(), 4032) << "the same buffer length";
  }
  auto mixPosition = [&] {
    TSongLock lock(engine->Song().Lock());  // the mix thread moves it
    return engine->Mixer().MixPosition();
  };
  const int64_t before = mixPosition();
  std::this_thread::sleep_for(300ms);
  EXPECT_GT(mixPosition(), before) << "mixing goes on after reopening";
}

// Short enough for the thread sanitizer: the mix thread renders plain, pitched and filtered
// voices while this thread edits the song, previews channels and takes the scope block.
TEST_F(SoundFixture, ShortPlayWhileTheSongIsEdited) {
  engine->StartAudio(JackDriver(), static_cast<int>(MsToFrames(20)), static_cast<int>(MsToFrames(20)));
  TSoundOutput& output = engine->Output();
  ASSERT_TRUE(output.MixThreadRunning());
  BusyLoop(8);
  TMixer& mixer = engine->Mixer();
  // Visual mode makes the mixer produce scope blocks, which the loop below checks for.
  mixer.SetVisual(true);
  engine->Sequencer().ToggleStart(TSender::StartButton);
  int scopes = 0;
  const auto end = std::chrono::steady_clock::now() + 2s;
  // Every 10 ms, tempo, a cutoff point, main volume, surround and a channel preview change,
  // cycling through all 8 channels.
  for (int round = 0; std::chrono::steady_clock::now() < end; ++round) {
    engine->Sequencer().SetTempo(120 + round % 60);
    engine->Song().SetLane(round % 8, 1, LaneCutoff, round % 16, round % 100);
    engine->Song().SetMainVolume(100 + round % 28);
    mixer.SetSurround(round % 2 == 0);
    mixer.PreviewChannel(round % 8);
    if (mixer.ScopeBlockReady()) {
      scopes += mixer.ScopeBlock().data[0] != 12345;
      mixer.ScopeBlockShown();
    }
    std::this_thread::sleep_for(10ms);
  }
  engine->Sequencer().ToggleStart(TSender::StartButton);
  output.ShutOutput();
  EXPECT_FALSE(output.MixThreadRunning());
  // 44100 frames are one second of mixing at the fixed 44100 Hz rate.
  EXPECT_GT(mixer.MixPosition(), 44100) << "a second or more was mixed";
  EXPECT_GT(scopes, 0);
  EXPECT_GT(mixer.leftPeak.load(), 0);
}

TEST_F(SoundFixture, NoneStartsNoMixThread) {
  const auto names = engine->Output().EnumerateOutputDrivers(0);
  ASSERT_EQ(names.back(), "-none-");
  // Choosing the last entry, "-none-", opens no device. Playback and preview then mix nothing.
  engine->StartAudio(static_cast<int>(names.size()) - 1, 4410, 4410);
  TSoundOutput& output = engine->Output();
  EXPECT_FALSE(output.IsOpen());
  EXPECT_FALSE(output.MixThreadRunning());
  EXPECT_EQ(OutputFormatLabel(output.Format()), "(not opened)");
  BusyLoop(4);
  engine->Sequencer().ToggleStart(TSender::StartButton);
  engine->Mixer().PreviewChannel(0);
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(engine->Mixer().MixPosition(), 0) << "nothing is mixed";
  engine->Sequencer().ToggleStart(TSender::StartButton);
}

TEST_F(SoundFixture, DriverListEndsWithNoneAndClampsTheStoredIndex) {
  // An index of 999 is clamped to the last entry and -5 to the first.
  const auto names = engine->Output().EnumerateOutputDrivers(999);
  EXPECT_EQ(names.back(), "-none-");
  EXPECT_EQ(engine->Output().SelectedDriver(), static_cast<int>(names.size()) - 1);
  engine->Output().EnumerateOutputDrivers(-5);
  EXPECT_EQ(engine->Output().SelectedDriver(), 0);
}

}  // namespace
