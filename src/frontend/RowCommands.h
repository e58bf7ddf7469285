#pragma once
// What the buttons and the knob of a channel row do to the song. The mixer reads a
// channel's on flag and volume while it holds the song lock, so these write under it.
#include <string>

class TSong;
class TEditCommands;

// The mute button's click: muted or not, then this channel alone is selected.
void SetChannelMuted(TSong& song, int channel, bool muted);
// A right press on a mute button (or Ctrl and its digit key): this channel alone plays,
// or, when it already does, every channel plays again.
void SoloChannel(TSong& song, int channel);
// The volume knob: the channel's volume, this channel alone selected.
void SetChannelVolume(TSong& song, int channel, int volume);
std::string ChannelVolumeHint(int volume);  // "vol 100"
// A left press on a select button: this channel alone, or every open channel when this
// one is selected already and another open one is not. Repeated clicks alternate.
void SelectButtonLeftPress(TSong& song, TEditCommands& edit, int channel);
