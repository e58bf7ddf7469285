#pragma once
// The dots window without Qt: one row per channel, a small cell for the channel and one
// cell per step, lit in the channel's colour when a step fires and faded to dark over the
// scope timer's ticks.
#include <atomic>
#include <cstdint>

#include "frontend/PlaylistGrid.h"

class TSong;

namespace dots {
constexpr int kSmallCell = 12;
constexpr int kLargeCell = 24;
constexpr int kSteps = 16;
constexpr int kStepFade = 32;     // per tick
constexpr int kChannelFade = 64;  // per tick
constexpr int kFullColour = 256;
constexpr uint32_t kDarkColour = 3485744;
// What showing the window sets, so that the whole window flashes and fades.
constexpr int kStepFlash = 288;
constexpr int kChannelFlash = 320;
constexpr int kStripeDarken = 27;
}  // namespace dots

class TDotsGeometry {
 public:
  int CellWidth() const { return cellWidth_; }
  int RowHeight() const { return cellWidth_; }
  int ChannelCellWidth() const { return cellWidth_ / 2; }
  void ToggleSize() { cellWidth_ = cellWidth_ == dots::kSmallCell ? dots::kLargeCell : dots::kSmallCell; }

  int WindowWidth() const { return dots::kSteps * cellWidth_ + ChannelCellWidth() + 1; }
  int WindowHeight(int channels) const { return channels * RowHeight() + 1; }
  TGridRect ChannelCell(int channel) const;
  TGridRect StepCell(int channel, int step) const;
  int ChannelAt(int y) const { return y < 0 ? -1 : y / RowHeight(); }

 private:
  int cellWidth_ = dots::kSmallCell;
};

// One tick of a cell's fade. Returns false when the cell is already dark and is left as
// it was painted; otherwise lowers the intensity by fade (not below 0) and gives the
// intensity to paint. The trigger may raise the value meanwhile: its flash wins.
bool DecayDot(std::atomic<int32_t>& intensity, int fade, int& shown);

// The cell's colour at an intensity: dark at 0 or below, the channel's colour at 256.
uint32_t DotColour(int intensity, uint32_t channelColour);
// The colour of the striped fill's even pixel rows (the odd rows take the colour itself).
uint32_t DotStripeColour(uint32_t colour);

// Sets every dot of every channel to its flash value.
void FlashAllDots(TSong& song);
