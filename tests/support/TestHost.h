#pragma once
// Hosts for engine tests: a host link that records what the engine posts, and a dialog
// service that answers from a script and remembers what it was asked.
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/DialogService.h"
#include "base/HostLink.h"

class TRecordingHost : public THostLink {
 public:
  void PostMessage(int message, intptr_t param) override {
    std::lock_guard<std::mutex> guard(mutex_);
    posted_.emplace_back(message, param);
  }
  void RunOnUiThread(const std::function<void()>& work) override { work(); }

  std::vector<std::pair<int, intptr_t>> Posted() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return posted_;
  }
  int Count(int message) const {
    std::lock_guard<std::mutex> guard(mutex_);
    int n = 0;
    for (const auto& m : posted_) n += m.first == message;
    return n;
  }
  void ClearPosted() {
    std::lock_guard<std::mutex> guard(mutex_);
    posted_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<int, intptr_t>> posted_;
};

class TScriptedDialogs : public TDialogService {
 public:
  std::deque<TDialogAnswer> answers;  // taken in order; Cancel when none is left
  std::vector<std::string> asked;

  TDialogAnswer Ask(const std::string& text, TDialogButtons, TDialogIcon) override {
    asked.push_back(text);
    if (answers.empty()) return TDialogAnswer::Cancel;
    TDialogAnswer a = answers.front();
    answers.pop_front();
    return a;
  }
};

// A host with a user-interface thread of its own making: work handed over is queued
// until the test runs it, so timer ticks happen exactly when the test says.
#include <chrono>
#include <condition_variable>

class TQueueHost : public TRecordingHost {
 public:
  void PostToUiThread(std::function<void()> work) override {
    std::lock_guard<std::mutex> guard(queueMutex_);
    queue_.push_back(std::move(work));
    queued_.notify_all();
  }
  void RunOnUiThread(const std::function<void()>& work) override { work(); }

  // Waits up to `timeout` for queued work, then runs all of it. Returns how much ran.
  int RunPending(std::chrono::milliseconds timeout = std::chrono::milliseconds(2000)) {
    std::deque<std::function<void()>> batch;
    {
      std::unique_lock<std::mutex> lock(queueMutex_);
      queued_.wait_for(lock, timeout, [&] { return !queue_.empty(); });
      batch.swap(queue_);
    }
    for (auto& work : batch) work();
    return static_cast<int>(batch.size());
  }

 private:
  std::mutex queueMutex_;
  std::condition_variable queued_;
  std::deque<std::function<void()>> queue_;
};
