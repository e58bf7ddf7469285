// Measures the timer clock: the interval between ticks at 140 BPM (107 ms), with the
// ticks run on a separate user-interface thread as in the desktop program.
//   build/bench/TimerTick_timing [ticks]
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "base/HostLink.h"
#include "devices/ThreadTimer.h"

namespace {

using Clock = std::chrono::steady_clock;

// A user-interface thread: runs handed-over work in order.
class TUiThreadHost : public THostLink {
 public:
  // thread_ is the last member, so the mutex, condition variable, queue and flag are built before
  // Loop starts on the new thread.
  TUiThreadHost() : thread_([this] { Loop(); }) {}
  ~TUiThreadHost() override {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  void PostMessage(int, intptr_t) override {}
  // Runs inline on the caller's thread; only PostToUiThread goes through the queue.
  void RunOnUiThread(const std::function<void()>& work) override { work(); }
  void PostToUiThread(std::function<void()> work) override {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      queue_.push_back(std::move(work));
    }
    wake_.notify_all();
  }

 private:
  void Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!quit_) {
      wake_.wait(lock, [&] { return quit_ || !queue_.empty(); });
      // The queue is drained before quit_ is checked again, so work posted before shutdown still
      // runs; the lock is dropped around each call so the work can post more without deadlocking.
      while (!queue_.empty()) {
        auto work = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        work();
        lock.lock();
      }
    }
  }
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool quit_ = false;
  std::thread thread_;
};

}  // namespace

int main(int argc, char** argv) {
  const int ticks = argc > 1 ? std::max(10, std::atoi(argv[1])) : 200;
  const int bpm = 140;
  TUiThreadHost host;
  std::vector<Clock::time_point> stamps;
  stamps.reserve(static_cast<size_t>(ticks) + 1);
  std::mutex mutex;
  std::condition_variable done;
  TThreadTimer timer(host);
  timer.SetHighestPriority(true);
  // 15000 / 140 is 107 ms by integer division (107.14...).
  timer.SetInterval(15000 / bpm);
  timer.OnTimer = [&] {
    // stamps is shared with the main thread's wait, so each push happens under the mutex.
    std::lock_guard<std::mutex> guard(mutex);
    stamps.push_back(Clock::now());
    // ticks intervals need ticks + 1 stamps, hence > rather than >=; the reserve above makes room
    // for that many.
    if (static_cast<int>(stamps.size()) > ticks) done.notify_all();
  };
  timer.SetEnabled(true);
  {
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate covers a wake before enough ticks and a notify that comes before the wait
    // starts.
    done.wait(lock, [&] { return static_cast<int>(stamps.size()) > ticks; });
  }
  timer.SetEnabled(false);

  std::vector<double> intervals;
  for (size_t i = 1; i < stamps.size(); ++i)
    intervals.push_back(std::chrono::duration<double, std::milli>(stamps[i] - stamps[i - 1]).count());
  std::sort(intervals.begin(), intervals.end());
  // Takes the element at index floor(q * (n - 1)); with 200 intervals, p99 is index 197 and the
  // median is index 99.
  auto at = [&](double q) { return intervals[static_cast<size_t>(q * static_cast<double>(intervals.size() - 1))]; };
  std::printf("timer clock at %d BPM (interval %d ms), %zu ticks\n", bpm, 15000 / bpm, intervals.size());
  std::printf("  min %.3f  median %.3f  p99 %.3f  max %.3f ms\n", intervals.front(), at(0.5), at(0.99),
              intervals.back());
  std::printf("  p99 - median = %.3f ms\n", at(0.99) - at(0.5));
  return 0;
}
