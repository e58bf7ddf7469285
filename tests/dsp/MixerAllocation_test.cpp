// A mix pass never allocates: every operator new during a pass is counted.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "dsp/Mixer.h"
#include "model/Playlist.h"
#include "model/SongModel.h"

namespace {
// Replaces the global operator new and delete so that allocations made while the flag is set are
// counted. The test builds twelve channels with samples, cut groups, echoes, pitch and cutoff
// lanes and a random group, and sets a looping transport. It then runs 200 render, output and
// scope passes with counting on. It passes only if voices remain and the count stays zero.
std::atomic<bool> counting{false};
std::atomic<int> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  // A zero-byte request asks malloc for one byte, so a null result always means failure and throws
  // bad_alloc.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Both delete forms call free, matching the malloc in operator new.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// The loop button held down: the clock walks the playlist.
struct TLoopingTransport : TMixerTransport {
  bool LoopPatterns() const override { return true; }
  bool WavOnly() const override { return false; }
  void StepAdvance() override {}
};

TEST(MixerAllocation, PassesOfABusyLoopAllocateNothing) {
  TSong song;
  TPlaylist playlist{song};
  TMixer mixer{song, playlist};
  TLoopingTransport transport;
  mixer.SetTransport(&transport);
  for (int c = 0; c < 12; ++c) {
    if (c >= song.ChannelCount()) song.AddChannel();
    TChannel& ch = song.Channel(c);
    ch.sample.frames = ch.sample.playLength = 3000 + 100 * c;
    ch.sample.data.assign(static_cast<size_t>(ch.sample.frames) * 2, static_cast<int16_t>(1000 + c));
    ch.sample.cutGroup = c % 3;
    ch.delayFeedback = 100;
    for (int s = 0; s < 16; s += 1 + c % 3) song.SetStep(c, 1, s, 1);
    song.SetLane(c, 1, LanePitch, 0, 130);
    song.SetLane(c, 1, LaneCutoff, 4, 60);
  }
  song.Channel(5).randomGroup = {5, 6, 7};
  song.SetMainCutoffPosition(500);
  mixer.SetVisual(true);
  playlist.SetPlaylistCell(1, 1, true);
  playlist.SetPlaylistCell(1, 2, true);
  mixer.StartSequence(false);
  mixer.Clock().currentPattern = playlist.PatternsAtPosition(0, mixer.Clock().patterns);
  std::vector<int16_t> block(static_cast<size_t>(mixer.MixBlock()) * 2);
  // Counting starts after setup and after the block buffer is allocated, so only the passes are
  // measured.
  counting = true;
  for (int pass = 0; pass < 200; ++pass) {
    mixer.RenderAhead();
    mixer.MixOut(mixer.Accumulator(), block.data(), 0, mixer.MixBlock() * 4);
    mixer.ScopeBlockShown();
  }
  counting = false;
  // Live voices show the passes really mixed something, so zero allocations is not a silent mix.
  EXPECT_GT(mixer.VoiceCount(), 0);
  EXPECT_EQ(allocations.load(), 0);
}

}  // namespace
