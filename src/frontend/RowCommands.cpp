/*
 * Applies a channel row's mute, solo, volume and select actions to the song. The mute, solo and
 * volume writers change the channel's on flag or volume inside a scoped song lock, leave that
 * scope, then make the channel the only selected one and mark the song modified. The select press
 * reads the selected and zipped flags without taking the lock, then either selects all through the
 * edit commands or selects the channel alone.
 */
#include "frontend/RowCommands.h"

#include "engine/EditCommands.h"
#include "model/SongModel.h"

void SetChannelMuted(TSong& song, int channel, bool muted) {
  {
    TSongLock lock(song.Lock());
    song.Channel(channel).on = !muted;
  }
  song.SelectExclusive(channel);
  song.SetModified();
}

void SoloChannel(TSong& song, int channel) {
  {
    TSongLock lock(song.Lock());
    bool othersOff = true;
    for (int c = 0; c < song.ChannelCount(); ++c)
      if (c != channel && song.Channel(c).on) othersOff = false;
    // With three channels where only channel 1 is on, soloing 1 finds othersOff true, so all three
    // turn on; soloing 0 finds channel 1 on, so only 0 stays on.
    for (int c = 0; c < song.ChannelCount(); ++c) song.Channel(c).on = othersOff || c == channel;
  }
  song.SelectExclusive(channel);
  song.SetModified();  // the on flags are saved with the loop
}

void SetChannelVolume(TSong& song, int channel, int volume) {
  {
    TSongLock lock(song.Lock());
    song.Channel(channel).volume = ClampInt(volume, 0, 127);
  }
  song.SelectExclusive(channel);
  song.SetModified();
}

std::string ChannelVolumeHint(int volume) { return "vol " + std::to_string(volume); }

void SelectButtonLeftPress(TSong& song, TEditCommands& edit, int channel) {
  bool otherOpenUnselected = false;
  for (int c = 0; c < song.ChannelCount(); ++c) {
    const TChannel& ch = song.Channel(c);
    if (c != channel && !ch.selected && !ch.zipped) otherOpenUnselected = true;
  }
  if (song.Channel(channel).selected && otherOpenUnselected)
    edit.SelectAll();
  else
    song.SelectExclusive(channel);
}
