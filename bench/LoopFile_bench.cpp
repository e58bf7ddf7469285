// Writing and reading a big loop: 64 channels with every one of the 999 patterns holding
// steps. "Steps" leaves the lanes at their defaults; "AllLanes" gives every lane of every
// step its own value, the largest file such a loop can make.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "frontend/LoopDocument.h"

namespace {

class TBigLoop {
 public:
  // Builds the same song on every run and for both arguments; allLanes only adds per-step lane
  // values on top of the same step masks.
  explicit TBigLoop(bool allLanes) {
    engine_.CreateInitialSong();
    while (engine_.Song().ChannelCount() < 64) engine_.Song().AddChannel();
    uint32_t seed = 12345;
    for (int c = 0; c < 64; ++c) {
      TChannel& ch = engine_.Song().Channel(c);
      ch.name = "Channel number " + std::to_string(c);
      ch.sampleFileName = "\\Kit\\sample " + std::to_string(c) + ".wav";
      for (int p = kFirstPattern; p <= kLastPattern; ++p) {
        // A linear congruential step on a fixed seed, so the masks look random but repeat from run
        // to run, with one sequence running through all channels and patterns.
        seed = seed * 1664525u + 1013904223u;
        // Takes the top 16 bits of the state, and the | 1 keeps step 0 set, so no pattern's mask
        // is zero.
        ch.SetStepMask(p, static_cast<uint16_t>(seed >> 16) | 1);
        if (!allLanes) continue;
        // Each value is below 100 and moves up by one per step; for a lane whose default is 50,
        // step 3 gets 54.
        for (int lane = 0; lane < kLaneCount; ++lane)
          for (int s = 0; s < kStepsPerPattern; ++s)
            ch.SetLane(p, static_cast<TLane>(lane), s, (kLaneTable[static_cast<size_t>(lane)].defaultValue + 1 + s) % 100);
      }
    }
    // The first argument cycles through 1 to 999 and the second is bar + 1, so bar 0 gives (1, 1)
    // and bar 999 gives (1, 1000).
    for (int bar = 0; bar < kPlaylistBars; ++bar) engine_.Playlist().SetPlaylistCell(bar % 999 + 1, bar + 1, true);
    // The process id keeps parallel runs from sharing a file; the destructor removes it.
    path_ = (std::filesystem::temp_directory_path() / ("tamborix-bench-" + std::to_string(getpid()) + ".txp")).string();
  }
  ~TBigLoop() { std::filesystem::remove(path_); }

  TLoopDocument& Document() { return document_; }
  TEngine& Engine() { return engine_; }
  const std::string& Path() const { return path_; }

 private:
  TDirectHostLink host_;
  TFixedDialogService dialogs_{TDialogAnswer::Cancel};
  // Members are built in declaration order, so host_ and dialogs_ exist before engine_ takes them,
  // and engine_ exists before document_.
  TEngine engine_{host_, dialogs_};
  TLoopDocument document_{engine_};
  std::string path_;
};

void WriteLoop(benchmark::State& state) {
  TBigLoop loop(state.range(0) != 0);
  size_t bytes = 0;
  for (auto _ : state) {
    if (!loop.Document().WriteLoopFile(loop.Path())) state.SkipWithError(loop.Document().LastError().c_str());
    // file_size runs inside the timed loop, so its cost counts toward the write time; the counter
    // keeps the size from the last pass.
    bytes = std::filesystem::file_size(loop.Path());
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
}

void ReadLoop(benchmark::State& state) {
  TBigLoop loop(state.range(0) != 0);
  // The file is written once, outside the timed loop, so only reading is measured.
  loop.Document().WriteLoopFile(loop.Path());
  for (auto _ : state) {
    if (loop.Document().ReadLoopFile(loop.Path()) != LoopRead) state.SkipWithError("not read");
  }
  state.counters["channels"] = loop.Engine().Song().ChannelCount();
}

void BuildImage(benchmark::State& state) {
  TBigLoop loop(state.range(0) != 0);
  for (auto _ : state)
    benchmark::DoNotOptimize(BuildLoopImage(loop.Engine().Song(), loop.Engine().Playlist(), loop.Document().Extras()));
}

BENCHMARK(WriteLoop)->ArgName("AllLanes")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadLoop)->ArgName("AllLanes")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildImage)->ArgName("AllLanes")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
