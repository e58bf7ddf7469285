#pragma once
// Telling a fault of ours from a machine that could not keep up. A device test runs its
// body as an attempt; when the attempt fails while the machine was starved (the JACK
// server reported xruns, or the program's own threads ran late), it is tried again, a
// stated number of times, saying why. A failure on a machine that kept up is reported at
// once: that is a fault.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <jack/jack.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>

#include "devices/SoundOutput.h"

constexpr int kStarvedRetries = 2;

// Counts the xruns the JACK server reports to any client: its cycle ran late.
class TJackXrunWatch {
 public:
  TJackXrunWatch() {
    client_ = jack_client_open("tamborix-xruns", JackNoStartServer, nullptr);
    if (!client_) return;
    jack_set_xrun_callback(client_, &TJackXrunWatch::Xrun, this);
    jack_activate(client_);
  }
  ~TJackXrunWatch() {
    if (!client_) return;
    jack_deactivate(client_);
    jack_client_close(client_);
  }
  TJackXrunWatch(const TJackXrunWatch&) = delete;
  TJackXrunWatch& operator=(const TJackXrunWatch&) = delete;
  int Count() const { return count_.load(); }

 private:
  static int Xrun(void* self) {
    static_cast<TJackXrunWatch*>(self)->count_.fetch_add(1);
    return 0;
  }
  jack_client_t* client_ = nullptr;
  std::atomic<int> count_{0};
};

// What an attempt saw of the machine; empty when it kept up.
struct TStarvation {
  std::string why;
  void Add(const std::string& sign) { why += (why.empty() ? "" : "; ") + sign; }
  bool Starved() const { return !why.empty(); }
};

// Runs `attempt` (which uses EXPECT/ASSERT as usual and returns what it saw of the machine)
// until it passes, it fails on a machine that kept up, or the retries are used up.
inline void RetryWhenStarved(const std::function<TStarvation()>& attempt, int retries = kStarvedRetries) {
  for (int round = 0;; ++round) {
    ::testing::TestPartResultArray results;
    TStarvation starvation;
    {
      ::testing::ScopedFakeTestPartResultReporter intercept(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
      TJackXrunWatch xruns;
      starvation = attempt();
      if (xruns.Count() > 0) starvation.Add("the JACK server reported " + std::to_string(xruns.Count()) + " xruns");
    }
    bool failed = false;
    for (int i = 0; i < results.size(); ++i) failed = failed || results.GetTestPartResult(i).failed();
    std::printf("attempt %d: %s%s%s\n", round + 1, failed ? "failed" : "passed",
                starvation.Starved() ? ", machine starved: " : ", machine kept up", starvation.why.c_str());
    if (failed && starvation.Starved() && round < retries) {
      std::printf("trying again: the failure may be the machine's, not the program's\n");
      continue;
    }
    for (int i = 0; i < results.size(); ++i) {
      const ::testing::TestPartResult& r = results.GetTestPartResult(i);
      if (!r.failed()) continue;
      ADD_FAILURE_AT(r.file_name() ? r.file_name() : "?", r.line_number())
          << r.message()
          << (starvation.Starved() ? "\n(after " + std::to_string(round + 1) + " attempts on a starved machine: " +
                                         starvation.why + ")"
                                   : std::string("\n(the machine kept up: a fault of the program)"));
    }
    return;
  }
}

// Signs of a starved machine that the sound output saw over `wallSeconds` of playing.
inline TStarvation OutputStarvation(const TOutputStats& stats, int periodFrames, double wallSeconds) {
  TStarvation starvation;
  if (stats.deviceXruns > 0) starvation.Add("the device reported " + std::to_string(stats.deviceXruns) + " xruns");
  if (stats.latePasses > 0)
    starvation.Add(std::to_string(stats.latePasses) + " of " + std::to_string(stats.passes) +
                   " mix passes woke with less than a device period queued (longest wake delay " +
                   std::to_string(stats.longestWakeDelayNs / 1000) + " us)");
  const double deviceSeconds = static_cast<double>(stats.callbacks) * periodFrames / 44100.0;
  if (wallSeconds > 0 && deviceSeconds < 0.97 * wallSeconds)
    starvation.Add("the device ran at " + std::to_string(static_cast<int>(100 * deviceSeconds / wallSeconds)) +
                   "% of real time");
  return starvation;
}
