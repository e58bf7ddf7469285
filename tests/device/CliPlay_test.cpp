// tamborix-cli play against the JACK server: the sound it makes is the offline render,
// sample for sample, and a MIDI-only run sends the loop's notes.
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "support/JackCapture.h"
#include "support/JackProbe.h"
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

TEST_F(CliPlayFixture, WhatPlaysIsTheOfflineRenderSampleForSample) {
  ASSERT_EQ(Shell(cli + " render --pattern --remainder cut " + loop.string() + " " + (folder / "r.wav").string()), 0);
  const std::vector<int16_t> render = ReadFrames(folder / "r.wav");
  ASSERT_EQ(render.size(), 2u * 88192);

  TJackCapture capture;
  ASSERT_TRUE(capture.Ok());
  std::thread player([&] { Shell(cli + " play --audio jack --wav-only --seconds 9 " + loop.string() + " > /dev/null 2>&1"); });
  // Connect as soon as the program's ports exist.
  bool connected = false;
  for (int i = 0; i < 300 && !connected; ++i) {
    connected = capture.Connect("Tamborix:outport 0", "Tamborix:outport 1");
    if (!connected) std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(connected);
  capture.Record(true);
  player.join();
  capture.Record(false);
  const auto repetitions = played::CompareRepetitions(render, played::ToInt16(capture.Samples()));
  ASSERT_GT(repetitions.compared, 0u) << "the render's first frames never came out of the device";
  EXPECT_EQ(repetitions.bestMismatch, 0u) << repetitions.compared << " repetitions compared";
}

TEST_F(CliPlayFixture, MidiOnlyRunSendsTheNotes) {
  TJackMidiProbeIn probe("probe-play");
  ASSERT_EQ(Shell(cli + " play --midi-only --midi-out probe-play --audio -none- --seconds 2 " + loop.string() +
                " > /dev/null 2>&1"),
            0);
  std::this_thread::sleep_for(100ms);
  std::vector<int> notes;
  for (const auto& r : probe.Received())
    if ((r.bytes[0] & 0xF0) == 0x90) notes.push_back(r.bytes[1]);
  // Two seconds at 120 BPM: one pattern, maybe the first step of the next.
  ASSERT_GE(notes.size(), 8u);
  EXPECT_EQ(std::vector<int>(notes.begin(), notes.begin() + 8), (std::vector<int>{36, 36, 38, 36, 36, 36, 38, 38}));
}

}  // namespace
