#pragma once
// The voice low-pass run for several voices side by side. One voice's recurrence is a chain
// of dependent operations, so it leaves the processor mostly idle; independent voices fill
// the gaps. The accumulator is touched afterwards, voice by voice in the mixer's order, so
// the sums round exactly as they do when each voice is mixed on its own.
#include <cstdint>

// 32-bit stereo sums of one block.
struct TMixFrame {
  int32_t left, right;
};

// Master filter state and voice filters share this recurrence.
struct TFilterState {
  double leftPosition = 0, rightPosition = 0, leftVelocity = 0, rightVelocity = 0;
};

// The two-pole low-pass of one voice, both sides, added into the accumulator.
void MixFilterPath(const int16_t* source, TMixFrame* accumulator, int count, int32_t gainLeft, int32_t gainRight,
                   float cutoff, float resonance, TFilterState& state);

// The most voices FilterVoices runs side by side.
constexpr int kFilterGroupSize = 8;

// One voice's part of a grouped run.
struct TFilterJob {
  const int16_t* source = nullptr;  // count stereo frames
  double* filtered = nullptr;       // 2 * count values: each filtered side times its gain
  int count = 0;
  float cutoff = 1.0f;
  float resonance = 0.0f;
  int32_t gainLeft = 0, gainRight = 0;  // 65536 = unity
  TFilterState* state = nullptr;        // carried on; positions rounded at the end, as MixFilterPath does
};

// Runs the low-pass of up to kFilterGroupSize jobs (counts may differ). Uses AVX2 where the
// processor has it, unless told not to (so both can be tested). Each job's output and state
// are those MixFilterPath gives for it.
void FilterVoices(TFilterJob* jobs, int jobCount, bool allowAvx2 = true);
// Adds one job's output into the accumulator, rounding each sum to the nearest integer.
void AddFilteredFrames(const double* filtered, TMixFrame* accumulator, int count, bool allowAvx2 = true);
