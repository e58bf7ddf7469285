#pragma once
// TChannelRowStack ("GridsBox"): the channel area of the main window. A scroll box without
// visible scroll bars holding the wallpaper panel "BackWP", on which every channel has a
// row (TChannelRow: volume knob, mute, name, select buttons and the step grid) laid out
// from the style's "ChanBtns" offsets. Folded ("zipped") channels line up as small buttons.
//
// The stack follows the engine by itself: it chains its handlers onto the song's
// (channel list, channel, step), the edit commands' (row repaints, layout, paste) and the
// sequencer's (position LEDs, playing patterns) notifications. Handlers installed before
// the stack is built keep being called first; a handler installed later must chain in the
// same way (call the one it replaces) or the rows stop following.
//
// What it leaves to the main window comes out as signals: hint texts, name button clicks
// (the channel settings window), re-layout of the window, modified, loops dropped on the
// area, the humanize dialog of the row menu, background drags with "Easy move" and
// double-clicks on the background. The bare background scrolls the rows when dragged; a
// window that wants those presses for itself installs an event filter on BackPanel()
// (filters installed later run first) and consumes them.
//
// Embedding: put the stack where the channel area goes, give BackPanel() to the style
// (TStyleTargets::backWP) and call StyleChanged() after each style load, pass the
// settings (SetUseBothButtons, SetLedsAbove, SetHideLeds, SetEasyMove) and the wheel
// mode (SetWheelMode), and follow RowsLaidOut with the window's height (RowsBottom()).
#include <QPointer>
#include <QStringList>
#include <memory>
#include <vector>

#include "frontend/DropPlan.h"
#include "ui/skin/WallpaperPanel.h"

class QAction;
class QMenu;
class TChannelRow;
class TEngine;
class TStyle;

class TChannelRowStack : public TSmoothScrollBox {
  Q_OBJECT
 public:
  // The style is read on every layout; call StyleChanged() after loading another one.
  TChannelRowStack(TEngine& engine, const TStyle& style, QWidget* parent = nullptr);
  ~TChannelRowStack() override;

  // "BackWP": the style's back.bmp goes on it (TStyleTargets::backWP).
  TWallpaperPanel* BackPanel() const { return back_; }
  int RowCount() const { return static_cast<int>(rows_.size()); }
  TChannelRow* Row(int channel) const;
  QMenu* LineMenu() const { return lineMenu_; }
  // The channel whose name button opened the row menu last.
  int MenuChannel() const { return menuChannel_; }

  // Settings: "Mouse Use", "LedsOver", "Minimized" (the "&Hide position leds" check) and
  // "&Easy move" (background drags move the window instead of scrolling the rows).
  void SetUseBothButtons(bool on);
  void SetLedsAbove(bool on);
  void SetHideLeds(bool on);
  void SetEasyMove(bool on) { easyMove_ = on; }
  bool UseBothButtons() const { return useBothButtons_; }
  bool LedsAbove() const { return ledsAbove_; }
  bool HideLeds() const { return hideLeds_; }

  // The digit keys: a mute button changes state and its click runs; with Ctrl, a solo as
  // a right press on it. Channels that do not exist are ignored.
  void ClickMute(int channel);
  void Solo(int channel);

  // Wheel mode 0 (none), 1 (pan/volume wheels) or 2 (pitch/mix wheels): kept in the song,
  // every step grid repaints.
  void SetWheelMode(int mode);

  // One row per channel again, every row refreshed and laid out (also run by the song's
  // channel list notification).
  void SyncRows();
  // Places every row and sizes the background; emits RowsLaidOut.
  void LayoutRows();
  // After TStyle::Load: new pictures and offsets.
  void StyleChanged();
  void RefreshRow(int channel);
  void RefreshAll();

  // The position LEDs of every row show this step (-1: off); they light only in rows
  // whose edited pattern is one of the playing patterns.
  void ShowPlayingStep(int step);
  // The playing patterns changed (loop mode, song position): LEDs light or go dark.
  void PlayingPatternsChanged();

  // The bottom of the lowest row inside BackWP, and scrolling.
  int RowsBottom() const { return rowsBottom_; }
  int ScrollPosition() const;
  void SetScrollPosition(int y);
  void ScrollToEnd();

  // The rows as a file drop sees them (name button rectangles in BackWP coordinates), and
  // a drop of files at a point of BackWP: samples replace or add channels, a loop file is
  // handed on through OpenLoopRequested.
  std::vector<TDropRow> DropRows() const;
  void DropFiles(const QStringList& files, QPoint atBack);

 signals:
  void HintText(const QString& text);
  void NameClicked(int channel, bool down);
  void MuteChanged(int channel);    // the channel settings window's "Muted" box follows
  void VolumeChanged(int channel);  // and its volume knob
  void Modified();
  void OpenLoopRequested(const QString& fileName);
  void RowsLaidOut();  // the window adjusts its height and scroll range
  void HumanizeRequested();            // the row menu's "&Humanize": ask, then run it
  void HideChannelSettingsRequested(); // "Insert Channel" and "Delete Channel" hide it first
  // A press on a small lane wheel (rectangle in BackWP coordinates): the floating wheel.
  void LaneWheelPressed(int channel, int step, int lane, QRect wheel, Qt::MouseButton button);
  void MoveWindowBy(QPoint delta);  // a background drag with "Easy move" on
  void BackgroundDoubleClicked();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void BuildLineMenu();
  void AttachToEngine();
  void ConnectRow(TChannelRow* row);
  void PlaceRows();
  bool EditedPatternPlaying() const;
  void RunRowMenu(int command);

  TEngine& engine_;
  const TStyle& style_;
  TWallpaperPanel* back_ = nullptr;
  std::vector<std::unique_ptr<TChannelRow>> rows_;
  QMenu* lineMenu_ = nullptr;
  QAction* pasteAction_ = nullptr;
  QAction* deleteChannelAction_ = nullptr;
  int menuChannel_ = 0;
  bool useBothButtons_ = true;
  bool ledsAbove_ = false;
  bool hideLeds_ = true;
  bool easyMove_ = false;
  int ledStep_ = -1;
  int rowsBottom_ = 0;
  // A drag on the background: where it began and the scroll position then.
  bool backDrag_ = false;
  QPoint dragOriginLocal_;
  QPoint dragOriginGlobal_;
  int dragStartScroll_ = 0;
};
