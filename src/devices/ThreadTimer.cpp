#include "devices/ThreadTimer.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/HostLink.h"

namespace {

using Clock = std::chrono::steady_clock;

// Real-time priority is granted only to privileged users; otherwise the default stays.
void AskForHighestPriority() {
  sched_param param{};
  param.sched_priority = sched_get_priority_max(SCHED_FIFO);
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}

}  // namespace

// Everything one timer thread uses. The thread and the ticks it hands over share it, so
// it outlives the timer object when a tick is still on its way.
struct TThreadTimer::TTimerThread {
  THostLink* host = nullptr;
  std::function<void()> onTimer;
  int interval = 1000;
  std::mutex mutex;
  std::condition_variable wake;
  bool terminated = false;
  bool finished = false;
  uint64_t ticksRun = 0;

  // Runs on the user-interface thread. A tick that arrives after its timer stopped does nothing.
  void RunTick() {
    bool run;
    {
      std::lock_guard<std::mutex> guard(mutex);
      run = !terminated;
    }
    if (run && onTimer) onTimer();
    std::lock_guard<std::mutex> guard(mutex);
    ++ticksRun;
    wake.notify_all();
  }

  static void Body(const std::shared_ptr<TTimerThread>& self, bool highest) {
    if (highest) AskForHighestPriority();
    std::unique_lock<std::mutex> lock(self->mutex);
    while (!self->terminated) {
      const auto t0 = Clock::now();
      const uint64_t wanted = self->ticksRun + 1;
      lock.unlock();
      self->host->PostToUiThread([self] { self->RunTick(); });
      lock.lock();
      self->wake.wait(lock, [&] { return self->terminated || self->ticksRun >= wanted; });
      const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
      const auto sleep = std::max<long long>(10, self->interval - spent);
      self->wake.wait_for(lock, std::chrono::milliseconds(sleep), [&] { return self->terminated; });
    }
    self->finished = true;
    self->wake.notify_all();
  }
};

TThreadTimer::TThreadTimer(THostLink& host) : host_(host) {}

TThreadTimer::~TThreadTimer() {
  StopThread();
  for (auto& thread : started_) {
    std::unique_lock<std::mutex> lock(thread->mutex);
    thread->wake.wait(lock, [&] { return thread->finished; });
  }
}

void TThreadTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (enabled)
    StartThread();
  else
    StopThread();
}

void TThreadTimer::SetInterval(int milliseconds) {
  const bool wasEnabled = enabled_;
  SetEnabled(false);
  interval_ = milliseconds;
  if (wasEnabled) SetEnabled(true);
}

void TThreadTimer::StartThread() {
  // Threads that have ended need no more waiting for.
  std::erase_if(started_, [](const std::shared_ptr<TTimerThread>& thread) {
    std::lock_guard<std::mutex> guard(thread->mutex);
    return thread->finished;
  });
  auto state = std::make_shared<TTimerThread>();
  state->host = &host_;
  state->onTimer = OnTimer;
  state->interval = interval_;
  std::thread(&TTimerThread::Body, state, highestPriority_).detach();
  started_.push_back(state);
  current_ = std::move(state);
}

void TThreadTimer::StopThread() {
  const auto state = std::move(current_);
  if (!state) return;
  std::lock_guard<std::mutex> guard(state->mutex);
  state->terminated = true;
  state->wake.notify_all();
}
