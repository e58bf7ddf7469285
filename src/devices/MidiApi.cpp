/*
 * Picks the MIDI system that RtMidi ports use and quiets the ALSA and JACK libraries.
 * ChooseMidiApi silences them first, then prefers the ALSA sequencer when it is compiled in and
 * its device node exists, then JACK when a server answers, and otherwise the dummy API.
 * RecordMidiError is the callback that fills a TMidiErrorSink.
 */
#include "devices/MidiApi.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <sys/stat.h>

#include <algorithm>
#include <mutex>

namespace {

void IgnoreJackText(const char*) {}
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// RtMidi's JACK side prints a warning when there is no server; ask first.
bool JackServerRunning() {
  // JackNoStartServer keeps the probe from launching a server; the client is closed at once.
  jack_client_t* client = jack_client_open("Tamborix probe", JackNoStartServer, nullptr);
  if (!client) return false;
  jack_client_close(client);
  return true;
}

}  // namespace

void SilenceSoundLibraries() {
  static std::once_flag once;
  // The handlers are installed once, even when several threads choose a MIDI system at the same
  // time.
  std::call_once(once, [] {
    jack_set_error_function(IgnoreJackText);
    jack_set_info_function(IgnoreJackText);
    snd_lib_error_set_handler(IgnoreAlsaError);
  });
}

RtMidi::Api ChooseMidiApi() {
  SilenceSoundLibraries();
  std::vector<RtMidi::Api> apis;
  RtMidi::getCompiledApi(apis);
  auto compiled = [&](RtMidi::Api api) { return std::find(apis.begin(), apis.end(), api) != apis.end(); };
  struct stat info {};
  // The ALSA sequencer needs its device node; without it RtMidi would throw on creation.
  if (compiled(RtMidi::LINUX_ALSA) && stat("/dev/snd/seq", &info) == 0) return RtMidi::LINUX_ALSA;
  if (compiled(RtMidi::UNIX_JACK) && JackServerRunning()) return RtMidi::UNIX_JACK;
  return RtMidi::RTMIDI_DUMMY;
}

std::string CutProductName(const std::string& name) {
  return name.size() > kMaxProductNameLength ? name.substr(0, kMaxProductNameLength) : name;
}

void RecordMidiError(RtMidiError::Type type, const std::string& text, void* user) {
  auto* sink = static_cast<TMidiErrorSink*>(user);
  // Warnings leave the sink untouched, so failed marks only real errors; a later error's text
  // replaces an earlier one.
  if (type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING) return;
  sink->text = text;
  sink->failed = true;
}
