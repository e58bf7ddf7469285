// The plugin library the program ships, as the host runs it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <sstream>
#include <vector>

#include "engine/Engine.h"
#include "support/TestHost.h"

namespace {

struct MultiFixture : ::testing::Test {
  TRecordingHost host;
  TScriptedDialogs dialogs;
  TEngine engine{host, dialogs};

  void SetUp() override {
    engine.SetAppFolder(TAMBORIX_TEST_APP_DIR);
    ASSERT_TRUE(engine.UsePlugin(true)) << "Plugins/multi.so loads and initialises";
  }
  // The region is taken by value and processed in place. It holds interleaved left/right pairs, so
  // its frame count is half its size: 2 × 8192 samples are 8192 frames.
  std::vector<int16_t> Process(std::vector<int16_t> region) {
    engine.Plugin().ProcessRegion(region.data(), static_cast<int>(region.size() / 2));
    return region;
  }
};

// At 44100 frames per second, 0.09 × 44100 = 3969.
constexpr int kSlapFrames = 3969;  // 90 ms

TEST_F(MultiFixture, AMonoClickComesBackAsOneSlapEcho) {
  std::vector<int16_t> click(2 * 8192, 0);
  click[0] = click[1] = 10000;
  const std::vector<int16_t> out = Process(click);
  for (int f = 0; f < 8192; ++f) {
    // Only frame 0 carries the click. The echo at frame 3969 comes back at 3000, which is 0.3 of
    // the 10000 input. Every other frame must stay exactly zero in both channels, so the test also
    // rules out extra repeats.
    const int16_t expected = f == 0 ? 10000 : (f == kSlapFrames ? 3000 : 0);
    ASSERT_EQ(out[2 * f], expected) << "left, frame " << f;
    ASSERT_EQ(out[2 * f + 1], expected) << "right, frame " << f;
  }
}

TEST_F(MultiFixture, TheSideSignalIsWidened) {
  std::vector<int16_t> side;
  for (int f = 0; f < 100; ++f) {
    // Left is mid plus side and right is mid minus side, so 1200 and -800 encode mid 200 and side
    // 1000.
    side.push_back(1000 + 200);  // mid 200, side 1000
    side.push_back(-1000 + 200);
  }
  const std::vector<int16_t> out = Process(side);
  // Side 1000 comes out as 1400, a factor of 1.4, while mid 200 passes unchanged. Samples 198 and
  // 199 are frame 99, the last one, so the widening holds across the whole region.
  EXPECT_EQ(out[0], 200 + 1400);
  EXPECT_EQ(out[1], 200 - 1400);
  EXPECT_EQ(out[198], 200 + 1400);
  EXPECT_EQ(out[199], 200 - 1400);
}

TEST_F(MultiFixture, AFullScaleSignalIsHeldUnderTheCeilingWithoutBeingCrushed) {
  std::vector<int16_t> loud;
  for (int f = 0; f < 2 * 44100; ++f) {
    const auto v = static_cast<int16_t>(32767 * std::sin(2 * std::numbers::pi * 440 * f / 44100.0));
    loud.push_back(v);
    loud.push_back(v);
  }
  const std::vector<int16_t> out = Process(loud);
  int peak = 0;
  for (int16_t v : out) peak = std::max(peak, std::abs(static_cast<int>(v)));
  // The input is two seconds of a full-scale 440 Hz sine. A peak between 28000 and 31000 means the
  // level was pulled down, but only to just under the ceiling.
  EXPECT_LE(peak, 31000);
  EXPECT_GE(peak, 28000);
}

TEST(MultiLibrary, ExportsOnlyTheEntryPoint) {
  // Each line of nm output reads address, type, name. A line with fewer fields leaves the name
  // empty and is skipped.
  const std::string command = std::string("nm -D --defined-only ") + TAMBORIX_TEST_APP_DIR + "/Plugins/multi.so";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::vector<std::string> symbols;
  char line[512];
  while (fgets(line, sizeof line, pipe)) {
    std::istringstream fields(line);
    std::string address, type, name;
    fields >> address >> type >> name;
    if (!name.empty()) symbols.push_back(name);
  }
  ASSERT_EQ(pclose(pipe), 0) << command;
  EXPECT_EQ(symbols, std::vector<std::string>{"winampDSPGetHeader"});
}

}  // namespace
