#pragma once
// MIDI ports the device tests own on the JACK server the test script started.
#include <rtmidi/RtMidi.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "devices/MidiApi.h"

inline bool JackServerExpected() { return std::getenv("JACK_DEFAULT_SERVER") != nullptr; }

// Receives everything sent to its port, with the arrival time.
class TJackMidiProbeIn {
 public:
  struct TReceived {
    std::vector<unsigned char> bytes;
    std::chrono::steady_clock::time_point at;
  };
  explicit TJackMidiProbeIn(const std::string& port) : in_(RtMidi::UNIX_JACK, "probe") {
    SilenceSoundLibraries();
    in_.ignoreTypes(true, false, true);
    in_.setCallback(&TJackMidiProbeIn::Receive, this);
    in_.openVirtualPort(port);
  }
  std::vector<TReceived> Received() {
    std::lock_guard<std::mutex> guard(mutex_);
    return received_;
  }

 private:
  static void Receive(double, std::vector<unsigned char>* message, void* self) {
    auto* probe = static_cast<TJackMidiProbeIn*>(self);
    std::lock_guard<std::mutex> guard(probe->mutex_);
    probe->received_.push_back({*message, std::chrono::steady_clock::now()});
  }
  RtMidiIn in_;
  std::mutex mutex_;
  std::vector<TReceived> received_;
};

class TJackMidiProbeOut {
 public:
  explicit TJackMidiProbeOut(const std::string& port) : out_(RtMidi::UNIX_JACK, "probe") {
    SilenceSoundLibraries();
    out_.openVirtualPort(port);
  }
  void Send(std::vector<unsigned char> bytes) { out_.sendMessage(&bytes); }

 private:
  RtMidiOut out_;
};

// Index of the first name that contains `fragment`, or -1.
inline int FindName(const std::vector<std::string>& names, const std::string& fragment) {
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i].find(fragment) != std::string::npos) return static_cast<int>(i);
  return -1;
}
