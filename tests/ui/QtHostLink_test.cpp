// The desktop host link: messages posted from engine threads arrive as Qt events of
// their own numbers on the user-interface thread; handed-over work runs there.
#include "ui/services/QtHostLink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <thread>
#include <vector>

#include "UiTestSupport.h"
#include "devices/ThreadTimer.h"
#include "engine/Engine.h"
#include "support/TestHost.h"

namespace {

// One delivered message: its event type number, its parameter, and the thread that handled it.
struct Received {
  int type;
  intptr_t param;
  QThread* thread;
};

class Receiver : public QObject {
 public:
  std::vector<Received> received;

 protected:
  // From gives non-null only for host message events. Those are recorded and marked handled by
  // returning true; every other event goes on to QObject's own handling.
  bool event(QEvent* event) override {
    if (const auto* message = THostMessageEvent::From(event)) {
      received.push_back({static_cast<int>(event->type()), message->Param(), QThread::currentThread()});
      return true;
    }
    return QObject::event(event);
  }
};

// Runs the event loop until `done` or the time is up.
template <typename Done>
bool SpinUntil(Done done, int milliseconds = 10000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > milliseconds) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

TEST(QtHostLink, MessagesFromAnotherThreadArriveInOrderWithTheirNumbersAndParameters) {
  Receiver receiver;
  TQtHostLink host(&receiver);
  // The parameters include -1 and a value above 32 bits, so the test checks that the full signed
  // intptr_t width survives the trip.
  const std::vector<std::pair<int, intptr_t>> sent = {
      {MsgPosition, 0}, {MsgTransport, 1}, {MsgUnderrun, 7}, {MsgTransport, 0}, {MsgCompanion, -1},
      {MsgPosition, intptr_t{1} << 40}};
  std::thread worker([&] {
    for (const auto& [message, param] : sent) host.PostMessage(message, param);
  });
  worker.join();
  // The worker has already been joined, so every message is queued, and none can arrive before the
  // event loop runs.
  EXPECT_TRUE(receiver.received.empty()) << "delivered before the event loop ran";
  ASSERT_TRUE(SpinUntil([&] { return receiver.received.size() >= sent.size(); }));
  // One more pass after the count is reached lets any extra deliveries through, so the size check
  // below catches duplicates.
  QCoreApplication::processEvents();
  ASSERT_EQ(receiver.received.size(), sent.size());
  for (size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(receiver.received[i].type, sent[i].first) << i;
    EXPECT_EQ(receiver.received[i].param, sent[i].second) << i;
    EXPECT_EQ(receiver.received[i].thread, qApp->thread()) << i;
  }
}

TEST(QtHostLink, MessagesForAReceiverThatWentAwayAreDropped) {
  auto receiver = std::make_unique<Receiver>();
  TQtHostLink host(receiver.get());
  std::thread([&] { host.PostMessage(MsgPosition, 3); }).join();
  receiver.reset();
  // The message was queued while the receiver was alive; once it is deleted, the queued event must
  // be discarded, not delivered.
  QCoreApplication::processEvents();  // must not reach the deleted receiver

  Receiver later;
  // SetReceiver points the same link at a new object, and later messages go to it.
  host.SetReceiver(&later);
  std::thread([&] { host.PostMessage(MsgUnderrun, 4); }).join();
  ASSERT_TRUE(SpinUntil([&] { return !later.received.empty(); }));
  EXPECT_EQ(later.received[0].type, MsgUnderrun);
  EXPECT_EQ(later.received[0].param, 4);
}

TEST(QtHostLink, RunOnUiThreadWaitsForTheUserInterfaceThreadToRunTheWork) {
  TQtHostLink host;
  QThread* ranOn = nullptr;
  std::atomic<bool> workerDone{false};
  int valueSeenByWorker = 0;
  std::thread worker([&] {
    int value = 0;
    host.RunOnUiThread([&] {
      ranOn = QThread::currentThread();
      value = 42;
    });
    valueSeenByWorker = value;  // set before RunOnUiThread returned, or the call did not wait
    workerDone = true;
  });
  // RunOnUiThread blocks the worker until this thread runs the work, so the event loop must be
  // spun here; joining first would wait forever.
  ASSERT_TRUE(SpinUntil([&] { return workerDone.load(); }));
  worker.join();
  EXPECT_EQ(ranOn, qApp->thread());
  EXPECT_EQ(valueSeenByWorker, 42);

  // Already on the user-interface thread: runs at once, without the event loop.
  bool ran = false;
  host.RunOnUiThread([&] { ran = true; });
  EXPECT_TRUE(ran);
}

TEST(QtHostLink, PostedWorkRunsLaterOnTheUserInterfaceThread) {
  TQtHostLink host;
  std::vector<QThread*> ranOn;
  // Even when posted from the user-interface thread itself, the work waits for the event loop.
  host.PostToUiThread([&] { ranOn.push_back(QThread::currentThread()); });
  EXPECT_TRUE(ranOn.empty()) << "posted work ran inside the call";
  std::thread([&] { host.PostToUiThread([&] { ranOn.push_back(QThread::currentThread()); }); }).join();
  ASSERT_TRUE(SpinUntil([&] { return ranOn.size() == 2; }));
  for (QThread* thread : ranOn) EXPECT_EQ(thread, qApp->thread());
}

TEST(QtHostLink, TimerTicksRunOnTheUserInterfaceThread) {
  TQtHostLink host;
  std::vector<QThread*> ticks;
  {
    TThreadTimer timer(host);
    timer.OnTimer = [&] { ticks.push_back(QThread::currentThread()); };
    timer.SetInterval(10);
    timer.SetEnabled(true);
    ASSERT_TRUE(SpinUntil([&] { return ticks.size() >= 3; }));
    timer.SetEnabled(false);
    // The destructor waits for its thread; a tick still on its way must not hang it.
  }
  for (QThread* thread : ticks) EXPECT_EQ(thread, qApp->thread());
}

TEST(QtHostLink, RenderProgressRunsOnTheUserInterfaceThreadWhileTheRenderWaits) {
  TQtHostLink host;
  TScriptedDialogs dialogs;
  TEngine engine(host, dialogs);
  engine.CreateInitialSong();
  QTemporaryDir folder;
  std::vector<QThread*> progressThreads;
  QThread* finishedOn = nullptr;
  bool ok = false;
  // RenderWav renders on another thread; these callbacks must still be called on the
  // user-interface thread.
  engine.Renderer().onProgress = [&](int, int, int) { progressThreads.push_back(QThread::currentThread()); };
  engine.Renderer().onFinished = [&](bool success, const std::string&) {
    finishedOn = QThread::currentThread();
    ok = success;
  };
  engine.RenderWav((folder.path() + "/out.wav").toStdString());
  // The render may take a while, so this waits up to 30 seconds rather than the usual 10.
  ASSERT_TRUE(SpinUntil([&] { return finishedOn != nullptr; }, 30000));
  // The renderer is waited on before the locals the callbacks write to go out of scope.
  engine.Renderer().Wait();
  EXPECT_TRUE(ok);
  EXPECT_EQ(finishedOn, qApp->thread());
  ASSERT_FALSE(progressThreads.empty());
  for (QThread* thread : progressThreads) EXPECT_EQ(thread, qApp->thread());
}

}  // namespace
