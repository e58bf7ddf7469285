// A soak of the sound output: a busy 16-channel loop (220 BPM, pitch and filter lanes)
// plays through the first JACK output for a while at a short buffer; every ten seconds it
// prints the underruns, what the device callback and the mix thread saw, and the memory
// in use. bench/output-soak.sh starts the JACK dummy server and, if asked, a busy core.
//   build/bench/OutputSoak_timing [seconds] [buffer ms] [ahead ms]
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "support/TestTone.h"
#include "engine/Engine.h"
#include "frontend/LabelTexts.h"

namespace {

// Counts underrun messages and passes each one back to the output through UnderrunShown; output
// stays null until main sets it after the engine exists, hence the check.
class TCountingHost : public THostLink {
 public:
  std::atomic<int> underrunMessages{0};
  TSoundOutput* output = nullptr;
  void PostMessage(int message, intptr_t) override {
    if (message != MsgUnderrun) return;
    ++underrunMessages;
    if (output) output->UnderrunShown();
  }
  // Runs the work at once on the calling thread.
  void RunOnUiThread(const std::function<void()>& work) override { work(); }
};

class TSilentDialogs : public TDialogService {
 public:
  // Answers Cancel to every question, so nothing waits for a user.
  TDialogAnswer Ask(const std::string&, TDialogButtons, TDialogIcon) override { return TDialogAnswer::Cancel; }
};

// /proc/self/statm starts with total and resident pages; resident pages times the page size,
// divided by 1024, gives KiB, e.g. 2500 pages of 4096 bytes is 10,000 KiB. An unreadable file
// leaves 0.
long ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE) / 1024;
}

}  // namespace

int main(int argc, char** argv) {
  // Missing arguments default to 150 s and a 10 ms buffer, and the ahead time to the buffer; atoi
  // gives 0 for text that is not a number.
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 150;
  const int bufferMs = argc > 2 ? std::atoi(argv[2]) : 10;
  const int aheadMs = argc > 3 ? std::atoi(argv[3]) : bufferMs;
  TCountingHost host;
  TSilentDialogs dialogs;
  TEngine engine(host, dialogs);
  host.output = &engine.Output();
  engine.CreateInitialSong();
  const auto names = engine.Output().EnumerateOutputDrivers(0);
  int driver = -1;
  // rfind("Jack", 0) == 0 is a prefix test, and the loop stops at the first match.
  for (size_t i = 0; i + 1 < names.size() && driver < 0; ++i)
    if (names[i].rfind("Jack", 0) == 0) driver = static_cast<int>(i);
  if (driver < 0) {
    std::fprintf(stderr, "no JACK output: start a JACK server first (bench/output-soak.sh does)\n");
    return 1;
  }
  engine.StartAudio(driver, static_cast<int>(MsToFrames(bufferMs)), static_cast<int>(MsToFrames(aheadMs)));
  TSoundOutput& output = engine.Output();
  if (!output.IsOpen()) {
    std::fprintf(stderr, "the JACK output did not open\n");
    return 1;
  }
  TSong& song = engine.Song();
  while (song.ChannelCount() < 16) song.AddChannel();
  for (int c = 0; c < 16; ++c) {
    song.Channel(c).sample = Tone(2000 + 300 * c, 110.0 * (1 + c % 7));
    song.Channel(c).volume = 40;
    // Even channels sound on all 16 steps of pattern 1, odd channels on steps 1, 3, ..., 15.
    for (int s = c % 2; s < 16; s += 1 + c % 2) song.SetStep(c, 1, s, 1);
    // Channels 1, 5, 9 and 13 get cutoff values 20 to 110; channels 2, 6, 10 and 14 get pitch
    // values 100 to 175.
    if (c % 4 == 1)
      for (int s = 0; s < 16; ++s) song.SetLane(c, 1, LaneCutoff, s, static_cast<uint8_t>(20 + 6 * s));
    if (c % 4 == 2)
      for (int s = 0; s < 16; ++s) song.SetLane(c, 1, LanePitch, s, static_cast<uint8_t>(100 + 5 * s));
  }
  engine.Sequencer().SetClockMode(TClockMode::Wav);
  engine.Sequencer().SetTempo(220);

  std::printf("buffer %d ms, ahead %d ms: mix block %d frames, device period %d frames, effective ahead %d frames, "
              "format %s\n",
              bufferMs, aheadMs, engine.Mixer().MixBlock(), output.DevicePeriodFrames(), output.EffectiveAheadFrames(),
              OutputFormatLatencyLabel(output.Format()).c_str());
  // Stats are cleared just before starting, so they cover playback only.
  output.ResetStats();
  engine.Sequencer().ToggleStart(TSender::StartButton);
  const long startKiB = ResidentKiB();
  const auto start = std::chrono::steady_clock::now();
  // Sleeping until a fixed offset from start keeps reports on 10 s marks however long printing
  // takes; with fewer than 10 seconds only the summary prints. Each report is cumulative.
  for (int elapsed = 10; elapsed <= seconds; elapsed += 10) {
    std::this_thread::sleep_until(start + std::chrono::seconds(elapsed));
    const TOutputStats s = output.Stats();
    std::printf("%4d s: underruns %d, starved callbacks %llu of %llu, device xruns %llu, late passes %llu of %llu, "
                "longest callback %.3f ms, longest mix wake delay %.3f ms, resident %ld KiB\n",
                elapsed, output.UnderrunCount(), static_cast<unsigned long long>(s.starvedCallbacks),
                static_cast<unsigned long long>(s.callbacks), static_cast<unsigned long long>(s.deviceXruns),
                static_cast<unsigned long long>(s.latePasses), static_cast<unsigned long long>(s.passes),
                static_cast<double>(s.longestCallbackNs) / 1e6, static_cast<double>(s.longestWakeDelayNs) / 1e6,
                ResidentKiB());
    // Flushed so each report shows at once when stdout goes to a pipe or a file.
    std::fflush(stdout);
  }
  // The same toggle stops playback.
  engine.Sequencer().ToggleStart(TSender::StartButton);
  const int64_t mixed = engine.Mixer().MixPosition();
  std::printf("played %d s (%.1f s mixed): %d underruns, resident %ld KiB at the start, %ld KiB at the end\n", seconds,
              static_cast<double>(mixed) / 44100.0, output.UnderrunCount(), startKiB, ResidentKiB());
  output.ShutOutput();
  return 0;
}
