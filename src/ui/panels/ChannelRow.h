#pragma once
// TChannelRow: the controls of one channel in the channel area: volume knob, mute button
// (right button = solo), name button (opens the channel settings; the row menu on the
// right button; a small "zipped" button while the row is folded), select button and the
// step grid. The widgets are children of the channel area, placed one by one from the
// style's "ChanBtns" offsets (TChannelRowStack lays them out); the row itself is only
// their owner and the glue to the song. A row shows whichever channel index it is given,
// so rows are renumbered, never rebuilt, when channels come and go.
#include <QObject>
#include <QRect>

struct TRowPlacement;
class QMenu;
class QWidget;
class TEngine;
class TImageButton;
class TKnob;
class TStepGrid;
class TStyle;

class TChannelRow : public QObject {
  Q_OBJECT
 public:
  TChannelRow(TEngine& engine, const TStyle& style, QWidget* area, int channel);
  ~TChannelRow() override;  // deletes the widgets

  int Channel() const { return channel_; }
  void SetChannel(int channel);

  // The row menu opened by a right click on the (unfolded) name button.
  void SetLineMenu(QMenu* menu);
  // New pictures of a style (the lists keep their addresses; sizes may change).
  void ApplyStyle();
  // The knob and buttons, read from the song: volume, mute, selection, name, colour,
  // folded or not. The steps repaint apart, so that a selection change or a click
  // repaints no more than it changed.
  void Refresh();
  void RepaintSteps();
  void Place(const TRowPlacement& placement);
  // Whether the row shows its channel folded (as of the last Refresh).
  bool Zipped() const { return zippedShown_; }

  // A right press on the mute button: this channel alone, or all again.
  void Solo();

  TKnob* VolumeKnob() const { return volume_; }
  TImageButton* MuteButton() const { return mute_; }
  TImageButton* NameButton() const { return name_; }
  TImageButton* SelectButton() const { return select_; }
  TStepGrid* Grid() const { return grid_; }

  // The name button's text for a name: cut from its end until it fits the button less
  // 7 pixels, "SET" for an empty name.
  QString FittedName(const QString& name) const;

 signals:
  void NameClicked(int channel, bool down);
  void RowMenuRequested(int channel);  // just before the row menu opens
  void Unzipped(int channel);          // a right click unfolded the row: lay out again
  void MuteChanged(int channel);       // mute or solo: every row's mute button may change
  void VolumeChanged(int channel);
  void Hint(const QString& text);
  void Edited();  // the loop was modified through this row
  // A press on a small lane wheel; the rectangle is in the channel area's coordinates.
  void LaneWheelPressed(int channel, int step, int lane, QRect wheel, Qt::MouseButton button);

 private:
  void Build(QWidget* area);
  void OnNameMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
  void OnSelectMouseDown(Qt::MouseButton button);

  TEngine& engine_;
  const TStyle& style_;
  int channel_;
  QMenu* lineMenu_ = nullptr;
  bool zippedShown_ = false;
  // Children of the channel area, deleted with the row (which must go before the area).
  TKnob* volume_ = nullptr;
  TImageButton* mute_ = nullptr;
  TImageButton* name_ = nullptr;
  TImageButton* select_ = nullptr;
  TStepGrid* grid_ = nullptr;
};
