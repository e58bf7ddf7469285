#pragma once
// Windows that the main window opens but that live in folders of their own (the playlist,
// the dots window, the humanize dialog). The program hands the main window their makers;
// without a maker the main window's command says the window is not available.
#include <QWidget>
#include <functional>
#include <memory>

#include "engine/Render.h"
#include "model/Humanize.h"

class TEngine;
class TSettingsStore;

// What such a window gets from the main window.
struct TSideWindowHost {
  TEngine* engine = nullptr;
  TSettingsStore* settings = nullptr;
  QWidget* mainWindow = nullptr;
  std::function<void(const QString& text)> showHint;  // the main window's hint bar
  std::function<bool()> useBothButtons;               // "&Use both mouse buttons"
  std::function<bool()> autoArrange;                  // "&Auto arrange"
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

struct TSideWindowMakers {
  TSideWindowMaker playlist;
  TSideWindowMaker dots;
  THumanizeQuestion humanize;
  TRenderWindowRun render;  // "Render &WAV..."
  TAboutWindowShow about;   // "&About..."
  TTipsShow tips;           // "&Tips..."
};
