#pragma once
// A timer whose period is kept by a thread of its own: each tick runs on the
// user-interface thread and the thread waits for it, then sleeps what is left of the
// interval (at least 10 ms). The first tick comes at once.
#include <functional>
#include <memory>
#include <vector>

class THostLink;

class TThreadTimer {
 public:
  explicit TThreadTimer(THostLink& host);
  ~TThreadTimer();  // waits for every timer thread it started to end
  TThreadTimer(const TThreadTimer&) = delete;
  TThreadTimer& operator=(const TThreadTimer&) = delete;

  bool Enabled() const { return enabled_; }
  // Disabling tells the thread to end; it does not wait, so it may be called from a
  // tick or with locks held that a tick takes.
  void SetEnabled(bool enabled);
  int Interval() const { return interval_; }
  // Restarts a running timer, so the new thread ticks at once.
  void SetInterval(int milliseconds);
  bool HighestPriority() const { return highestPriority_; }
  void SetHighestPriority(bool highest) { highestPriority_ = highest; }

  // Set before enabling; a running thread keeps the handler it started with.
  std::function<void()> OnTimer;

 private:
  struct TTimerThread;
  void StartThread();
  void StopThread();

  THostLink& host_;
  std::shared_ptr<TTimerThread> current_;
  std::vector<std::shared_ptr<TTimerThread>> started_;
  bool enabled_ = false;
  int interval_ = 1000;
  bool highestPriority_ = false;
};
