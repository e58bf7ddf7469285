/*
 * Carries engine messages and work items to the user-interface thread through Qt's event loop.
 * PostMessage queues a THostMessageEvent on this object. event() recognises the event through
 * THostMessageEvent::From and passes it on synchronously to the receiver. The host's message
 * numbers are registered with Qt once per process, when the first link is built. RunOnUiThread and
 * PostToUiThread both call invokeMethod on this object, so the work runs in the thread that owns
 * it.
 */
#include "ui/services/QtHostLink.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace {

bool IsHostMessageNumber(int type) { return type >= MsgPosition && type <= MsgCompanion; }

// Keeps code that asks Qt for a free event number off the host's numbers.
void ReserveMessageNumbers() {
  static const bool reserved = [] {
    for (int message = MsgPosition; message <= MsgCompanion; ++message) QEvent::registerEventType(message);
    return true;
  }();
  (void)reserved;
}

}  // namespace

const THostMessageEvent* THostMessageEvent::From(const QEvent* event) {
  // The cheap range check comes first, so dynamic_cast runs only on events numbered like host
  // messages.
  if (!event || !IsHostMessageNumber(static_cast<int>(event->type()))) return nullptr;
  return dynamic_cast<const THostMessageEvent*>(event);
}

TQtHostLink::TQtHostLink(QObject* receiver, QObject* parent) : QObject(parent), receiver_(receiver) {
  ReserveMessageNumbers();
}

void TQtHostLink::PostMessage(int message, intptr_t param) {
  QCoreApplication::postEvent(this, new THostMessageEvent(message, param));
}

bool TQtHostLink::event(QEvent* event) {
  if (!THostMessageEvent::From(event)) return QObject::event(event);
  if (receiver_) QCoreApplication::sendEvent(receiver_.data(), event);
  return true;
}

void TQtHostLink::RunOnUiThread(const std::function<void()>& work) {
  if (QThread::currentThread() == thread()) {
    work();
    return;
  }
  // Capturing by reference is enough because the caller blocks until the work has run.
  QMetaObject::invokeMethod(this, [&work] { work(); }, Qt::BlockingQueuedConnection);
}

void TQtHostLink::PostToUiThread(std::function<void()> work) {
  QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}
