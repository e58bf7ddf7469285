// Mixer kernels and a whole mix pass. Run on one core:
//   taskset -c 1 build/bench/Mixer_bench
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "dsp/Mixer.h"
#include "engine/Engine.h"

namespace {

constexpr int kBlock = 4032;

// Interleaved stereo: frames * 2 values from -20000 to 20000 with a fixed seed, so a given seed
// always yields the same input.
std::vector<int16_t> Noise(size_t frames, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> value(-20000, 20000);
  std::vector<int16_t> data(frames * 2);
  for (auto& v : data) v = static_cast<int16_t>(value(random));
  return data;
}

void BM_IntegerPath(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  const auto source = Noise(kBlock, 1);
  std::vector<TMixFrame> accumulator(kBlock, TMixFrame{0, 0});
  for (auto _ : state) {
    // Every voice mixes the same source block into the same accumulator; the two constant
    // arguments match those of the other kernels so the runs compare.
    for (int v = 0; v < voices; ++v) MixIntegerPath(source.data(), accumulator.data(), kBlock, 128 * 40000, 128 * 30000);
    benchmark::DoNotOptimize(accumulator.data());
  }
  // Items are frames: with 512 voices one iteration counts 512 * 4032 = 2,064,384.
  state.SetItemsProcessed(state.iterations() * voices * kBlock);
}
BENCHMARK(BM_IntegerPath)->Arg(512);

void BM_IntegerPathReference(benchmark::State& state) {
  const auto source = Noise(kBlock, 1);
  std::vector<TMixFrame> accumulator(kBlock, TMixFrame{0, 0});
  for (auto _ : state) {
    // Fixed at 512 voices to line up with BM_IntegerPath's single argument.
    for (int v = 0; v < 512; ++v)
      MixIntegerPathReference(source.data(), accumulator.data(), kBlock, 128 * 40000, 128 * 30000);
    benchmark::DoNotOptimize(accumulator.data());
  }
  state.SetItemsProcessed(state.iterations() * 512 * kBlock);
}
BENCHMARK(BM_IntegerPathReference);

void BM_FilterPath(benchmark::State& state) {
  const auto source = Noise(kBlock, 2);
  std::vector<TMixFrame> accumulator(kBlock, TMixFrame{0, 0});
  // One filter state serves all 64 voices, so its history carries over from voice to voice and
  // from pass to pass.
  TFilterState filter;
  for (auto _ : state) {
    for (int v = 0; v < 64; ++v)
      MixFilterPath(source.data(), accumulator.data(), kBlock, 128 * 40000, 128 * 30000, 0.3f, 0.7f, filter);
    benchmark::DoNotOptimize(accumulator.data());
  }
  state.SetItemsProcessed(state.iterations() * 64 * kBlock);
}
BENCHMARK(BM_FilterPath);

// 64 filtered voices of one block each, run side by side in groups, then added in turn;
// arg: 1 = AVX2 where the processor has it, 0 = the baseline instruction set.
void BM_FilterVoices(benchmark::State& state) {
  constexpr int kVoices = 64;
  const bool avx2 = state.range(0) == 1;
  const auto source = Noise(kBlock, 2);
  std::vector<TMixFrame> accumulator(kBlock, TMixFrame{0, 0});
  // Room for one stereo block of doubles per job in a group; job k writes at offset 2 * kBlock *
  // k, and each group is added to the accumulator before the next group overwrites the buffer.
  std::vector<double> filtered(2 * kBlock * kFilterGroupSize);
  // One state per voice, so each of the 64 voices keeps its own filter history across groups and
  // passes.
  std::vector<TFilterState> filters(kVoices);
  for (auto _ : state) {
    for (int first = 0; first < kVoices; first += kFilterGroupSize) {
      TFilterJob jobs[kFilterGroupSize];
      for (int k = 0; k < kFilterGroupSize; ++k)
        jobs[k] = TFilterJob{source.data(), filtered.data() + 2 * kBlock * k, kBlock, 0.3f, 0.7f, 128 * 40000,
                             128 * 30000, &filters[static_cast<size_t>(first + k)]};
      FilterVoices(jobs, kFilterGroupSize, avx2);
      for (int k = 0; k < kFilterGroupSize; ++k) AddFilteredFrames(jobs[k].filtered, accumulator.data(), kBlock, avx2);
    }
    benchmark::DoNotOptimize(accumulator.data());
  }
  state.SetItemsProcessed(state.iterations() * kVoices * kBlock);
}
BENCHMARK(BM_FilterVoices)->Arg(1)->Arg(0);

void BM_ResampledVoices(benchmark::State& state) {
  const auto source = Noise(3 * kBlock, 3);
  std::vector<uint32_t> scratch(kBlock);
  std::vector<TMixFrame> accumulator(kBlock, TMixFrame{0, 0});
  const int64_t playLength = 3 * kBlock, fullLength = PitchedLength(playLength, 350);
  for (auto _ : state) {
    for (int v = 0; v < 128; ++v) {
      // The 16-bit stereo frames are read as 32-bit words, so each word moves a left and right
      // sample together; scratch is then read back as 16-bit pairs for the mix.
      ResampleHold(reinterpret_cast<const uint32_t*>(source.data()), scratch.data(), playLength, kBlock, kBlock,
                   fullLength);
      MixIntegerPath(reinterpret_cast<const int16_t*>(scratch.data()), accumulator.data(), kBlock, 128 * 40000,
                     128 * 30000);
    }
    benchmark::DoNotOptimize(accumulator.data());
  }
  state.SetItemsProcessed(state.iterations() * 128 * kBlock);
}
BENCHMARK(BM_ResampledVoices);

// A whole pass: 64 voices sounding; arg 0: a quarter resampled, an eighth filtered;
// arg 1: every voice filtered (the filter path through the mixer, voices side by side).
void BM_RenderAheadPass(benchmark::State& state) {
  const bool allFiltered = state.range(0) == 1;
  TDirectHostLink host;
  TFixedDialogService dialogs(TDialogAnswer::Ok);
  TEngine engine{host, dialogs};
  engine.CreateInitialSong();
  TMixer& mixer = engine.Mixer();
  TSampleData sample;
  // A minute of noise at 44100 frames per second, 2,646,000 frames, all of it playable.
  sample.frames = sample.playLength = 44100 * 60;
  sample.data = Noise(static_cast<size_t>(sample.frames), 4);
  std::vector<int16_t> out(kBlock * 2);
  // Starts all 64 voices again at the current mix position, holding the song lock while it does.
  auto restart = [&] {
    TSongLock lock(engine.Song().Lock());
    mixer.ClearVoices();
    for (int v = 0; v < 64; ++v) {
      // v % 4 == 0 picks 16 of the 64 voices (0, 4, 8, ...) for a pitched length; v % 8 == 1 picks
      // 8 (1, 9, 17, ...) for cutoff 0.4, and the rest get 1.0 unless allFiltered.
      const int64_t length = (v % 4 == 0) ? PitchedLength(sample.playLength, 100 + v) : sample.playLength;
      const float cutoff = (allFiltered || v % 8 == 1) ? 0.4f : 1.0f;
      mixer.StartVoice(sample, mixer.MixPosition(), 40000, cutoff, 0.0f, length, 0, 0, v * 2);
    }
  };
  restart();
  int passes = 0;
  for (auto _ : state) {
    mixer.RenderAhead();
    // kBlock * 4 equals the size of out in bytes: kBlock stereo frames of two bytes per sample.
    mixer.MixOut(mixer.Accumulator(), out.data(), 0, kBlock * 4);
    // Every 500 passes the voices start again with timing paused, so the restart's cost stays out
    // of the figure.
    if (++passes % 500 == 0) {
      state.PauseTiming();
      restart();
      state.ResumeTiming();
    }
  }
  state.counters["voices"] = mixer.VoiceCount();
  state.SetItemsProcessed(state.iterations() * 64 * kBlock);
}
BENCHMARK(BM_RenderAheadPass)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
