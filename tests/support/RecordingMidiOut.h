/*
 * TRecordingMidiOut stands in for a MIDI output. It starts open and records each short message
 * sent while it is open. Take hands over the record and empties it, under the same mutex that
 * PutShort locks, so a playing thread and the test can share it.
 */
#pragma once
// A MIDI output that is open from the start and keeps every short message it is given.
#include <mutex>
#include <vector>

#include "devices/MidiOut.h"
#include "model/StepRules.h"

class TRecordingMidiOut : public TMidiOutput {
 public:
  bool Open() override { return open = true; }
  // Close reports whether the output was open before the call.
  bool Close() override {
    const bool was = open;
    open = false;
    return was;
  }
  bool IsOpen() const override { return open; }
  void PutShort(uint8_t status, uint8_t data1, uint8_t data2) override {
    if (!open) return;
    std::lock_guard<std::mutex> guard(mutex);
    sent.push_back({status, data1, data2});
  }
  std::vector<TShortMessage> Take() {
    std::lock_guard<std::mutex> guard(mutex);
    auto taken = std::move(sent);
    // After the move, the contents of sent are unspecified; clear makes it empty again.
    sent.clear();
    return taken;
  }

  bool open = true;
  std::mutex mutex;
  std::vector<TShortMessage> sent;
};

// Prints messages in hex so that test failures show the status and data bytes.
inline std::ostream& operator<<(std::ostream& out, const TShortMessage& m) {
  return out << std::hex << "{" << int(m.status) << " " << int(m.data1) << " " << int(m.data2) << "}" << std::dec;
}
