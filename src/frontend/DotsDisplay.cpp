/*
 * Computes the dots window's cell rectangles, one fade tick of a cell's shared intensity, the cell
 * colours and the all-cells flash.
 */
#include "frontend/DotsDisplay.h"

#include <algorithm>

#include "base/Colour.h"
#include "model/SongModel.h"

TGridRect TDotsGeometry::ChannelCell(int channel) const {
  const int h = RowHeight();
  return {1, channel * h + 1, ChannelCellWidth() - 1, h - 1};
}

TGridRect TDotsGeometry::StepCell(int channel, int step) const {
  const int h = RowHeight();
  // Step cells follow the half-width channel cell; with 12-pixel cells, step 2 of channel 1 sits
  // at x 31, y 13, sized 11 by 11.
  return {ChannelCellWidth() + step * cellWidth_ + 1, channel * h + 1, cellWidth_ - 1, h - 1};
}

bool DecayDot(std::atomic<int32_t>& intensity, int fade, int& shown) {
  int32_t seen = intensity.load(std::memory_order_relaxed);
  int32_t next;
  // A failed exchange reloads seen, so a flash stored meanwhile is faded from its new value rather
  // than overwritten; 288 fading by 32 goes dark after nine ticks.
  do {
    if (seen <= 0) return false;
    next = std::max(0, seen - fade);
  } while (!intensity.compare_exchange_weak(seen, next, std::memory_order_relaxed));
  shown = next;
  return true;
}

uint32_t DotColour(int intensity, uint32_t channelColour) {
  if (intensity <= 0) return dots::kDarkColour;
  // Intensities above 256, such as the flash values, are capped to the full channel colour.
  return ColourBlend(std::min(intensity, dots::kFullColour), dots::kDarkColour, channelColour);
}

// Each component 27 less, clamped at 0 so that a colour with a small component does not
// borrow from its neighbour.
uint32_t DotStripeColour(uint32_t colour) { return ColourBrightness(colour, -dots::kStripeDarken); }

void FlashAllDots(TSong& song) {
  for (int c = 0; c < song.ChannelCount(); ++c) {
    auto& dots = song.Channel(c).dots;
    for (int s = 0; s < dots::kSteps; ++s) dots[static_cast<size_t>(s)].store(dots::kStepFlash, std::memory_order_relaxed);
    dots[dots::kSteps].store(dots::kChannelFlash, std::memory_order_relaxed);
  }
}
