#pragma once
// Which system MIDI interface the devices use: the ALSA sequencer where it exists,
// otherwise JACK. Also keeps the sound libraries from printing on their own.
#include <rtmidi/RtMidi.h>

#include <memory>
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

// A port of the chosen MIDI system that reports errors into sink; none when there is no
// MIDI system or it refuses.
template <class TPort>
std::unique_ptr<TPort> NewMidiPort(const char* clientName, TMidiErrorSink& sink) {
  const RtMidi::Api api = ChooseMidiApi();
  if (api == RtMidi::RTMIDI_DUMMY) {
    sink.text = "No MIDI system (ALSA sequencer or JACK) is available";
    sink.failed = true;
    return nullptr;
  }
  try {
    auto port = std::make_unique<TPort>(api, clientName);
    port->setErrorCallback(RecordMidiError, &sink);
    return port;
  } catch (const RtMidiError& error) {
    sink.text = error.getMessage();
    sink.failed = true;
    return nullptr;
  }
}
