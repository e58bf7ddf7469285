// tamborix-cli play against the JACK server: the sound it makes is the offline render,
// sample for sample, and a MIDI-only run sends the loop's notes.
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "frontend/LoopDocument.h"
#include "engine/Engine.h"
#include "support/JackCapture.h"
#include "support/JackProbe.h"
#include "support/Starvation.h"
#include "support/TestHost.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

void WriteNoise(const fs::path& path, int frames, uint32_t seed, int amplitude) {
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr);
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> value(-amplitude, amplitude);
  std::vector<int16_t> data(static_cast<size_t>(frames) * 2);
  for (auto& v : data) v = static_cast<int16_t>(value(random));
  sf_writef_short(file, data.data(), frames);
  sf_close(file);
}

std::vector<int16_t> ReadFrames(const fs::path& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  EXPECT_NE(file, nullptr);
  if (!file) return {};
  std::vector<int16_t> data(static_cast<size_t>(info.frames) * 2);
  sf_readf_short(file, data.data(), info.frames);
  sf_close(file);
  return data;
}

int Shell(const std::string& command) { return std::system(command.c_str()); }

struct CliPlayFixture : ::testing::Test {
  fs::path folder = fs::temp_directory_path() / ("tamborix-play-" + std::to_string(getpid()));
  fs::path loop = folder / "play.txp";
  std::string cli = std::string(TAMBORIX_TEST_APP_DIR) + "/tamborix-cli";

  void SetUp() override {
    if (!JackServerExpected()) GTEST_SKIP() << "needs the JACK server that tools/run-tests.sh starts";
    fs::create_directories(folder);
    // Two channels of noise that end well inside their step, on the integer path only.
    WriteNoise(folder / "a.wav", 3000, 1, 9000);
    WriteNoise(folder / "b.wav", 2000, 2, 7000);
    TRecordingHost host;
    TScriptedDialogs dialogs;
    TEngine engine(host, dialogs);
    engine.CreateInitialSong();
    TLoopDocument document(engine);
    document.hooks.loadSample = nullptr;
    TSong& song = engine.Song();
    song.Channel(0).sampleFileName = "a.wav";
    song.Channel(1).sampleFileName = "b.wav";
    song.Channel(0).drumNote = 36;
    song.Channel(1).drumNote = 38;
    song.Channel(1).pan = 20;
    for (int s : {0, 4, 8, 11, 12}) song.SetStep(0, 1, s, 1);
    for (int s : {4, 12, 14}) song.SetStep(1, 1, s, 1);
    song.SetLane(1, 1, LaneVolume, 14, 60);
    engine.Sequencer().SetTempo(120);
    song.StoreEditedPattern(1);
    ASSERT_TRUE(document.WriteLoopFile(loop.string())) << document.LastError();
  }
  void TearDown() override { fs::remove_all(folder); }
};

// What tamborix-cli play said of the machine: late mix passes and device xruns.
TStarvation PlayerStarvation(const fs::path& output) {
  TStarvation starvation;
  std::ifstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    unsigned long long late = 0, passes = 0, xruns = 0;
    double delay = 0;
    if (std::sscanf(line.c_str(), "late mix passes: %llu of %llu, longest mix wake delay: %lf ms, device xruns: %llu",
                    &late, &passes, &delay, &xruns) != 4)
      continue;
    if (late > 0)
      starvation.Add("the player's mix thread woke late " + std::to_string(late) + " times (longest delay " +
                     std::to_string(static_cast<int>(delay)) + " ms)");
    if (xruns > 0) starvation.Add("the player's device reported " + std::to_string(xruns) + " xruns");
  }
  return starvation;
}

TEST_F(CliPlayFixture, WhatPlaysIsTheOfflineRenderSampleForSample) {
  ASSERT_EQ(Shell(cli + " render --pattern --remainder cut " + loop.string() + " " + (folder / "r.wav").string()), 0);
  const std::vector<int16_t> render = ReadFrames(folder / "r.wav");
  ASSERT_EQ(render.size(), 2u * 88192);

  RetryWhenStarved([&] {
    const fs::path said = folder / "play.txt";
    TJackCapture capture;
    EXPECT_TRUE(capture.Ok());
    if (!capture.Ok()) return TStarvation{};
    std::thread player([&] {
      Shell(cli + " play --audio jack --wav-only --seconds 9 " + loop.string() + " > " + said.string() + " 2>&1");
    });
    // Connect as soon as the program's ports exist.
    bool connected = false;
    for (int i = 0; i < 300 && !connected; ++i) {
      connected = capture.Connect("Tamborix:outport 0", "Tamborix:outport 1");
      if (!connected) std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(connected);
    capture.Record(true);
    player.join();
    capture.Record(false);
    if (!connected) return PlayerStarvation(said);
    const std::vector<float> floats = capture.Samples();
    std::vector<int16_t> played(floats.size());
    for (size_t i = 0; i < floats.size(); ++i) played[i] = static_cast<int16_t>(std::lround(floats[i] * 32768.0f));

    // The pattern repeats: find where a repetition begins and compare whole ones. One clean
    // repetition must match exactly; a late pass or a late device cycle spoils one.
    const size_t window = 2 * 256;
    size_t best = render.size(), compared = 0, firstWrong = 0;
    for (size_t i = 0; i + render.size() <= played.size(); i += 2) {
      if (!std::equal(render.begin(), render.begin() + window, played.begin() + static_cast<long>(i))) continue;
      size_t mismatches = 0, first = render.size();
      for (size_t k = 0; k < render.size(); ++k)
        if (render[k] != played[i + k]) {
          ++mismatches;
          first = std::min(first, k);
        }
      if (mismatches < best) {
        best = mismatches;
        firstWrong = first / 2;
      }
      ++compared;
      i += render.size() - 2;
    }
    EXPECT_GT(compared, 0u) << "the render's first frames never came out of the device";
    EXPECT_EQ(best, 0u) << compared << " repetitions compared; the best one differs from frame " << firstWrong;
    return PlayerStarvation(said);
  });
}

TEST_F(CliPlayFixture, MidiOnlyRunSendsTheNotes) {
  RetryWhenStarved([&] {
    TStarvation starvation;
    TJackMidiProbeIn probe("probe-play");
    EXPECT_EQ(Shell(cli + " play --midi-only --midi-out probe-play --audio -none- --seconds 2 " + loop.string() +
                    " > /dev/null 2>&1"),
              0);
    // The last notes may still be on their way through the server.
    auto noteOns = [&] {
      std::vector<TJackMidiProbeIn::TReceived> notes;
      for (const auto& r : probe.Received())
        if ((r.bytes[0] & 0xF0) == 0x90) notes.push_back(r);
      return notes;
    };
    for (int i = 0; i < 100 && noteOns().size() < 8; ++i) std::this_thread::sleep_for(10ms);
    const auto notes = noteOns();
    // Two seconds at 120 BPM: one pattern, maybe the first step of the next.
    EXPECT_GE(notes.size(), 8u);
    if (notes.size() < 8) return starvation;
    std::vector<int> numbers;
    for (size_t i = 0; i < 8; ++i) numbers.push_back(notes[i].bytes[1]);
    EXPECT_EQ(numbers, (std::vector<int>{36, 36, 38, 36, 36, 36, 38, 38}));
    // Steps 0, 4, 4, 8, 11, 12, 12, 14, 125 ms apart: how far off the beat the notes came.
    const int steps[] = {0, 4, 4, 8, 11, 12, 12, 14};
    double worst = 0;
    for (size_t i = 1; i < 8; ++i) {
      const double at = std::chrono::duration<double, std::milli>(notes[i].at - notes[0].at).count();
      worst = std::max(worst, std::abs(at - 125.0 * steps[i]));
    }
    std::printf("notes came up to %.1f ms off the beat\n", worst);
    if (worst > 20) starvation.Add("notes came up to " + std::to_string(static_cast<int>(worst)) + " ms off the beat");
    return starvation;
  });
}

}  // namespace
