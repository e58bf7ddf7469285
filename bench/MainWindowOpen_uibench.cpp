// Opening a big loop in the main window until the window has painted: 64 channels with
// steps in every one of the 999 patterns and a full playlist. The window is built once;
// each iteration loads the file (rows rebuilt and laid out, the window fitted) and paints
// the whole window at once.
//   build/bench/MainWindowOpen_uibench   (offscreen unless QT_QPA_PLATFORM says otherwise)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <chrono>
#include <filesystem>

#include "frontend/LoopDocument.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/services/QtHostLink.h"

namespace {

std::string WriteBigLoop() {
  TDirectHostLink host;
  TFixedDialogService dialogs(TDialogAnswer::Cancel);
  TEngine engine(host, dialogs);
  TLoopDocument document(engine);
  engine.CreateInitialSong();
  while (engine.Song().ChannelCount() < 64) engine.Song().AddChannel();
  uint32_t seed = 12345;
  for (int c = 0; c < 64; ++c) {
    TChannel& ch = engine.Song().Channel(c);
    ch.name = "Channel " + std::to_string(c);
    for (int p = kFirstPattern; p <= kLastPattern; ++p) {
      seed = seed * 1664525u + 1013904223u;
      ch.SetStepMask(p, static_cast<uint16_t>(seed >> 16) | 1);
    }
  }
  for (int bar = 0; bar < kPlaylistBars; ++bar) engine.Playlist().SetPlaylistCell(bar % 999 + 1, bar + 1, true);
  const std::string path =
      (std::filesystem::temp_directory_path() / ("tamborix-open-bench-" + std::to_string(getpid()) + ".txp")).string();
  if (!document.WriteLoopFile(path)) return {};
  return path;
}

void OpenBigLoop(benchmark::State& state) {
  const std::string path = WriteBigLoop();
  if (path.empty()) {
    state.SkipWithError("cannot write the loop");
    return;
  }
  TQtHostLink host;
  TFixedDialogService dialogs(TDialogAnswer::No);
  TMemorySettingsStore settings;
  TMainWindowOptions options;
  options.appFolder = QCoreApplication::applicationDirPath() + "/../app";
  options.openAudio = false;
  options.openMidi = false;
  TMainWindow window(options, host, dialogs, settings);
  host.SetReceiver(&window);
  window.show();
  QCoreApplication::processEvents();
  using Clock = std::chrono::steady_clock;
  Clock::duration loading{}, painting{};
  for (auto _ : state) {
    const auto start = Clock::now();
    window.Document().LoadLoop(path);
    const auto loaded = Clock::now();
    window.repaint();
    QCoreApplication::processEvents();
    painting += Clock::now() - loaded;
    loading += loaded - start;
  }
  // Where the time goes: reading the file and laying the rows out, then painting.
  const double n = static_cast<double>(state.iterations());
  state.counters["load_ms"] = std::chrono::duration<double, std::milli>(loading).count() / n;
  state.counters["paint_ms"] = std::chrono::duration<double, std::milli>(painting).count() / n;
  state.counters["channels"] = window.Engine().Song().ChannelCount();
  state.counters["window_height"] = window.height();
  std::filesystem::remove(path);
}
BENCHMARK(OpenBigLoop)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
