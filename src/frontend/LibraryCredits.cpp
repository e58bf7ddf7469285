/*
 * Lists the name, run-time version, licence and use of each sound and MIDI library the program
 * links, asking each library for its version string at call time.
 */
#include "frontend/LibraryCredits.h"

#include <jack/jack.h>
#include <sndfile.h>
#include <soxr.h>

#include <rtaudio/RtAudio.h>
#include <rtmidi/RtMidi.h>

namespace {

// "libsndfile-1.2.0" and "libsoxr-0.1.3" become the bare numbers.
std::string AfterLastDash(const char* text) {
  // A null version shows as "?", and a text without a dash is kept whole.
  if (!text) return "?";
  const std::string s(text);
  const size_t dash = s.rfind('-');
  return dash == std::string::npos ? s : s.substr(dash + 1);
}

}  // namespace

std::vector<TLibraryCredit> LibraryCredits() {
  std::vector<TLibraryCredit> credits;
  credits.push_back({"RtAudio", RtAudio::getVersion(), "MIT-style licence, by Gary P. Scavone", "sound output"});
  credits.push_back({"RtMidi", RtMidi::getVersion(), "MIT-style licence, by Gary P. Scavone", "MIDI input and output"});
  const char* jack = jack_get_version_string();
  // JACK's version text is shown as it comes, or "?" when the call returns null.
  credits.push_back({"JACK", jack ? jack : "?", "GNU LGPL 2.1 (the client library)", "sound and MIDI through the JACK server"});
  credits.push_back({"libsndfile", AfterLastDash(sf_version_string()), "GNU LGPL 2.1, by Erik de Castro Lopo",
                     "reading samples, writing WAV, FLAC and Ogg files"});
  credits.push_back({"libsoxr", AfterLastDash(soxr_version()), "GNU LGPL 2.1, by Rob Sykes", "sample rate conversion"});
  return credits;
}
