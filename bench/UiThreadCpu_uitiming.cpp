// The user-interface thread's share of one core while the main window plays the demo loop
// with the scope and meter running: the CPU time of that thread over the wall time.
//   build/bench/UiThreadCpu_uitiming [seconds]     (30 by default)
// It plays through the default sound output; bench/ui-cpu-bench.sh starts a JACK server
// with the dummy backend for machines without a sound card. Without any output the mixer
// is silent, the scope gets nothing to draw and the figure means little (it says so).
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "engine/Engine.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/panels/RemotePanel.h"
#include "ui/services/QtHostLink.h"

namespace {

double ThreadCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  QApplication app(argc, argv);
  TQtHostLink host;
  TFixedDialogService dialogs(TDialogAnswer::Ok);
  TMemorySettingsStore settings;  // the defaults: WAV mode, scope on
  TMainWindowOptions options;
  options.appFolder = QCoreApplication::applicationDirPath() + "/../app";
  options.openMidi = false;
  TMainWindow window(options, host, dialogs, settings);
  host.SetReceiver(&window);
  window.show();
  window.StartTimers();
  TEngine& engine = window.Engine();
  const bool audio = engine.Output().IsOpen();

  // Ticks at which the scope showed mixed sound, so the figure is known to include drawing.
  int scopeTicks = 0;
  QObject::connect(&window.Remote(), &TRemotePanel::ScopeTicked, &window, [&] {
    if (window.Remote().ScopeSample().frames > 0) ++scopeTicks;
  });

  double cpuStart = 0;
  QElapsedTimer wall;
  // A second to settle (style, loop, first paints), then play and measure.
  QTimer::singleShot(1000, &window, [&] {
    engine.Sequencer().ToggleStart(TSender::StartButton);
    window.Remote().ShowStartButton(true);
    cpuStart = ThreadCpuSeconds();
    wall.start();
    QTimer::singleShot(seconds * 1000, &window, [&] {
      const double cpu = ThreadCpuSeconds() - cpuStart;
      const double elapsed = static_cast<double>(wall.elapsed()) / 1000.0;
      std::printf("platform %s, sound output %s\n", qPrintable(QGuiApplication::platformName()),
                  audio ? "open" : "NOT open (the scope has nothing to draw)");
      std::printf("played %.1f s, user-interface thread CPU %.3f s = %.2f %% of one core\n", elapsed, cpu,
                  100.0 * cpu / elapsed);
      std::printf("scope ticks with data: %d, underruns: %d\n", scopeTicks, engine.Output().UnderrunCount());
      engine.Sequencer().ToggleStart(TSender::StartButton);
      app.quit();
    });
  });
  return app.exec();
}
