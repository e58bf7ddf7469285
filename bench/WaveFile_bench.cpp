// Loading and converting a minute of stereo PCM: at the output rate (decoding only) and at
// 48 kHz (decoding and rate conversion); and refusing half an hour of 4 kHz 8-bit mono
// (7.2 MB), which is longer than any sample we take.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/SampleFile.h"
#include "formats/WaveFile.h"

namespace {

std::string MinuteOfStereo(int rate) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("tamborix-bench-" + std::to_string(::getpid()) + "-" +
                                                  std::to_string(rate) + ".wav"))
          .string();
  if (std::filesystem::exists(path)) return path;
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  const int64_t frames = int64_t{rate} * 60;
  std::vector<short> block(2 * 4096);
  uint32_t noise = 1;
  for (int64_t done = 0; done < frames; done += 4096) {
    for (size_t i = 0; i < block.size(); ++i) {
      noise = noise * 1664525u + 1013904223u;  // a drum loop is closer to noise than to a sine
      block[i] = static_cast<short>(static_cast<int32_t>(noise >> 16) - 32768) / 4;
    }
    sf_writef_short(file, block.data(), std::min<int64_t>(4096, frames - done));
  }
  sf_close(file);
  return path;
}

void LoadMinute(benchmark::State& state) {
  const int rate = static_cast<int>(state.range(0));
  const std::string path = MinuteOfStereo(rate);
  for (auto _ : state) {
    TSampleData sample;
    if (ReadWaveFile(path, sample) != WaveOk) state.SkipWithError("the file did not load");
    benchmark::DoNotOptimize(sample.data.data());
  }
  state.SetLabel(std::to_string(rate) + " Hz stereo, 60 s");
  std::filesystem::remove(path);
}

void RefuseHalfAnHour(benchmark::State& state) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("tamborix-bench-" + std::to_string(::getpid()) + "-long.wav")).string();
  SF_INFO info{};
  info.samplerate = 4000;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  std::vector<short> block(4000, 1000);
  for (int second = 0; second < 1800; ++second) sf_writef_short(file, block.data(), 4000);
  sf_close(file);
  for (auto _ : state) {
    TSampleData sample;
    if (ReadSampleFile(path, sample) != TSampleProblem::TooLong) state.SkipWithError("the file was not refused");
  }
  state.SetLabel("4000 Hz 8-bit mono, 30 min");
  std::filesystem::remove(path);
}

BENCHMARK(RefuseHalfAnHour)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadMinute)->Arg(44100)->Arg(48000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
