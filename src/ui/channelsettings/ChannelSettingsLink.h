#pragma once
// Ties the channel settings window to the channel rows: a name button click shows or
// hides it for that channel; its Page Up/Down and hiding move the name buttons; volume,
// mute and colour stay the same on both sides; the row menu's insert and delete hide it.
class TChannelRowStack;
class TChannelSettingsWindow;

void LinkChannelSettings(TChannelSettingsWindow& window, TChannelRowStack& rows);
