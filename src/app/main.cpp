// tamborix: the desktop program.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

#include "base/DataFolders.h"
#include "ui/controls/HintWindow.h"
#include "ui/channelsettings/ChannelSettingsLink.h"
#include "ui/channelsettings/ChannelSettingsWindow.h"
#include "frontend/MainWindowRules.h"
#include "ui/dialogs/AboutWindow.h"
#include "ui/dialogs/HumanizeDialog.h"
#include "ui/dialogs/RenderWindow.h"
#include "ui/dialogs/SplashWindow.h"
#include "ui/dialogs/TipsDialog.h"
#include "ui/dots/DotsWindow.h"
#include "ui/gallery/Gallery.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/playlist/PlaylistWindow.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/services/QtDialogService.h"
#include "ui/services/QtHostLink.h"
#include "ui/services/DesktopIntegration.h"
#include "ui/services/QtSettingsStore.h"
#include "ui/stepeditor/StepEditor.h"
#include "ui/tools/ToolsMenu.h"
#include "ui/loopinfo/LoopInfoWindows.h"

namespace {

const char kUsage[] =
    "Usage: tamborix [LOOP.txp ...] [/NoSplash] [/T] [--grab FILE.png]\n"
    "       tamborix --gallery [--skin NAME] [--grab FILE.png]\n";

// Draws a window once into a PNG file: for the pictures in the docs.
int GrabTo(QWidget& window, const QString& file) {
  // Showing the window and processing events lets it lay out and paint before the grab. Focus is
  // then cleared and events processed again, so no widget is drawn focused in the picture.
  window.show();
  QCoreApplication::processEvents();
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  QCoreApplication::processEvents();
  // Returns 0 when the PNG was written and 1 otherwise; main passes this on as the exit code.
  const bool saved = window.grab().save(file, "PNG");
  if (!saved) QTextStream(stderr) << "cannot write " << file << "\n";
  return saved ? 0 : 1;
}

// Returns the argument after option, or empty when option is absent or last; missing is set only
// in the last case. For {"x","--skin"}, at is 1, so missing becomes true and the result is empty.
// Each call overwrites missing, so it must be read right after the call it belongs to.
QString ValueAfter(const QStringList& args, const QString& option, bool& missing) {
  const int at = static_cast<int>(args.indexOf(option));
  missing = at >= 0 && at + 1 >= args.size();
  return at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
}

int RunGallery(QApplication& app, const QStringList& args) {
  bool missing = false;
  const QString skin = ValueAfter(args, "--skin", missing);
  TGalleryWindow gallery(QString::fromStdString(LocateDataFolders().appFolder), skin);
  const QString grab = ValueAfter(args, "--grab", missing);
  if (missing) {
    QTextStream(stderr) << kUsage;
    return 2;
  }
  // With a grab file the gallery is drawn once with its title shown and the program exits without
  // an event loop; otherwise it runs animated until closed.
  if (!grab.isEmpty()) {
    gallery.Style().ShowTitle(gallery.Targets(), true);
    return GrabTo(gallery, grab);
  }
  gallery.SetAnimated(true);
  gallery.show();
  return app.exec();
}

// A switch is one of the program's words after a "/", in any letter case. Paths on this
// system begin with "/" too, so anything else is a loop file.
bool IsSwitch(const QString& arg, const char* name) { return arg.compare(QString("/") + name, Qt::CaseInsensitive) == 0; }

// Builds the main window's options from the data folders and the command line, then wires the host
// link, dialog service, settings and channel settings to the window before showing it.
int RunMainWindow(QApplication& app, const QStringList& args) {
  TMainWindowOptions options;
  const TDataFolders folders = LocateDataFolders();
  options.appFolder = QString::fromStdString(folders.appFolder);
  options.loopsFolder = QString::fromStdString(folders.loopsFolder);
  // An installed program's loops go to the user's own folder; the save dialog opens there.
  if (folders.installed) QDir().mkpath(options.loopsFolder);
  options.windows.playlist = TPlaylistWindow::Make;
  options.windows.dots = TDotsWindow::Make;
  options.windows.humanize = THumanizeDialog::Ask;
  options.windows.tools = TToolsMenu::Make;
  options.windows.loopInfo = TLoopInfoEditor::Make;
  options.windows.settings = TSettingsWindow::Make;
  options.windows.associateLoopFiles = [] { return AssociateLoopFiles(); };
  options.windows.render = TRenderWindow::Run;
  options.windows.about = TAboutWindow::Show;
  options.windows.tips = TTipsDialog::Show;
  QString grab;
  bool noSplash = false;
  // Arguments start at 1 to skip the program path. For "tamborix /t a.txp --grab p.png" the window
  // is topmost, a.txp is a loop and p.png is the picture. An unknown word starting with "--" exits
  // with code 2; any other word, paths included, is a loop.
  for (int i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == "--grab") {
      if (i + 1 >= args.size()) {
        QTextStream(stderr) << kUsage;
        return 2;
      }
      // Consumes the file name, so it is not taken as a loop.
      grab = args[++i];
    } else if (IsSwitch(a, "T")) {
      options.topmost = true;
    } else if (IsSwitch(a, "NoSplash")) {
      noSplash = true;
    } else if (a.startsWith("--")) {
      QTextStream(stderr) << "unknown option " << a << "\n" << kUsage;
      return 2;
    } else {
      options.loops << a;
    }
  }
  TQtHostLink host;
  TQtDialogService dialogs;
  TQtSettingsStore settings;
  // A grab opens neither audio nor MIDI, so the picture needs no devices.
  if (!grab.isEmpty()) {
    options.openAudio = false;
    options.openMidi = false;
    options.windows.tools = nullptr;  // a picture starts no tools and opens no companion socket
  }
  std::unique_ptr<TSplashWindow> splash;
  // The splash appears only when not grabbing, /NoSplash was not given and the "Splash Screen"
  // setting is on, which it is by default.
  if (grab.isEmpty() && !noSplash && settings.ReadBool(MainSettingsKey("Splash Screen"), true))
    splash = TSplashWindow::Open(options.appFolder);
  InstallStepEditor();
  TMainWindow window(options, host, dialogs, settings);
  // The host link and dialog service are built before the window, so they learn of it only here.
  host.SetReceiver(&window);
  dialogs.SetParent(&window);
  TChannelSettingsWindow channelSettings(window.Engine(), settings, &window);
  LinkChannelSettings(channelSettings, window.Rows());
  if (!grab.isEmpty()) {
    // No real activation comes before the picture is taken, so first activation is run by hand and
    // the title drawn active.
    window.FirstActivation();
    window.ShowTitleActive(true);
    return GrabTo(window, grab);
  }
  // On first activation the splash closes, and the tips dialog is queued on a zero timer so it
  // opens after the activation handling returns. The lambdas capture splash, settings and window
  // by reference; these live in this frame while app.exec() below runs.
  OnFirstActivation(&window, [&] {
    splash.reset();
    if (TTipsDialog::ShowAtStartup(settings)) QTimer::singleShot(0, &window, [&] { TTipsDialog::Show(&window, settings); });
  });
  window.show();
  window.StartTimers();
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  // A picture needs no display.
  for (int i = 1; i < argc; ++i)
    if (QString(argv[i]) == "--grab" && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The platform must be chosen before this constructor runs, which is why the --grab scan above
  // reads argv directly and leaves an explicit QT_QPA_PLATFORM alone.
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tamborix");
  QApplication::setApplicationVersion(TAMBORIX_VERSION_TEXT);
  // Lets task bars match the windows to the menu entry and its icon.
  QGuiApplication::setDesktopFileName("tamborix");
  THintWindow::Install(app);
  const QStringList args = QCoreApplication::arguments();
  // Help is checked before --gallery, so it wins over every other option and exits with code 0.
  if (args.contains("--help") || args.contains("-h")) {
    QTextStream(stdout) << "Tamborix " TAMBORIX_VERSION_TEXT "\n" << kUsage;
    return 0;
  }
  if (args.contains("--gallery")) return RunGallery(app, args);
  return RunMainWindow(app, args);
}
