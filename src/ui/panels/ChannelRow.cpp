/*
 * Builds one channel's widgets inside the channel area, writes their presses into the song, and
 * repaints them from the song. Build connects each widget to handlers that change the song, then
 * emit Edited and a more specific signal. Refresh reads volume, mute, selection, fold state and
 * name back into the widgets. Place moves them to the stack's computed positions. SetChannel
 * renumbers the row without rebuilding it.
 */
#include "ui/panels/ChannelRow.h"

#include <QFontMetrics>
#include <QMenu>

#include "engine/Engine.h"
#include "frontend/RowCommands.h"
#include "frontend/SampleTexts.h"
#include "frontend/StepRowGeometry.h"
#include "ui/controls/ImageButton.h"
#include "ui/controls/Knob.h"
#include "ui/controls/StepGrid.h"
#include "ui/controls/UiHelpers.h"
#include "ui/skin/Style.h"

namespace {
constexpr int kNameMargin = 7;  // the name text keeps this much of the button free
}

TChannelRow::TChannelRow(TEngine& engine, const TStyle& style, QWidget* area, int channel)
    : engine_(engine), style_(style), channel_(channel) {
  Build(area);
  ApplyStyle();
  Refresh();
}

TChannelRow::~TChannelRow() {
  // The widgets belong to the area, not to this QObject, so the row deletes them itself.
  delete volume_;
  delete mute_;
  delete name_;
  delete select_;
  delete grid_;
}

void TChannelRow::Build(QWidget* area) {
  TSong& song = engine_.Song();
  volume_ = new TKnob(area);
  // The range 0..127 of the knob is written straight into the channel's volume.
  volume_->SetMax(127);
  volume_->SetMoveSpeed(32);
  SetHint(volume_, "|Channel Volume");
  connect(volume_, &TKnob::OnChange, this, [this] {
    SetChannelVolume(engine_.Song(), channel_, volume_->Value());
    emit Hint(QString::fromStdString(ChannelVolumeHint(volume_->Value())));
    emit VolumeChanged(channel_);
    emit Edited();
  });

  mute_ = new TImageButton(area);
  SetHint(mute_, "|Mute / Solo");
  connect(mute_, &TImageButton::OnClick, this, [this] {
    // The button's state after the click decides: down means muted.
    SetChannelMuted(engine_.Song(), channel_, mute_->Down());
    emit MuteChanged(channel_);
    emit Edited();
  });
  connect(mute_, &TImageButton::OnMouseDown, this, [this](Qt::MouseButton button, Qt::KeyboardModifiers) {
    // A right press solos while a left click toggles mute, so the two never run for the same
    // press.
    if (button == Qt::RightButton) Solo();
  });

  name_ = new TImageButton(area);
  name_->SetStayDown(true);
  QFont nameFont("Arial");
  nameFont.setPixelSize(11);
  name_->setFont(nameFont);
  connect(name_, &TImageButton::OnMouseDown, this, &TChannelRow::OnNameMouseDown);
  connect(name_, &TImageButton::OnClick, this, [this] {
    engine_.Song().SelectExclusive(channel_);
    emit NameClicked(channel_, name_->Down());
  });

  select_ = new TImageButton(area);
  connect(select_, &TImageButton::OnMouseDown, this,
          [this](Qt::MouseButton button, Qt::KeyboardModifiers) { OnSelectMouseDown(button); });

  grid_ = new TStepGrid(song, channel_, area);
  connect(grid_, &TStepGrid::StepEdited, this, &TChannelRow::Edited);
  // The right button has work of its own on every part of a row; no window behind it may
  // open a context menu as well.
  for (QWidget* w : std::initializer_list<QWidget*>{volume_, mute_, name_, select_, grid_})
    w->setContextMenuPolicy(Qt::PreventContextMenu);
  connect(grid_, &TStepGrid::LaneWheelPressed, this,
          [this](int step, int lane, QRect wheel, Qt::MouseButton button) {
            // The grid reports the wheel in its own coordinates; shifting by the grid's position
            // gives channel-area coordinates.
            emit LaneWheelPressed(channel_, step, lane, wheel.translated(grid_->pos()), button);
          });
}

void TChannelRow::Solo() {
  SoloChannel(engine_.Song(), channel_);
  emit MuteChanged(channel_);
  emit Edited();
}

void TChannelRow::OnNameMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  if (modifiers & Qt::ControlModifier) {
    // The press is cancelled so that no click, and no exclusive selection, follows the preview.
    name_->CancelPress();
    engine_.Mixer().PreviewChannel(channel_);
    return;
  }
  if (button != Qt::RightButton) return;
  // A right press on a folded row unfolds it instead of asking for the row menu.
  if (engine_.Song().Channel(channel_).zipped) {
    name_->CancelPress();
    engine_.Song().SetZipped(channel_, false);
    emit Unzipped(channel_);
    return;
  }
  emit RowMenuRequested(channel_);
}

void TChannelRow::OnSelectMouseDown(Qt::MouseButton button) {
  TSong& song = engine_.Song();
  if (button == Qt::RightButton || button == Qt::MiddleButton) {
    // Adds to or removes from the selection.
    select_->SetDown(!select_->Down());
    song.Channel(channel_).selected = select_->Down();
    // The change notification is called only when one is set.
    if (song.notify.channelChanged) song.notify.channelChanged(channel_);
  } else if (button == Qt::LeftButton) {
    // The press ends at once: the selection, not the button, decides what it shows.
    select_->CancelPress();
    SelectButtonLeftPress(song, engine_.Edit(), channel_);
  } else {
    // Other buttons leave without a sample hint.
    return;
  }
  // A selected channel whose sample did not load says why.
  const TChannel& ch = song.Channel(channel_);
  if (const std::string why = ch.selected ? ChannelSampleHint(ch) : std::string(); !why.empty())
    emit Hint(QString::fromStdString(why));
}

void TChannelRow::SetChannel(int channel) {
  channel_ = channel;
  grid_->SetChannel(channel);
  for (QWidget* w : std::initializer_list<QWidget*>{volume_, mute_, name_, select_, grid_})
    w->setProperty("channel", channel);
}

void TChannelRow::SetLineMenu(QMenu* menu) {
  lineMenu_ = menu;
  // While the row shows folded, the menu is only stored; Refresh attaches it when the row unfolds.
  if (!zippedShown_) name_->SetPopupMenu(menu);
}

void TChannelRow::ApplyStyle() {
  volume_->SetWheelIL(&style_.smallWheel);
  mute_->SetImList(&style_.muteBtn);
  select_->SetImList(&style_.selectBtn);
  name_->SetImList(zippedShown_ ? &style_.zipped : &style_.setBtn);
  grid_->SetPictures(&style_.noteBtn, &style_.posLed, &style_.smallWheel);
  Refresh();
}

QString TChannelRow::FittedName(const QString& name) const {
  if (name.isEmpty()) return QStringLiteral("SET");
  const QFontMetrics metrics(name_->font());
  const int room = name_->width() - kNameMargin;
  QString text = name;
  while (!text.isEmpty() && metrics.horizontalAdvance(text) > room) text.chop(1);
  return text;
}

void TChannelRow::Refresh() {
  const TSong& song = engine_.Song();
  // An index outside the song leaves every widget as it was.
  if (channel_ < 0 || channel_ >= song.ChannelCount()) return;
  const TChannel& ch = song.Channel(channel_);
  volume_->SetValue(ch.volume);
  // The mute button is down while the channel is off.
  mute_->SetDown(!ch.on);
  select_->SetDown(ch.selected);
  // Pictures and the popup menu change only when the folded state changes, not on each refresh.
  if (ch.zipped != zippedShown_) {
    zippedShown_ = ch.zipped;
    name_->SetImList(zippedShown_ ? &style_.zipped : &style_.setBtn);
    name_->SetPopupMenu(zippedShown_ ? nullptr : lineMenu_);
  }
  const QString name = QString::fromStdString(ch.name);
  name_->SetCaption(zippedShown_ ? QString() : FittedName(name));
  QPalette pal = name_->palette();
  pal.setColor(QPalette::ButtonText, ToQColor(ch.colour));
  name_->setPalette(pal);
  SetHint(name_, QString::fromStdString(TSong::NameHint(ch.name)));
  SetHint(select_, QString::fromStdString(TSong::SelectHint(ch.name)));
}

void TChannelRow::RepaintSteps() { grid_->update(); }

void TChannelRow::Place(const TRowPlacement& at) {
  const auto point = [&](TRowControl control) { return QPoint(at.at[control].x, at.at[control].y); };
  const bool open = !at.zipped;
  volume_->move(point(RowKnob));
  mute_->move(point(RowMute));
  name_->move(point(RowName));
  select_->move(point(RowSelect));
  grid_->move(point(RowSteps));
  // A folded row gives the grid the fixed cell height instead of the placement's steps height; the
  // grid is hidden either way.
  grid_->SetGeometryRows(at.zipped ? kStepCellsHeight : at.stepsHeight, at.cellsTop, at.ledTop);
  volume_->setVisible(open);
  mute_->setVisible(open);
  select_->setVisible(open);
  grid_->setVisible(open);
  name_->setVisible(true);
}
