#pragma once
// The desktop program's host link. Messages posted by the engine's threads arrive at a
// receiver object as Qt events whose type is the message number (1357..1360 lie in
// Qt's user event range); work for the user-interface thread runs there through the
// event loop of the thread that owns this object.
//
// The event loop must keep running while any engine thread may still call
// RunOnUiThread: stop playback, renders and timers before leaving it, and never make the
// user-interface thread wait for such a thread (joining a render that is still running
// would wait for a progress call that waits for the joining thread).
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>

#include "base/HostLink.h"

// One posted message: type() is the message number, Param() its parameter.
class THostMessageEvent : public QEvent {
 public:
  THostMessageEvent(int message, intptr_t param) : QEvent(static_cast<QEvent::Type>(message)), param_(param) {}
  intptr_t Param() const { return param_; }
  // The message event behind `event`, or null when it is some other event.
  static const THostMessageEvent* From(const QEvent* event);

 private:
  intptr_t param_;
};

class TQtHostLink : public QObject, public THostLink {
  Q_OBJECT
 public:
  // Create on the user-interface thread and keep it alive as long as the engine that
  // uses it. Messages go to `receiver`; without one (or once it is deleted) they are dropped.
  explicit TQtHostLink(QObject* receiver = nullptr, QObject* parent = nullptr);

  // User-interface thread only.
  void SetReceiver(QObject* receiver) { receiver_ = receiver; }

  // Any thread. The receiver gets a THostMessageEvent of type `message` on the
  // user-interface thread, in the order posted.
  void PostMessage(int message, intptr_t param) override;
  // Any thread. Runs at once on the user-interface thread, else waits until the event
  // loop there has run it.
  void RunOnUiThread(const std::function<void()>& work) override;
  // Any thread. Queued behind the events already waiting; never runs before returning.
  void PostToUiThread(std::function<void()> work) override;

 protected:
  bool event(QEvent* event) override;

 private:
  // Read on the user-interface thread only: the messages travel through this object,
  // which outlives the engine, so a receiver may go away while messages are under way.
  QPointer<QObject> receiver_;
};
