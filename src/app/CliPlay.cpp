// tamborix-cli: playing through the devices, listing them.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

#include "app/CliArguments.h"
#include "app/CliSession.h"
#include "frontend/LabelTexts.h"
#include "base/TextUtils.h"

namespace {

// A device by its index in the list or by a part of its name.
std::optional<int> FindDevice(const std::vector<std::string>& names, const std::string& wanted) {
  // A whole number is only ever an index. Out of range, it fails instead of being matched as part
  // of a name, so a device whose name is all digits cannot be chosen by that name.
  if (const auto index = ParseInt(wanted)) {
    if (*index >= 0 && *index < static_cast<int>(names.size())) return index;
    return std::nullopt;
  }
  // Otherwise the first name containing the wanted text wins, after LowerCase on both sides.
  for (size_t i = 0; i < names.size(); ++i)
    if (LowerCase(names[i]).find(LowerCase(wanted)) != std::string::npos) return static_cast<int>(i);
  return std::nullopt;
}

}  // namespace

// The indices printed here are the ones FindDevice accepts. The "-none-" entries are appended
// last, as PlayCommand also does for --midi-out, so the indices agree.
int DevicesCommand(const std::vector<std::string>& args) {
  if (!args.empty()) return UsageError("devices takes no arguments");
  TCliSession session;
  TEngine& engine = session.Engine();
  std::printf("Audio outputs:\n");
  const auto drivers = engine.Output().EnumerateOutputDrivers(0);
  for (size_t i = 0; i < drivers.size(); ++i) std::printf("  %2zu  %s\n", i, drivers[i].c_str());
  std::printf("MIDI outputs:\n");
  auto outputs = engine.MidiOut().DeviceNames();
  outputs.push_back("-none-");
  for (size_t i = 0; i < outputs.size(); ++i) std::printf("  %2zu  %s\n", i, outputs[i].c_str());
  std::printf("MIDI inputs:\n");
  auto inputs = engine.MidiIn().DeviceNames();
  inputs.push_back("-none-");
  for (size_t i = 0; i < inputs.size(); ++i) std::printf("  %2zu  %s\n", i, inputs[i].c_str());
  return 0;
}

// ---------------------------------------------------------------- play

namespace {

// Atomic because the signal handler sets it while RunUntil reads it on the main thread.
std::atomic<bool> interrupted{false};

void OnInterrupt(int) { interrupted = true; }

// The command's user-interface thread is the main thread: timer ticks and posted
// messages wait in a queue until it runs them.
class TLoopHost : public THostLink {
 public:
  // Looked up when the queued work runs, not when it is posted. Messages queued before PlayCommand
  // sets this are still handled, because RunUntil only starts afterwards.
  std::function<void(int, intptr_t)> onMessage;

  // Wraps each message as queued work, so a message posted on any thread is handled on the main
  // thread inside RunUntil.
  void PostMessage(int message, intptr_t param) override {
    PostToUiThread([this, message, param] {
      if (onMessage) onMessage(message, param);
    });
  }
  // Runs the work at once on the calling thread, without going through the queue.
  void RunOnUiThread(const std::function<void()>& work) override { work(); }
  // Holds the lock only for the push. The notify comes after the lock is released, so the woken
  // thread does not block on it again.
  void PostToUiThread(std::function<void()> work) override {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      queue_.push_back(std::move(work));
    }
    wake_.notify_one();
  }
  // Runs queued work until the deadline or an interrupt.
  void RunUntil(std::chrono::steady_clock::time_point deadline) {
    // The 50 ms wait bounds how long an interrupt or the deadline can go unnoticed while the queue
    // is idle. The work runs after the lock is released, so it may post more work without
    // deadlocking.
    while (!interrupted && std::chrono::steady_clock::now() < deadline) {
      std::function<void()> work;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait_for(lock, std::chrono::milliseconds(50), [&] { return !queue_.empty(); });
        // The wait timed out with nothing queued; the loop checks the interrupt and the deadline
        // again.
        if (queue_.empty()) continue;
        work = std::move(queue_.front());
        queue_.pop_front();
      }
      work();
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
};

}  // namespace

// Checks the options, loads the loop, opens sound and MIDI, starts the sequencer, runs queued work
// until the deadline or a signal, then stops and reports underruns and timing.
int PlayCommand(const std::vector<std::string>& args) {
  const TArguments a(args, {"--midi-only", "--wav-only", "--allow-missing"},
                     {"--audio", "--midi-out", "--buffer-ms", "--ahead-ms", "--seconds"});
  if (!a.error.empty()) return UsageError(a.error);
  if (a.files.size() != 1) return UsageError("play needs LOOP.txp");
  if (a.Has("--midi-only") && a.Has("--wav-only")) return UsageError("--midi-only and --wav-only exclude each other");
  const auto bufferMs = ParseInt(a.Value("--buffer-ms", "100"));
  // When --ahead-ms is not given it takes the --buffer-ms value, which itself defaults to 100.
  const auto aheadMs = ParseInt(a.Value("--ahead-ms", a.Value("--buffer-ms", "100")));
  const auto seconds = ParseInt(a.Value("--seconds", "0"));
  if (!bufferMs || *bufferMs < 0 || *bufferMs > 300) return UsageError("--buffer-ms is 0 to 300");
  if (!aheadMs || *aheadMs < 0 || *aheadMs > 300) return UsageError("--ahead-ms is 0 to 300");
  // --seconds 0, the default, means no time limit.
  if (!seconds || *seconds < 0) return UsageError("--seconds is a whole number of seconds");

  TLoopHost host;
  TCliSession session(host);
  TEngine& engine = session.Engine();
  TSequencer& sequencer = engine.Sequencer();
  std::string reason;
  if (!session.Load(a.files[0], reason)) return Fail(a.files[0], reason);

  // Sound output: the chosen device, else the default one; "-none-" plays MIDI only.
  const auto drivers = engine.Output().EnumerateOutputDrivers(0);
  // Starts at the list's last index. The warning below treats only indices before the last one as
  // real devices, so the last one plays no sound. An empty list gives -1.
  int driver = static_cast<int>(drivers.size()) - 1;
  if (a.Has("--audio")) {
    const auto found = FindDevice(drivers, a.Value("--audio"));
    if (!found) return Fail(a.Value("--audio"), "no such audio output (see 'tamborix-cli devices')");
    driver = *found;
  } else {
    const auto& list = engine.Output().Drivers();
    const auto preferred = std::find_if(list.begin(), list.end(), [](const TOutputDriver& d) { return d.isDefault; });
    // Without --audio, the driver marked isDefault is used, else the first one. If Drivers() is
    // empty, the last enumerated index stays.
    if (!list.empty()) driver = preferred != list.end() ? static_cast<int>(preferred - list.begin()) : 0;
  }
  // As the settings sliders keep it: the ahead duration never exceeds the buffer length.
  const int ahead = std::min(*aheadMs, *bufferMs);
  // The ahead time is clamped to the buffer: --buffer-ms 50 with --ahead-ms 200 uses 50 ms for
  // both.
  engine.StartAudio(driver, static_cast<int>(MsToFrames(*bufferMs)), static_cast<int>(MsToFrames(ahead)));
  const bool audio = engine.Output().IsOpen();
  // Warns only when a real device was chosen and did not open; playing goes on without sound.
  if (driver < static_cast<int>(drivers.size()) - 1 && !audio)
    std::fprintf(stderr, "tamborix-cli: %s: could not be opened; no sound\n", drivers[static_cast<size_t>(driver)].c_str());

  if (a.Has("--midi-out")) {
    auto outputs = engine.MidiOut().DeviceNames();
    outputs.push_back("-none-");
    const auto found = FindDevice(outputs, a.Value("--midi-out"));
    if (!found) return Fail(a.Value("--midi-out"), "no such MIDI output (see 'tamborix-cli devices')");
    sequencer.SetMidiOutputSelection(*found);
    // A MIDI output that was asked for and will not open ends the command, with the device's own
    // error text.
    if (!sequencer.OpenMidiOutput()) return Fail(outputs[static_cast<size_t>(*found)], engine.MidiOut().LastErrorText());
  }
  // MIDI mode when asked for, or when no sound output opened, unless --wav-only forces the WAV
  // clock anyway.
  const bool midiMode = a.Has("--midi-only") || (!a.Has("--wav-only") && !audio);
  if (midiMode)
    sequencer.SetClockMode(TClockMode::Midi);
  else
    sequencer.SetClockMode(TClockMode::Wav);

  // Captures locals by reference. This holds because every message runs inside RunUntil, which
  // returns before this function does.
  host.onMessage = [&](int message, intptr_t param) {
    if (message == MsgPosition) sequencer.HandlePositionMessage();
    if (message == MsgTransport) sequencer.HandleTransportMessage(param);
    if (message == MsgUnderrun) engine.Output().UnderrunShown();
  };
  // Installed only now, so a signal during loading or device setup ends the program in the default
  // way.
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
  std::fprintf(stderr, "Playing %s (%s%s), %s\n", a.files[0].c_str(), midiMode ? "MIDI mode" : "WAV mode",
               audio ? "" : ", no sound output", *seconds ? ("for " + std::to_string(*seconds) + " s").c_str() : "Ctrl-C stops");
  // The same call starts playing here and stops it again after RunUntil returns.
  sequencer.ToggleStart(TSender::StartButton);
  const auto deadline = *seconds ? std::chrono::steady_clock::now() + std::chrono::seconds(*seconds)
                                 : std::chrono::steady_clock::time_point::max();
  host.RunUntil(deadline);
  sequencer.ToggleStart(TSender::StartButton);
  // The output is shut before its counters are read, so the figures printed are final.
  engine.Output().ShutOutput();
  std::printf("%s\n", UnderrunLabel(engine.Output().UnderrunCount()).c_str());
  if (audio) {
    // What the machine allowed: a late mix thread or a late device tells a starved
    // machine from a fault.
    const TOutputStats stats = engine.Output().Stats();
    // The delays are kept in nanoseconds; dividing by 1e6 prints them in milliseconds.
    std::printf("late mix passes: %llu of %llu, longest mix wake delay: %.1f ms, device xruns: %llu, "
                "longest device callback: %.2f ms\n",
                static_cast<unsigned long long>(stats.latePasses), static_cast<unsigned long long>(stats.passes),
                static_cast<double>(stats.longestWakeDelayNs) / 1e6, static_cast<unsigned long long>(stats.deviceXruns),
                static_cast<double>(stats.longestCallbackNs) / 1e6);
  }
  // Parsed as (all loaded || --allow-missing) ? 0 : kExitMissingSamples.
  return session.AllSamplesLoaded() || a.Has("--allow-missing") ? 0 : kExitMissingSamples;
}
