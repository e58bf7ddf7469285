// tamborix-cli play against the JACK server: the sound it makes is the offline render,
// sample for sample, and a MIDI-only run sends the loop's notes.
#include <gtest/gtest.h>
#include <jack/jack.h>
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

#include "support/JackCapture.h"
#include "support/JackProbe.h"
#include "support/Starvation.h"
#include "support/TestHost.h"
#include "support/PlayedSound.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using played::ReadFrames;

int Shell(const std::string& command) { return std::system(command.c_str()); }

struct CliPlayFixture : ::testing::Test {
  fs::path folder = fs::temp_directory_path() / ("tamborix-play-" + std::to_string(getpid()));
  fs::path loop = folder / "play.txp";
  std::string cli = std::string(TAMBORIX_TEST_APP_DIR) + "/tamborix-cli";

  void SetUp() override {
    if (!JackServerExpected()) GTEST_SKIP() << "needs the JACK server that tools/run-tests.sh starts";
    fs::create_directories(folder);
    played::WriteNoiseLoop(loop);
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
    // One clean repetition must match exactly; a late pass or a late device cycle spoils one.
    const auto repetitions = played::CompareRepetitions(render, played::ToInt16(capture.Samples()));
    EXPECT_GT(repetitions.compared, 0u) << "the render's first frames never came out of the device";
    EXPECT_EQ(repetitions.bestMismatch, 0u) << repetitions.compared << " repetitions compared";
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
