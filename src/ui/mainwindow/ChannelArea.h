#pragma once
// The channel area of the main window (BackWP inside GridsBox): the rows of the channels.
// The main window only needs what is declared here: where the last row ends, laying the
// rows out again, the position LEDs, and the mute keys.
#include "ui/skin/WallpaperPanel.h"

class TEngine;
class TStyle;

class TChannelArea : public TWallpaperPanel {
  Q_OBJECT
 public:
  TChannelArea(TEngine& engine, TStyle& style, QWidget* parent);

  // The bottom of the last row, in the area's coordinates.
  int LastRowBottom() const;
  // Lays the rows out for the channel list; leds: position LEDs below the rows.
  void Relayout(bool leds);
  void ShowPosition(int step);  // -1: every LED off
  void ToggleMute(int channel);
  void Solo(int channel);
  void RefreshRows();
  int Step() const { return step_; }

 signals:
  void Hint(const QString& text);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  TEngine& engine_;
  TStyle& style_;
  bool leds_ = true;
  int step_ = -1;
};
