#pragma once
// Windows that the main window opens but that live in folders of their own (the playlist,
// the dots window, the humanize dialog). The program hands the main window their makers;
// without a maker the main window's command says the window is not available.
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

#include "frontend/MainWindowRules.h"
#include "engine/Render.h"
#include "model/Humanize.h"

class QMenu;
class TEngine;
class TLoopDocument;
class TSettingsStore;

// What such a window gets from the main window.
struct TSideWindowHost {
  TEngine* engine = nullptr;
  TSettingsStore* settings = nullptr;
  QWidget* mainWindow = nullptr;
  std::function<void(const QString& text)> showHint;  // the main window's hint bar
  std::function<bool()> useBothButtons;               // "&Use both mouse buttons"
  std::function<bool()> autoArrange;                  // "&Auto arrange"
  TLoopDocument* document = nullptr;                  // the open loop
  QString appFolder;                                  // holds Samples/
  TMainWindowSettings* options = nullptr;             // the options the settings window edits
  std::function<QStringList()> styleNames;            // the sub-folders of Styles/
  std::function<int()> styleIndex;                    // the style in use, in that list
  std::function<void(int index)> selectStyle;         // hides the channel settings window and loads it
  std::function<void()> optionsChanged;               // a General option changed: the rows follow
  std::function<QString()> associateLoopFiles;        // the General page's button; null: not available
};

// A tool window that a View menu check item shows and hides.
class TSideWindow : public QWidget {
  Q_OBJECT
 public:
  // A tool window of the main window (parent), so that the main window's shortcuts work while
  // it is active, and it goes with the main window.
  TSideWindow(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags | Qt::Tool) {}
  // The main window's scope timer, while the window is visible.
  virtual void Tick() {}
  // The channel list changed.
  virtual void ChannelsChanged() {}
  // Writes what the window keeps in the settings (at exit).
  virtual void SaveSettings() {}

 signals:
  // The window closed itself; the check item follows.
  void ClosedByUser();
};

// The settings window: opened on one of its pages, and told of underruns.
class TSettingsSideWindow : public TSideWindow {
 public:
  using TSideWindow::TSideWindow;
  virtual void ShowPage(int page) = 0;
  // A device failed to open: the window comes up (on the MIDI page for the MIDI input).
  virtual void ShowForFailedDevice(bool midiPage) = 0;
  virtual void ShowUnderruns(int count) = 0;
};

// Makes the window with host.mainWindow as its parent; the main window keeps it as a child.
using TSideWindowMaker = std::function<std::unique_ptr<TSideWindow>(const TSideWindowHost& host)>;
// Asks for the humanize settings; true when the user chose OK.
using THumanizeQuestion = std::function<bool(QWidget* parent, THumanizeSettings& settings)>;
// Shows the rendering window while start() renders into fileName; true when the file was
// written, else error says why (empty when the user cancelled).
using TRenderWindowRun = std::function<bool(QWidget* parent, TRenderer& renderer, const std::function<TRenderPlan()>& start,
                                            const std::string& fileName, std::string& error)>;
// Shows the About window (given the program's folder) or the tips dialog.
using TAboutWindowShow = std::function<void(QWidget* parent, const QString& appFolder)>;
using TTipsShow = std::function<void(QWidget* parent, TSettingsStore& settings)>;

// The Tools menu's items, its dialog, the launching and the companion editor's link. It
// fills the given Tools menu after its separator and launches the start-up tools.
class TToolsFeature : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  virtual void Configure() = 0;        // "&Configure": the tools dialog
  virtual void SaveSettings() = 0;     // writes the tool sections (at exit)
  virtual void CompanionOpened() = 0;  // the companion editor has opened: snap it
};
using TToolsMaker = std::function<std::unique_ptr<TToolsFeature>(const TSideWindowHost& host, QMenu* toolsMenu)>;

// The loop info editor and the viewer shown after a loop marked "Show it on open" loaded.
class TLoopInfoWindows : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  virtual void Edit() = 0;  // modal
};
using TLoopInfoMaker = std::function<std::unique_ptr<TLoopInfoWindows>(const TSideWindowHost& host)>;

struct TSideWindowMakers {
  TSideWindowMaker playlist;
  TSideWindowMaker dots;
  THumanizeQuestion humanize;
  TToolsMaker tools;        // the Tools menu, its dialog and the companion link
  TLoopInfoMaker loopInfo;  // the loop info editor (F9) and viewer
  std::function<std::unique_ptr<TSettingsSideWindow>(const TSideWindowHost& host)> settings;  // "Settings"
  std::function<QString()> associateLoopFiles;  // registers *.txp with the desktop; says what it did
  TRenderWindowRun render;  // "Render &WAV..."
  TAboutWindowShow about;   // "&About..."
  TTipsShow tips;           // "&Tips..."
};
