#pragma once
// The MIDI output device. Device id -1 is the program's own virtual port, which
// synthesizers and other programs connect to; ids 0.. are the system's ports.
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "devices/MidiApi.h"

class EmidioutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

constexpr const char* kProgramPortName = "Tamborix";


class TMidiOutput {
 public:
  TMidiOutput();
  virtual ~TMidiOutput();
  TMidiOutput(const TMidiOutput&) = delete;
  TMidiOutput& operator=(const TMidiOutput&) = delete;

  // The system's ports are read on first use, not at creation, so that an engine that
  // never touches MIDI never talks to the sound server.
  int DeviceCount() const;
  int DeviceID() const { return deviceId_; }
  void SetDeviceID(int id);  // -1 .. count - 1, only while closed
  const std::string& ProductName() const { return productName_; }
  void SetProductName(const std::string& name);
  // The names of devices -1 .. count - 1, as the device lists show them.
  std::vector<std::string> DeviceNames() const;
  // Reads the system's ports again (a port may have come or gone).
  void Rescan();

  // Never raises: on failure returns false and keeps the reason in LastErrorText().
  virtual bool Open();
  virtual bool Close();
  virtual bool IsOpen() const;
  const std::string& LastErrorText() const { return errorText_; }

  // Sends status + data bytes as one message; does nothing while closed.
  virtual void PutShort(uint8_t status, uint8_t data1, uint8_t data2);
  // Sends a system-exclusive block; raises the system's text on failure.
  virtual void PutLong(const uint8_t* data, size_t length);
  struct TMidiEvent {
    uint8_t status = 0, data1 = 0, data2 = 0;
    std::vector<uint8_t> sysex;
  };
  virtual void PutMidiEvent(const TMidiEvent& event);

 private:
  std::string PortName(int id) const;
  void ScanLocked() const;

  mutable std::mutex mutex_;  // sends come from the UI, timer and MIDI input threads
  std::unique_ptr<RtMidiOut> port_;
  mutable std::unique_ptr<RtMidiOut> lister_;
  TMidiErrorSink sink_;
  mutable TMidiErrorSink listerSink_;
  mutable int deviceCount_ = -1;  // -1 until scanned
  int deviceId_ = -1;
  std::string productName_ = kProgramPortName;
  std::string errorText_;
  bool open_ = false;
};


