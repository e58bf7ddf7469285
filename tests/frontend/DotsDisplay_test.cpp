/*
 * Checks the dots window: its cell geometry, which one toggle doubles, the per-tick fading of each
 * dot's atomic intensity, the blend from a dark colour to the channel colour with its darker
 * stripe, and the flash that lights every dot.
 */
#include "frontend/DotsDisplay.h"

#include <gtest/gtest.h>

#include "base/Colour.h"
#include "model/SongModel.h"

namespace {

TEST(DotsGeometry, SizesFollowTheCellSizeAndTheChannelCount) {
  TDotsGeometry g;
  // A 6-pixel channel part, sixteen steps on a 12-pixel pitch and a 1-pixel edge give 6 + 16 * 12
  // + 1 = 199; four rows give 4 * 12 + 1 = 49, and ChannelAt is y / 12.
  EXPECT_EQ(g.WindowWidth(), 199);
  EXPECT_EQ(g.WindowHeight(4), 49);
  EXPECT_EQ(g.ChannelCell(0), (TGridRect{1, 1, 5, 11}));
  EXPECT_EQ(g.StepCell(2, 0), (TGridRect{7, 25, 11, 11}));
  EXPECT_EQ(g.StepCell(2, 15), (TGridRect{6 + 15 * 12 + 1, 25, 11, 11}));
  EXPECT_EQ(g.ChannelAt(23), 1);
  EXPECT_EQ(g.ChannelAt(24), 2);
  g.ToggleSize();
  EXPECT_EQ(g.WindowWidth(), 397);
  EXPECT_EQ(g.WindowHeight(4), 97);
  EXPECT_EQ(g.StepCell(1, 1), (TGridRect{12 + 24 + 1, 25, 23, 23}));
  g.ToggleSize();
  EXPECT_EQ(g.WindowWidth(), 199);
}

// The intensities painted on successive ticks after a flash.
std::vector<int> Fade(int flash, int fade) {
  std::atomic<int32_t> dot{flash};
  std::vector<int> shown;
  // Twelve ticks are more than either fade needs, so each list ends once DecayDot stops reporting
  // a value.
  for (int tick = 0; tick < 12; ++tick) {
    int value = -1;
    if (DecayDot(dot, fade, value)) shown.push_back(value);
  }
  return shown;
}

TEST(DotsFade, AStepShowsFullColourThenDarkensInEightTicksAndIsThenLeftAlone) {
  EXPECT_EQ(Fade(dots::kStepFlash, dots::kStepFade), (std::vector<int>{256, 224, 192, 160, 128, 96, 64, 32, 0}));
  EXPECT_EQ(Fade(dots::kChannelFlash, dots::kChannelFade), (std::vector<int>{256, 192, 128, 64, 0}));
  EXPECT_EQ(Fade(20, dots::kStepFade), (std::vector<int>{0}));  // never below dark
  EXPECT_TRUE(Fade(0, dots::kStepFade).empty());
}

TEST(DotsColours, BlendFromDarkToTheChannelColourAndStripes) {
  const uint32_t red = MakeColour(255, 0, 0);
  // The channel colour weighs v / 256 and dark the rest, with v clamped to 0..256: at 128, green
  // is 128 * 48 / 256 = 24 and blue 128 * 53 / 256 = 26.
  EXPECT_EQ(DotColour(0, red), dots::kDarkColour);
  EXPECT_EQ(DotColour(-5, red), dots::kDarkColour);
  EXPECT_EQ(DotColour(256, red), red);
  EXPECT_EQ(DotColour(300, red), red);
  // dark is 0x353030: red 48, green 48, blue 53
  EXPECT_EQ(DotColour(128, red), MakeColour((128 * 255 + 128 * 48) / 256, 24, 26));
  // The stripe darkens each component by a fixed amount: red's 255 becomes 228 and its zero
  // components stay zero.
  EXPECT_EQ(DotStripeColour(dots::kDarkColour), dots::kDarkColour - 1776411);
  EXPECT_EQ(DotStripeColour(red), MakeColour(228, 0, 0));  // no borrow into the next component
}

TEST(DotsFlash, ShowingTheWindowLightsEveryDot) {
  TSong song;
  for (int c = 0; c < 4; ++c) song.AddChannel();
  FlashAllDots(song);
  for (int c = 0; c < song.ChannelCount(); ++c) {
    for (int s = 0; s < dots::kSteps; ++s) EXPECT_EQ(song.Channel(c).dots[static_cast<size_t>(s)].load(), dots::kStepFlash);
    EXPECT_EQ(song.Channel(c).dots[dots::kSteps].load(), dots::kChannelFlash);
  }
}

}  // namespace
