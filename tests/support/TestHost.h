#pragma once
// Hosts for engine tests: a host link that records what the engine posts, and a dialog
// service that answers from a script and remembers what it was asked.
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "sequencer/DialogService.h"
#include "sequencer/HostLink.h"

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
