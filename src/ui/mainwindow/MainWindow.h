#pragma once
// The main window: the skinned caption bar, the menu bar, the remote-control panel and the
// hint bar (each a tool window that docks at the top or bottom or floats), the channel rows
// between them, the menu commands and the keys. It owns the engine and the open loop.
//
// Object names of the controls are those the styles' config.txt uses ("StartButton",
// "PatUpDown", "BPMDig", "CaptionLabel", "InfoLabel", ...); the window's title is its
// caption text, so tools find the window by it.
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

#include "frontend/MainWindowRules.h"
#include "ui/panels/SideWindows.h"
#include "ui/skin/Style.h"

class QAction;
class QLabel;
class QMenu;
class TEngine;
class TLoopDocument;
class THostLink;
class TDialogService;
class TSettingsStore;
class TSkinMenuBar;
class TWallpaperPanel;
class TSmoothScrollBox;
class TRemotePanel;
class THintBar;
class TToolDock;
class TToolWindow;
class TChannelRowStack;
class TCaptionIcon;
class TCaptionBar;
class TFloatingStepWheel;
class TStepEditorView;

struct TMainWindowOptions {
  QString appFolder;         // holds Styles/, Default/, Loops/, Samples/, Plugins/
  QString loopsFolder;       // where loops are saved when not appFolder/Loops (installed)
  QStringList loops;         // loaded at the first activation, in order
  bool topmost = false;      // "/T"
  bool openAudio = true;     // open the stored (or default) sound output at start-up
  bool openMidi = true;      // open the stored MIDI devices
  bool loadDefaultLoop = true;
  TSideWindowMakers windows;  // the playlist, dots, humanize and settings windows
};

class TMainWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kCaptionHeight = 22;
  static constexpr int kPanelWidth = 391;

  // Services are the caller's (the program's Qt ones, or a test's); the settings store
  // is read here and written when the window closes.
  TMainWindow(const TMainWindowOptions& options, THostLink& host, TDialogService& dialogs, TSettingsStore& settings);
  ~TMainWindow() override;

  TEngine& Engine() { return *engine_; }
  TLoopDocument& Document() { return *document_; }
  TStyle& Style() { return style_; }
  TRemotePanel& Remote() { return *remote_; }
  TChannelRowStack& Rows() { return *rows_; }
  THintBar& HintBar() { return *hintBar_; }
  TSkinMenuBar& MenuBar() { return *menuBar_; }
  QMenu* MainMenu() const { return mainMenu_; }
  // A menu item by its text as shown in the menu ("&Save", "WAV only"), or null.
  QAction* MenuAction(const QString& text) const;
  TToolWindow& MenuBarTool() { return *mainMenuTool_; }
  TToolWindow& RemoteTool() { return *remoteTool_; }
  TToolWindow& HintTool() { return *hintTool_; }
  TToolDock& TopDock() { return *topDock_; }
  TToolDock& BottomDock() { return *bottomDock_; }
  // The floating step wheel, and the step editor (null when the program installed none).
  TFloatingStepWheel& StepWheel() { return *stepWheel_; }
  TStepEditorView* StepEditor() const { return stepEditor_; }

  // Heights the window moves between, for its current rows and docks.
  TWindowHeights Heights() const;
  void SetWindowHeight(int wanted);  // clamped to the heights above
  int RestoreHeight() const { return restoreHeight_; }
  void ToggleHeight();               // the double-click on the window
  void ClampTop();
  // Lays the rows out after the channel list changed and fits the window's height.
  void Relayout();

  void LoadStyle(const QString& name);
  // The caption bar's active or inactive picture.
  void ShowTitleActive(bool active) { style_.ShowTitle(targets_, active); }
  void ShowHint(const QString& text);
  QString CaptionText() const;

  // The scope timer, enabled after start-up.
  void StartTimers();
  // Applies a loop file dropped on the window; other files are ignored.
  void DropFiles(const QStringList& files);
  // What the first activation does (tests call it; a real activation calls it once).
  void FirstActivation();

  // The playlist and dots windows, when the program supplied them.
  TSideWindow* PlaylistWindow() const { return playlistWindow_; }
  TSideWindow* DotsWindow() const { return dotsWindow_; }
  TSettingsSideWindow* SettingsWindow() const { return settingsWindow_; }
  // F5..F8: the settings window on one of its pages.
  void ShowSettings(int page);

  // Writes what the window keeps in the settings (also at exit).
  void SaveSettings();

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  // Building (MainWindow.cpp).
  void BuildFrame();
  void BuildDocks();
  void BuildRows();
  void FitHeightToRows();
  void BuildStyleTargets();
  void LayoutFrame();
  void BindEngine();
  // Menus (MainWindowMenu.cpp).
  void BuildMenu();
  void NotAvailable(const QString& what);
  void FollowApplicationFocus();
  void RebuildRecentMenu();
  void ShowClockMode();
  void ExportMidiToClipboard(bool wholeSong);
  void RenderWav();
  void ExportMidiFile();
  void CollectSamples();
  void AddChannel();
  void DeleteSelected();
  void ToggleLeds();
  void ToggleHintPanel();
  // Keys (MainWindowKeys.cpp).
  bool KeyDown(QKeyEvent* e);
  bool KeyUp(QKeyEvent* e);
  void EditorButtonClicked(bool graph, bool down);
  void SelectNeighbourChannel(int direction);
  void ToggleMute(int channel, bool solo);
  // Step wheels and the step editor (MainWindowStepEditing.cpp).
  void BuildStepEditing();
  bool StepEditorVisible() const;
  int WorkingChannel() const;
  void PlaceStepEditor();
  bool LineCursorWanted() const;
  // Mouse, moving and sizing (MainWindowMouse.cpp).
  bool SurfaceMouse(QWidget* surface, QMouseEvent* e);
  bool ToolPanelMouse(TToolWindow* tool, QMouseEvent* e);
  void ToolDockChanged(TToolWindow* tool, bool wasDocked, bool isDocked);
  void MoveWindowTo(const QPoint& topLeft);
  bool IsCaptionPart(const QObject* o) const;
  void CaptionIconClicked();
  // Start-up, settings and closing (MainWindowLifecycle.cpp).
  void LoadSettings();
  void StartDevices();
  bool AskToClose();
  void PostedMessage(int type, intptr_t param);
  // The windows of other folders (MainWindowSideWindows.cpp).
  void BuildSideWindows();
  void SideWindowCommand(TSideWindow* window, const QString& item, const QString& name);
  void AskHumanize();
  bool IsSideWindow(const QWidget* window) const;
  void SaveSideWindowSettings();
  // The options of the settings window, applied to the rows and the engine.
  void ApplyOptions();
  void SelectStyle(int index);

  TMainWindowOptions options_;
  THostLink& host_;
  TDialogService& dialogs_;
  TSettingsStore& settings_;
  TMainWindowSettings stored_;
  std::unique_ptr<TEngine> engine_;
  std::unique_ptr<TLoopDocument> document_;
  TStyle style_;
  TStyleTargets targets_;

  TCaptionBar* captionPic_ = nullptr;
  TCaptionIcon* closeIconZone_ = nullptr;
  QLabel* captionLabel_ = nullptr;
  TWallpaperPanel* mainMenuPic_ = nullptr;
  TSkinMenuBar* menuBar_ = nullptr;
  QMenu* mainMenu_ = nullptr;
  QMenu* fileMenu_ = nullptr;
  QAction* recentSeparator_ = nullptr;
  std::vector<QAction*> recentActions_;
  TRemotePanel* remote_ = nullptr;
  THintBar* hintBar_ = nullptr;
  TToolDock* topDock_ = nullptr;
  TToolDock* bottomDock_ = nullptr;
  TToolWindow* mainMenuTool_ = nullptr;
  TToolWindow* remoteTool_ = nullptr;
  TToolWindow* hintTool_ = nullptr;
  TChannelRowStack* rows_ = nullptr;  // GridsBox, with BackWP inside
  TWallpaperPanel* leftSideWP_ = nullptr;
  TWallpaperPanel* rightSideWP_ = nullptr;
  TFloatingStepWheel* stepWheel_ = nullptr;  // DotVolWheel
  TStepEditorView* stepEditor_ = nullptr;

  // The song's channel notifications, held back while a loop loads.
  std::function<void()> heldChannelListChanged_;
  std::function<void(int)> heldChannelChanged_;

  // Window state.
  int restoreHeight_ = 0;
  bool firstActivation_ = true;
  bool closing_ = false;
  bool outputShutForFocus_ = false;  // let go while another program had the focus
  int iconClicks_ = 0;
  static constexpr int kNoDrag = 0x7FFFFFFF;
  QPoint dragOrigin_{kNoDrag, 0};
  // Where the last press started, in screen coordinates, and the window then.
  struct TPressState {
    QPoint global;
    QPoint windowPos;
    int windowHeight = 0;
  } press_;
  bool captured_ = false;
  bool wayland_ = false;
  // Children of this window: they go with the rows and panels, before the engine.
  TSideWindow* playlistWindow_ = nullptr;
  TSideWindow* dotsWindow_ = nullptr;
  QMenu* toolsMenu_ = nullptr;
  TToolsFeature* tools_ = nullptr;
  TLoopInfoWindows* loopInfo_ = nullptr;
  TSettingsSideWindow* settingsWindow_ = nullptr;
};
