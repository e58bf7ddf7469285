#pragma once
// The settings window's rules that need no window system: the device lists and where their
// selection lands, the two coupled mixing-buffer sliders, the warning when nothing will be
// heard, and the channel settings window's stored page.
#include <string>
#include <vector>

// The window's pages, in the order of its tabs (F5..F8 open them).
enum TSettingsPage : int { SettingsMidiPage = 0, SettingsWavPage = 1, SettingsGeneralPage = 2, SettingsPluginsPage = 3 };

// The section of the manual (help/index.html) about a page: F1 opens it there.
const char* SettingsHelpSection(int page);

inline constexpr const char* kNoneEntry = "-none-";
inline constexpr int kMixSliderMaxMs = 300;
// Shown when the window closes while neither a sound output nor a MIDI output is chosen.
inline constexpr const char* kNoOutputWarning =
    "You didn't select any output (MIDI or sound output) device.\rDon't be surprised if you don't hear anything...";

// A device list as the window shows it: the devices, then "-none-".
std::vector<std::string> WithNoneEntry(std::vector<std::string> devices);
// A stored index clamped to a list of `count` entries (the last one is "-none-").
int ClampListSelection(int stored, int count);
// The MIDI output list holds the program's own port (device -1) first; the stored value is
// the device id, so list index = stored + 1. `notStored` selects the last entry.
int MidiOutputListIndex(int storedDevice, bool notStored, int count);

// The "Buffer Length" and "Ahead Duration" sliders, in milliseconds (0..300). Each drags
// the other along so that the ahead duration never exceeds the buffer length.
struct TMixSliders {
  int bufferMs = 100;
  int aheadMs = 100;
  bool operator==(const TMixSliders&) const = default;
};
TMixSliders BufferSliderMoved(TMixSliders sliders, int position);
TMixSliders AheadSliderMoved(TMixSliders sliders, int position);
// Stored frame counts as the sliders show them.
TMixSliders SlidersFromFrames(int bufferFrames, int aheadFrames);

// The channel settings window's stored page ("Settings sheet"): 0 for its MIDI page, 1 for
// any other; reading gives the page to open (0 MIDI, 1 the sample page).
int ChannelSheetToStore(int pageIndex);
int ChannelSheetPage(int stored);

class TEngine;
// Neither a sound output nor a MIDI output is chosen: nothing will be heard.
bool NoOutputChosen(TEngine& engine);
