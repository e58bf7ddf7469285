// Filtered voices run side by side give, bit for bit, what the one-voice path gives.
#include "dsp/FilterKernel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// Voices added one after the other into one accumulator through the one-voice path, against
// the same voices run side by side and then added in the same order: counts that differ
// within a group (down to none), sources, targets and outputs at odd addresses, state
// carried over a second block, and gains whose sums leave the 32-bit range.
TEST(FilterVoices, MatchTheOneVoicePathForEveryGroupSizeCountAndAlignment) {
  std::mt19937 random(5);
  std::uniform_int_distribution<int> sample(-32768, 32767);
  std::vector<int16_t> source(2 * 700);
  for (auto& v : source) v = static_cast<int16_t>(sample(random));
  const int counts[] = {1, 500, 3, 64, 0, 499, 17, 256, 2, 333, 511};
  struct Setting {
    float c, r;
    int32_t gl, gr;
  } settings[] = {{1.0f, 0.5f, 128 * 51603, 128 * 30000}, {0.05f, 0.99f, 128 * 65536, 0},
                  {0.7f, 0.0f, 1, 128 * 0x100000},       {0.0001f, 1.0f, 128 * 1000, 128 * 1000},
                  {0.31f, 0.8f, -128 * 4000, 77777},     {0.0f, 0.25f, 128 * 20000, 128 * 20000}};
  constexpr int kSettings = sizeof settings / sizeof settings[0];
  for (int voices : {1, 2, 3, 4, 5, 7, 8, 9, 16})
    for (bool avx2 : {false, true}) {
      std::vector<TMixFrame> plain(600, TMixFrame{100, -100}), grouped = plain;
      std::vector<TFilterState> plainStates(static_cast<size_t>(voices));
      for (int k = 0; k < voices; ++k)
        plainStates[static_cast<size_t>(k)] = {k * 13.0 - 40, 7.5 - k, 12.25 * k, 0.5};
      std::vector<TFilterState> groupedStates = plainStates;
      std::vector<std::vector<double>> outputs(static_cast<size_t>(voices));
      for (int block = 0; block < 2; ++block) {
        std::vector<TFilterJob> jobs(static_cast<size_t>(voices));
        std::vector<int> targets(static_cast<size_t>(voices));
        for (int k = 0; k < voices; ++k) {
          const auto i = static_cast<size_t>(k);
          const Setting& s = settings[(k + block) % kSettings];
          const int count = counts[static_cast<size_t>(k + 3 * block) % std::size(counts)];
          const int16_t* from = source.data() + 2 * ((k * 3) % 7);
          targets[i] = (k * 5) % 11;
          outputs[i].assign(2 * static_cast<size_t>(count) + 1, 0.0);
          jobs[i] = TFilterJob{from, outputs[i].data() + k % 2, count, s.c, s.r, s.gl, s.gr, &groupedStates[i]};
          MixFilterPath(from, plain.data() + targets[i], count, s.gl, s.gr, s.c, s.r, plainStates[i]);
        }
        FilterVoices(jobs.data(), voices, avx2);
        for (int k = 0; k < voices; ++k) {
          const auto i = static_cast<size_t>(k);
          AddFilteredFrames(jobs[i].filtered, grouped.data() + targets[i], jobs[i].count, avx2);
        }
      }
      for (size_t f = 0; f < plain.size(); ++f)
        ASSERT_TRUE(plain[f].left == grouped[f].left && plain[f].right == grouped[f].right)
            << voices << " voices, AVX2 " << avx2 << ", frame " << f;
      for (int k = 0; k < voices; ++k)
        EXPECT_EQ(std::memcmp(&plainStates[static_cast<size_t>(k)], &groupedStates[static_cast<size_t>(k)],
                              sizeof(TFilterState)),
                  0)
            << voices << " voices, AVX2 " << avx2 << ", state of voice " << k;
    }
}

}  // namespace
