#pragma once
#include <cstdint>
#include <functional>

// Messages the engine posts to whatever shows it. The numbers are those of the
// desktop program's custom events.
enum THostMessage : int {
  MsgPosition = 1357,   // the step counter moved; at most one queued
  MsgTransport = 1358,  // external start (1) or stop (0)
  MsgUnderrun = 1359,   // the sound output ran dry; at most one queued
  MsgCompanion = 1360,  // the companion sample editor wants attention
};

// The engine's one road to the user-interface side. Any thread may post; work that
// must run on the user-interface thread is handed over and waited for.
class THostLink {
 public:
  virtual ~THostLink() = default;
  virtual void PostMessage(int message, intptr_t param) = 0;
  // Runs work on the user-interface thread and waits until it has run.
  virtual void RunOnUiThread(const std::function<void()>& work) = 0;
  // Hands work to the user-interface thread without waiting. Hosts without such a
  // thread run it at once.
  virtual void PostToUiThread(std::function<void()> work) { work(); }
};

// A host for programs without a window: work runs on the calling thread and
// messages go to an optional callback.
class TDirectHostLink : public THostLink {
 public:
  std::function<void(int, intptr_t)> onMessage;
  void PostMessage(int message, intptr_t param) override {
    if (onMessage) onMessage(message, param);
  }
  void RunOnUiThread(const std::function<void()>& work) override { work(); }
};
