/*
 * Applies a channel's sample effects to a sample's frames in place, then recomputes its play
 * length. ProcessSampleEffects clamps the parameters and runs the stages in a fixed order: the
 * one-sided delay, which lengthens the sample; reversal; a per-frame chain for each side (time
 * warp, tremolo, filter, attack, decay, preamp, feedback and fade); and the side swap. Stages at
 * their neutral values are skipped. Only Reverse takes the song lock, and only for its final swap.
 */
#include "dsp/SampleEffects.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "model/SongModel.h"

namespace {

constexpr int32_t kNeutralStereoDelay = 2048;
constexpr int32_t kNeutralTimeWarp = 256;
constexpr int32_t kNeutralFeedback = 128;

// Round to nearest with ties to even, as the rest of the arithmetic was tuned with.
int64_t RoundEven(double value) { return static_cast<int64_t>(std::nearbyint(value)); }

void DelayOneSide(TSampleData& sample, int32_t stereoDelay) {
  // The delay is the distance from 2048 in frames: 2148 delays the left side by 100 frames and
  // 1948 delays the right side by 100. The sample grows by d frames, so the delayed side starts
  // with zeros and the other side ends with them.
  const int64_t d = std::abs(stereoDelay - kNeutralStereoDelay);
  const int moved = stereoDelay > kNeutralStereoDelay ? 0 : 1;  // 0 = left comes later
  const int kept = 1 - moved;
  std::vector<int16_t> delayed(static_cast<size_t>((sample.frames + d) * 2), 0);
  for (int64_t i = 0; i < sample.frames; ++i) {
    delayed[static_cast<size_t>(2 * i + kept)] = sample.data[static_cast<size_t>(2 * i + kept)];
    delayed[static_cast<size_t>(2 * (i + d) + moved)] = sample.data[static_cast<size_t>(2 * i + moved)];
  }
  sample.data.swap(delayed);
  sample.frames += d;
}

void Reverse(TSampleData& sample, TSongMutex& songLock) {
  // The reversed copy is built before the lock is taken, so the lock is held only for the swap.
  std::vector<int16_t> reversed(sample.data.size());
  const int64_t last = sample.frames - 1;
  for (int64_t i = 0; i <= last; ++i) {
    reversed[static_cast<size_t>(2 * i)] = sample.data[static_cast<size_t>(2 * (last - i))];
    reversed[static_cast<size_t>(2 * i + 1)] = sample.data[static_cast<size_t>(2 * (last - i) + 1)];
  }
  std::lock_guard<TSongMutex> lock(songLock);
  sample.data.swap(reversed);
}

void PerSample(TSampleData& sample, const TSampleEffects& fx) {
  constexpr double pi = std::numbers::pi;
  const auto& sine = SineTable();
  const int64_t last = sample.frames - 1;
  // A feedback of 128 gives 0 (no feedback), 256 gives 96 and 0 gives -96. Each output then adds
  // the previous output times this gain / 128, which is at most 0.75 of it either way.
  const int64_t feedbackGain = ((int64_t{fx.feedback} * 192) >> 8) - 96;
  const int64_t rate = (fx.tremoloRate >> 2) + 2;
  // k1 is 1024 at cutoff 0 and falls to 1 at cutoff 1020. k2, the velocity kept per frame out of
  // 1024, is 0 at resonance 0 and 1023 at resonance 1020.
  const int64_t k1 = 1024 - static_cast<int64_t>(std::trunc(std::cos((1024 - fx.cutoff) * pi / 2048) * 1024));
  const int64_t k2 = static_cast<int64_t>(std::trunc(std::cos((1024 - fx.resonance) * pi / 2048) * 1024));
  const bool warp = fx.timeWarp != kNeutralTimeWarp;
  const int64_t w = std::abs(fx.timeWarp - kNeutralTimeWarp);
  const int64_t mix = fx.tremoloDepth;
  const bool filter = fx.cutoff > 0 || fx.resonance > 0;
  // Warping reads unprocessed frames from this copy, because data is overwritten as the loop goes.
  const std::vector<int16_t> warpSource = warp ? sample.data : std::vector<int16_t>();
  int16_t* data = sample.data.data();

  for (int c = 0; c < 2; ++c) {
    int64_t p = 0, y = 0, v = 0;
    const int64_t phase = 90 * c;  // the right side runs a quarter turn ahead
    for (int64_t i = 0; i <= last; ++i) {
      int64_t x = data[2 * i + c];
      if (warp) {
        int64_t j = 0;
        // j is a curved frame index from 0 to last, following an arcsine curve below 256 and a
        // sine curve above it. w / 256 is how far the read position moves from i toward j, so
        // timeWarp 384 takes half of each.
        if (last > 0) {
          const double t = static_cast<double>(i) / static_cast<double>(last);
          if (fx.timeWarp < kNeutralTimeWarp)
            j = RoundEven(std::asin(t - 1) * static_cast<double>(last) * 2 / pi) + last;
          else
            j = RoundEven(std::sin(t * pi / 2) * static_cast<double>(last));
        }
        const int64_t position = std::clamp<int64_t>(((256 - w) * i + w * j) / 256, 0, last);
        x = warpSource[static_cast<size_t>(2 * position + c)];
      }
      if (mix > 0) {
        // The table index is in degrees, so the sine advances rate / 4 degrees per frame. The
        // depth mixes the modulated x (the sine scaled by 16384) with the dry x, out of 256.
        const int64_t s = sine[static_cast<size_t>((((i * rate) >> 2) + phase) % 360)];
        x = ((s * x / 16384) * mix + (256 - mix) * x) / 256;
      }
      if (filter) {
        v += MulDiv64(x - y, k1, 1024);
        y += v;
        v = MulDiv64(v, k2, 1024);
        x = y;
      }
      // Attack raises the gain from 256 - attack at the first frame to 256 at the last, held at 0
      // below that. Decay lowers it from 256 by decay * i / last, so a decay of 1024 reaches 0 a
      // quarter of the way in.
      if (fx.attack > 0) x = std::max<int64_t>(0, 256 - MulDiv64(last - i, fx.attack, last)) * x / 256;
      if (fx.decay > 0) x = std::max<int64_t>(0, 256 - MulDiv64(i, fx.decay, last)) * x / 256;
      // Preamp adds x * preamp / 16, so a preamp of 16 doubles the value.
      if (fx.preamp > 0) x += x * fx.preamp / 16;
      x += p * feedbackGain / 128;
      // The fade scales the left side from full to 0 across the sample and the right side from 0
      // to full.
      if (fx.fadeLeftToRight) x = c == 0 ? MulDiv64(x, last - i, last) : MulDiv64(x, i, last);
      // The clamped value is what feeds back as p.
      x = std::clamp<int64_t>(x, -32768, 32767);
      data[2 * i + c] = static_cast<int16_t>(x);
      p = x;
    }
  }
}

}  // namespace

TSampleEffects TSampleEffects::FromChannel(const TChannel& channel) {
  TSampleEffects fx;
  fx.stereoDelay = channel.stereoDelay;
  fx.reverse = channel.reverseSample;
  fx.timeWarp = channel.timeWarp;
  fx.feedback = channel.feedback;
  fx.tremoloDepth = channel.tremoloDepth;
  fx.tremoloRate = channel.tremoloRate;
  fx.cutoff = channel.cutoff;
  fx.resonance = channel.resonance;
  fx.attack = channel.attack;
  fx.decay = channel.decay;
  fx.preamp = channel.preamp;
  fx.fadeLeftToRight = channel.fadeLeftToRight;
  fx.reverseStereo = channel.reverseStereo;
  return fx;
}

// Each numeric parameter is held to its range; reverse, fadeLeftToRight and reverseStereo are
// flags and pass through unchanged.
TSampleEffects TSampleEffects::Clamped() const {
  TSampleEffects fx = *this;
  fx.stereoDelay = std::clamp(stereoDelay, 0, 4096);
  fx.timeWarp = std::clamp(timeWarp, 0, 512);
  fx.feedback = std::clamp(feedback, 0, 256);
  fx.tremoloDepth = std::clamp(tremoloDepth, 0, 256);
  fx.tremoloRate = std::clamp(tremoloRate, 0, 256);
  fx.cutoff = std::clamp(cutoff, 0, 1020);
  fx.resonance = std::clamp(resonance, 0, 1020);
  fx.attack = std::clamp(attack, 0, 1024);
  fx.decay = std::clamp(decay, 0, 1024);
  fx.preamp = std::clamp(preamp, 0, 256);
  return fx;
}

bool TSampleEffects::PerSampleNeutral() const {
  // True when every per-frame stage is at its neutral value, so PerSample can be skipped.
  return cutoff <= 0 && resonance <= 0 && feedback == kNeutralFeedback && tremoloDepth == 0 &&
         preamp <= 0 && attack <= 0 && decay <= 0 && !fadeLeftToRight && timeWarp == kNeutralTimeWarp;
}

const std::array<int32_t, 360>& SineTable() {
  static const std::array<int32_t, 360> table = [] {
    std::array<int32_t, 360> t{};
    // One entry per degree: sin scaled by 16384, rounded with ties to even, and built once on
    // first use.
    for (int k = 0; k < 360; ++k)
      t[static_cast<size_t>(k)] = static_cast<int32_t>(RoundEven(std::sin(k * std::numbers::pi / 180) * 16384));
    return t;
  }();
  return table;
}

int64_t PlayLengthOf(const TSampleData& sample) {
  // Counts back from the end past frames whose two sides are both 0, so an all-silent sample gives
  // 0.
  int64_t length = std::min<int64_t>(sample.frames, static_cast<int64_t>(sample.data.size() / 2));
  while (length > 0 && sample.data[static_cast<size_t>(2 * length - 2)] == 0 &&
         sample.data[static_cast<size_t>(2 * length - 1)] == 0)
    --length;
  return length;
}

void ProcessSampleEffects(TSampleData& sample, const TSampleEffects& effects, TSongMutex& songLock) {
  // Does nothing when there are no frames or when the data holds fewer stereo pairs than frames.
  if (sample.frames <= 0 || sample.data.size() < static_cast<size_t>(sample.frames) * 2) return;
  const TSampleEffects fx = effects.Clamped();
  if (fx.stereoDelay != kNeutralStereoDelay) DelayOneSide(sample, fx.stereoDelay);
  if (fx.reverse) Reverse(sample, songLock);
  if (!fx.PerSampleNeutral()) PerSample(sample, fx);
  if (fx.reverseStereo)
    for (int64_t i = 0; i < sample.frames; ++i)
      std::swap(sample.data[static_cast<size_t>(2 * i)], sample.data[static_cast<size_t>(2 * i + 1)]);
  // Recomputed last, because the delay lengthens the sample and the other stages can move where
  // the trailing silence starts.
  sample.playLength = PlayLengthOf(sample);
}
