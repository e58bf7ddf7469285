#pragma once
// Which system MIDI interface the devices use: the ALSA sequencer where it exists,
// otherwise JACK. Also keeps the sound libraries from printing on their own.
#include <rtmidi/RtMidi.h>

#include <string>

RtMidi::Api ChooseMidiApi();
void SilenceSoundLibraries();
// Device names are cut to this many characters, as the device lists show them.
constexpr size_t kMaxProductNameLength = 31;
constexpr const char* kInputClientName = "Tamborix Input";
std::string CutProductName(const std::string& name);

// Where RtMidi reports errors instead of printing or throwing.
struct TMidiErrorSink {
  std::string text;
  bool failed = false;
};
void RecordMidiError(RtMidiError::Type type, const std::string& text, void* sink);
