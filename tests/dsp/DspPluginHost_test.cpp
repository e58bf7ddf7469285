// The plugin host against small libraries built for it.
#include "dsp/DspPluginHost.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <vector>

#include "dsp/plugins/TestDsp.h"
#include "engine/Engine.h"
#include "support/TestHost.h"

namespace {

// Both paths point into the directory where the test plugins are built. NoEntry.so is used for the
// no-entry-point case.
const std::string kTestDsp = std::string(TAMBORIX_TEST_PLUGIN_DIR) + "/TestDsp.so";
const std::string kNoEntry = std::string(TAMBORIX_TEST_PLUGIN_DIR) + "/NoEntry.so";

// The test keeps its own reference to the test library, so its record of calls
// survives the host unloading it.
struct TestLibrary {
  // The handle is opened in its initialiser, so it exists before the constructor body looks up the
  // control record.
  void* handle = dlopen(kTestDsp.c_str(), RTLD_NOW | RTLD_LOCAL);
  TTestDspControl* control = nullptr;
  TestLibrary() {
    if (!handle) return;
    auto get = reinterpret_cast<TTestDspControl* (*)()>(dlsym(handle, "testDspControl"));
    control = get ? get() : nullptr;
    // The record lives in the library, so it is cleared before each test, in case a handle from an
    // earlier test kept the library loaded.
    if (control) *control = TTestDspControl{};
  }
  ~TestLibrary() {
    if (handle) dlclose(handle);
  }
};

// Members are built in order. The library comes first so that control can refer to its record, and
// the engine's plugin host is bound last.
struct DspHostFixture : ::testing::Test {
  TestLibrary library;
  TTestDspControl& control = *library.control;
  TRecordingHost host;
  TScriptedDialogs dialogs;
  TEngine engine{host, dialogs};
  TDspHost& dsp = engine.Plugin();

  void SetUp() override { ASSERT_NE(library.control, nullptr) << dlerror(); }
  void Enable() {
    ASSERT_TRUE(engine.UsePlugin(true, kTestDsp));
  }
  // Frame i holds (i, -i).
  static std::vector<int16_t> Ramp(int frames) {
    std::vector<int16_t> region;
    for (int i = 0; i < frames; ++i) {
      region.push_back(static_cast<int16_t>(i));
      region.push_back(static_cast<int16_t>(-i));
    }
    return region;
  }
  // Frame counts of the calls, and where each call started, in frames from the region start.
  std::pair<std::vector<int>, std::vector<long>> Calls(const std::vector<int16_t>& region) const {
    std::vector<int> frames;
    std::vector<long> offsets;
    for (int i = 0; i < std::min(control.calls, TTestDspControl::kMaxCalls); ++i) {
      frames.push_back(control.callFrames[i]);
      offsets.push_back((control.callSamples[i] - region.data()) / 2);
    }
    return {frames, offsets};
  }
};

// 4032 frames are exactly seven slices of 576. 1000 frames are one full slice and the 424 left
// over.
TEST_F(DspHostFixture, RegionsGoThroughInSlicesOfAtMost576Frames) {
  Enable();
  struct Case {
    int frames;
    std::vector<int> calls;
  } cases[] = {
      {4032, {576, 576, 576, 576, 576, 576, 576}},
      {100, {100}},
      {1000, {576, 424}},
  };
  for (const auto& c : cases) {
    control.calls = 0;
    std::vector<int16_t> region = Ramp(c.frames);
    dsp.ProcessRegion(region.data(), c.frames);
    const auto [frames, offsets] = Calls(region);
    EXPECT_EQ(frames, c.calls) << c.frames << " frames";
    long expectedOffset = 0;
    for (size_t i = 0; i < offsets.size(); ++i) {
      EXPECT_EQ(offsets[i], expectedOffset);
      expectedOffset += c.calls[i];
    }
    // Every frame went through exactly once.
    EXPECT_EQ(region, [&] {
      std::vector<int16_t> inverted = Ramp(c.frames);
      for (auto& v : inverted) v = static_cast<int16_t>(~v);
      return inverted;
    }()) << c.frames << " frames";
  }
}

// The library leaves 100 frames each call, so the host moves on by 100 and passes the rest again:
// 576, 476, ... 76, six calls.
TEST_F(DspHostFixture, HostAdvancesByTheCountTheLibraryLeaves) {
  Enable();
  control.leaveFrames = 100;
  std::vector<int16_t> region = Ramp(576);
  dsp.ProcessRegion(region.data(), 576);
  const auto [frames, offsets] = Calls(region);
  EXPECT_EQ(frames, (std::vector<int>{576, 476, 376, 276, 176, 76}));
  EXPECT_EQ(offsets, (std::vector<long>{0, 100, 200, 300, 400, 500}));
}

// When the library leaves 0 frames, the host still advances by the whole slice, so 1152 frames
// take exactly two calls.
TEST_F(DspHostFixture, ALibraryThatClaimsNoFramesCannotStallTheMix) {
  Enable();
  control.leaveFrames = 0;
  std::vector<int16_t> region = Ramp(1152);
  dsp.ProcessRegion(region.data(), 1152);
  EXPECT_EQ(Calls(region).first, (std::vector<int>{576, 576}));
}

TEST_F(DspHostFixture, InitialisationFillsTheModuleRecordThenConfigures) {
  int window = 0;
  dsp.LoadDspLibrary(kTestDsp);
  // Checking the box with a window pointer initialises the loaded module once and then configures
  // it with 44100 Hz, 2 channels, 576 frames and that window as the parent.
  dsp.PluginBoxClick(true, &window);
  EXPECT_TRUE(dsp.Enabled());
  EXPECT_EQ(control.inits, 1);
  EXPECT_EQ(control.configs, 1);
  EXPECT_TRUE(control.initBeforeConfig);
  EXPECT_EQ(control.rateAtInit, 44100);
  EXPECT_EQ(control.channelsAtInit, 2);
  EXPECT_EQ(control.framesAtInit, 576);
  EXPECT_EQ(control.parentAtInit, &window);
  EXPECT_NE(control.instanceAtInit, nullptr);
}

// Each case fails at a different stage: missing file, non-library file, no entry point, no header,
// no module, and an init result of 3. None of them leaves processing on or shows anything.
TEST_F(DspHostFixture, EveryFailureLeavesProcessingOffWithoutAMessage) {
  const std::string garbage = ::testing::TempDir() + "/not-a-library.so";
  std::ofstream(garbage) << "MZ this is no shared object";
  struct Case {
    const char* what;
    std::string path;
    void (*arrange)(TTestDspControl&);
  } cases[] = {
      {"no library", std::string(TAMBORIX_TEST_PLUGIN_DIR) + "/missing.so", [](TTestDspControl&) {}},
      {"not a library", garbage, [](TTestDspControl&) {}},
      {"no entry point", kNoEntry, [](TTestDspControl&) {}},
      {"no header", kTestDsp, [](TTestDspControl& c) { c.noHeader = true; }},
      {"no module", kTestDsp, [](TTestDspControl& c) { c.noModule = true; }},
      {"initialise fails", kTestDsp, [](TTestDspControl& c) { c.initResult = 3; }},
  };
  for (const auto& c : cases) {
    // The record is cleared before arranging each case, so counts from the previous case do not
    // carry over.
    control = TTestDspControl{};
    c.arrange(control);
    EXPECT_FALSE(engine.UsePlugin(true, c.path)) << c.what;
    EXPECT_FALSE(dsp.Enabled()) << c.what;
    std::vector<int16_t> region = Ramp(600);
    const std::vector<int16_t> before = region;
    // 576 × 4 bytes are 576 stereo 16-bit frames. After the failure, mixing them must not call the
    // library.
    engine.Mixer().MixOut(engine.Mixer().Accumulator(), region.data(), 0, 576 * 4);
    EXPECT_EQ(control.calls, 0) << c.what;
    EXPECT_EQ(control.configs, 0) << c.what;
    dsp.PluginBoxClick(false);
    EXPECT_EQ(control.quits, 0) << c.what << ": a module that never started is not quit";
  }
  EXPECT_TRUE(dialogs.asked.empty());
  EXPECT_TRUE(host.Posted().empty());
}

// Unchecking quits a running module. Checking while it runs quits it and initialises it again,
// which gives 2 quits and 3 inits.
TEST_F(DspHostFixture, EveryClickQuitsTheRunningModuleAndCheckingStartsItAgain) {
  Enable();
  dsp.PluginBoxClick(false);
  EXPECT_FALSE(dsp.Enabled());
  EXPECT_EQ(control.quits, 1);
  EXPECT_TRUE(dsp.HasModule()) << "unchecking goes back to the selected module";
  dsp.PluginBoxClick(false);
  EXPECT_EQ(control.quits, 1) << "a module that is not running is not quit again";
  dsp.PluginBoxClick(true);
  EXPECT_TRUE(dsp.Enabled());
  EXPECT_EQ(control.inits, 2);
  dsp.PluginBoxClick(true);
  EXPECT_EQ(control.quits, 2);
  EXPECT_EQ(control.inits, 3);
  EXPECT_TRUE(dsp.Enabled());
}

TEST_F(DspHostFixture, TheEngineQuitsTheModuleWhenItEnds) {
  {
    // Destroying an engine with a running module quits that module once.
    TEngine other{host, dialogs};
    ASSERT_TRUE(other.UsePlugin(true, kTestDsp));
  }
  EXPECT_EQ(control.quits, 1);
}

// A loop with a sample on two steps, rendered block by block through the mixer.
std::vector<int16_t> RenderLoop(TEngine& engine) {
  engine.CreateInitialSong();
  TSong& song = engine.Song();
  TMixer& mixer = engine.Mixer();
  TSampleData& sample = song.Channel(0).sample;
  for (int i = 0; i < 3000; ++i) {
    sample.data.push_back(static_cast<int16_t>((i * 37) % 20000 - 10000));
    sample.data.push_back(static_cast<int16_t>((i * 53) % 16000 - 8000));
  }
  sample.frames = sample.playLength = 3000;
  song.Channel(0).delayFeedback = 100;
  song.SetStep(0, 1, 0, 1);
  song.SetStep(0, 1, 5, 1);
  song.SetLane(0, 1, LanePitch, 5, 150);
  song.StoreTempo(120);
  mixer.SetMixBufferLength(4032);
  engine.Sequencer().SelectEditedPattern(1);
  mixer.StartSequence(false);
  std::vector<int16_t> out, block(static_cast<size_t>(mixer.MixBlock()) * 2);
  for (int b = 0; b < 25; ++b) {
    mixer.RenderAhead();
    mixer.MixOut(mixer.Accumulator(), block.data(), 0, mixer.MixBlock() * 4);
    out.insert(out.end(), block.begin(), block.end());
  }
  return out;
}

TEST_F(DspHostFixture, WithTheBoxUncheckedTheOutputIsBitIdenticalToNoLibrary) {
  TEngine bare{host, dialogs};
  const std::vector<int16_t> reference = RenderLoop(bare);
  // The reference must hold some non-zero samples, or the comparisons below would prove nothing.
  ASSERT_NE(std::count(reference.begin(), reference.end(), 0), static_cast<long>(reference.size()));

  Enable();
  dsp.PluginBoxClick(false);
  EXPECT_EQ(RenderLoop(engine), reference);
  EXPECT_EQ(control.calls, 0);

  // And checked, every sample passes through the library (which inverts its bits).
  dsp.PluginBoxClick(true);
  std::vector<int16_t> processed = RenderLoop(engine);
  // Inverting again undoes the library's inversion, so equality means every sample went through it
  // exactly once.
  for (auto& v : processed) v = static_cast<int16_t>(~v);
  EXPECT_EQ(processed, reference);
  // 25 blocks of 4032 frames, at seven 576-frame slices each, make 175 calls.
  EXPECT_EQ(control.calls, 25 * 7);
}

}  // namespace

namespace {

// The box is clicked while a mix thread runs the output through the library (run under
// ThreadSanitizer): processing never overlaps a module change.
TEST_F(DspHostFixture, ClicksWhileTheMixThreadRuns) {
  Enable();
  TMixer& mixer = engine.Mixer();
  std::atomic<bool> stop{false};
  std::atomic<int> blocks{0};
  std::thread mixThread([&] {
    std::vector<int16_t> block(static_cast<size_t>(mixer.MixBlock()) * 2);
    while (!stop.load()) {
      TSongLock lock(engine.Song().Lock());
      mixer.RenderAhead();
      mixer.MixOut(mixer.Accumulator(), block.data(), 0, mixer.MixBlock() * 4);
      ++blocks;
    }
  });
  for (int i = 0; i < 200; ++i) {
    // The box follows the pattern unchecked, checked, checked. After each click, the loop waits
    // for at least one new block so every state is mixed through.
    dsp.PluginBoxClick(i % 3 != 0);
    for (const int seen = blocks.load(); blocks.load() == seen;) std::this_thread::yield();
  }
  stop = true;
  mixThread.join();
  // Only the module left running at the end may have an init without a matching quit.
  EXPECT_EQ(control.quits, control.inits - (dsp.Enabled() ? 1 : 0)) << "every module but the running one was quit";
  EXPECT_GT(control.calls, 0);
}

}  // namespace
