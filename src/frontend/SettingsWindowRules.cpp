/*
 * Window-free helpers for the settings window: device lists with a trailing none entry and clamped
 * selections, the two millisecond sliders that keep ahead no greater than buffer, conversion from
 * stored frame counts, the channel sheet's two-value page mapping, the no-output test against the
 * engine, and the help section for each page.
 */
#include "frontend/SettingsWindowRules.h"

#include <algorithm>

#include "engine/Engine.h"
#include "model/SongModel.h"

std::vector<std::string> WithNoneEntry(std::vector<std::string> devices) {
  devices.emplace_back(kNoneEntry);
  return devices;
}

// An empty list yields 0, so the index is only valid when count is positive; stored 9 with 4
// entries gives 3.
int ClampListSelection(int stored, int count) { return count <= 0 ? 0 : std::clamp(stored, 0, count - 1); }

int MidiOutputListIndex(int storedDevice, bool notStored, int count) {
  // An unstored device selects the last entry, the none entry, or 0 on an empty list.
  if (notStored) return std::max(0, count - 1);
  // Computed wide: a stored INT_MAX must not wrap to the first entry.
  const long long index = static_cast<long long>(storedDevice) + 1;
  // Stored -1 (the own port) gives index 0; stored 5 with count 4 clamps first to 4, then to 3,
  // the none entry.
  return ClampListSelection(static_cast<int>(std::clamp<long long>(index, -1, count)), count);
}

TMixSliders BufferSliderMoved(TMixSliders sliders, int position) {
  sliders.bufferMs = std::clamp(position, 0, kMixSliderMaxMs);
  if (sliders.aheadMs > sliders.bufferMs) sliders.aheadMs = sliders.bufferMs;
  return sliders;
}

TMixSliders AheadSliderMoved(TMixSliders sliders, int position) {
  sliders.aheadMs = std::clamp(position, 0, kMixSliderMaxMs);
  if (sliders.aheadMs > sliders.bufferMs) sliders.bufferMs = sliders.aheadMs;
  return sliders;
}

TMixSliders SlidersFromFrames(int bufferFrames, int aheadFrames) {
  auto ms = [](int frames) { return static_cast<int>(std::clamp<int64_t>(FramesToMs(std::max(frames, 0)), 0, kMixSliderMaxMs)); };
  TMixSliders sliders{ms(bufferFrames), ms(aheadFrames)};
  // Passing ahead to itself applies the coupling: when the stored ahead exceeds the buffer, the
  // buffer is raised to match instead of ahead being lowered.
  return AheadSliderMoved(sliders, sliders.aheadMs);
}

int ChannelSheetToStore(int pageIndex) { return pageIndex == 0 ? 0 : 1; }
int ChannelSheetPage(int stored) { return stored == 0 ? 0 : 1; }

bool NoOutputChosen(TEngine& engine) {
  // A MIDI selection at or past DeviceCount + 1 counts as none.
  const int midiNone = engine.MidiOut().DeviceCount() + 1;  // the program's own port comes first
  return engine.Output().NoneSelected() && engine.Sequencer().MidiOutputSelection() >= midiNone;
}

const char* SettingsHelpSection(int page) {
  switch (page) {
    case SettingsMidiPage: return "settings-midi";
    case SettingsWavPage: return "settings-wav";
    case SettingsGeneralPage: return "settings-general";
    case SettingsPluginsPage: return "settings-plugins";
    default: return "settings";
  }
}
