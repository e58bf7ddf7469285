#pragma once
// The sample effects that are baked into a channel's sample when it is loaded or its
// effect settings change: stereo delay, reverse, time warp, tremolo, filter, attack and
// decay fades, preamp, feedback, fade left to right and stereo swap. All
// integer, so that a sample sounds the same wherever it is processed.

#include <array>
#include <cstdint>
#include <mutex>

#include "model/SampleData.h"
#include "base/SongLock.h"

class TChannel;

// A channel's sample-effect settings; the defaults are the neutral values.
struct TSampleEffects {
  int32_t stereoDelay = 2048;     // 0..4096
  bool reverse = false;
  int32_t timeWarp = 256;         // 0..512
  int32_t feedback = 128;      // 0..256, feedback of the previous output
  int32_t tremoloDepth = 0;    // 0..256, tremolo depth
  int32_t tremoloRate = 128; // 0..256, tremolo rate
  int32_t cutoff = 0;             // 0..1020
  int32_t resonance = 0;          // 0..1020
  int32_t attack = 0;             // 0..1024
  int32_t decay = 0;              // 0..1024
  int32_t preamp = 0;             // 0..256
  bool fadeLeftToRight = false;
  bool reverseStereo = false;

  static TSampleEffects FromChannel(const TChannel& channel);
  // Values outside their ranges (a damaged loop file) are brought inside them.
  TSampleEffects Clamped() const;
  // True when the per-sample pass would change nothing, so it can be skipped.
  bool PerSampleNeutral() const;
};

// sin(k degrees) x 16384, rounded, for k = 0..359.
const std::array<int32_t, 360>& SineTable();

// a x b / c with a 64-bit intermediate, truncating toward zero; 0 when c is 0.
inline int64_t MulDiv64(int64_t a, int64_t b, int64_t c) { return c == 0 ? 0 : a * b / c; }

// Runs every effect on sample in place and sets its play length (frames without the
// trailing run of silent frames). The reversed buffer is swapped in under songLock.
void ProcessSampleEffects(TSampleData& sample, const TSampleEffects& effects, TSongMutex& songLock);

// Frames without the trailing run of frames whose left and right are both 0.
int64_t PlayLengthOf(const TSampleData& sample);
