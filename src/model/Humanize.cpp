/*
 * Applies random offsets between -a and a - 1 to up to four lanes of each step that is on in one
 * pattern record. A draw comes from the injected source for each enabled lane with a nonzero
 * amount.
 */
#include "model/Humanize.h"

#include <algorithm>

std::string HumanizeGroupCaption(int percent) { return "Humanize " + std::to_string(percent) + "%"; }

namespace {

// 0..2x - 1, or 0 without a draw when x is 0: the value lands symmetrically around x.
int Spread(int amount, const TRandomSource& random) { return amount > 0 ? random(2 * amount) : 0; }

}  // namespace

void HumanizeRecord(TChannel& channel, int pattern, const THumanizeSettings& settings, const TRandomSource& random) {
  // For each step the draws come in the order volume, pan, pitch, mix. A percent outside 0..100
  // acts as its nearest end.
  const int p = std::clamp(settings.percent, 0, 100);
  // At 25% this is 31, so pan and mix move by -31..30 before clamping.
  const int fullScale = p * 127 / 100;
  const uint16_t mask = channel.StepMask(pattern);
  for (int s = 0; s < kStepsPerPattern; ++s) {
    if (!(mask & (1u << s))) continue;
    if (settings.volume) {
      const int volume = channel.Lane(pattern, LaneVolume, s);
      // Volume 100 at 25% gives a = 25 and a result of 75..124. The result cannot go below 0, so
      // only the top is capped.
      const int a = volume * p / 100;
      channel.SetLane(pattern, LaneVolume, s, std::min(127, volume + Spread(a, random) - a));
    }
    if (settings.pan) {
      const int pan = channel.Lane(pattern, LanePan, s);
      channel.SetLane(pattern, LanePan, s, std::clamp(pan + Spread(fullScale, random) - fullScale, 0, 127));
    }
    if (settings.pitch) {
      const int pitch = channel.Lane(pattern, LanePitch, s);
      const int a = pitch * p / 100;
      channel.SetLane(pattern, LanePitch, s, std::min(240, pitch + Spread(a, random) - a));
    }
    if (settings.mix) {
      const int mix = channel.Lane(pattern, LaneMix, s);
      channel.SetLane(pattern, LaneMix, s, std::clamp(mix + Spread(fullScale, random) - fullScale, 0, 127));
    }
  }
}
