#pragma once
// The MIDI input device, used to follow an external MIDI clock.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "devices/MidiApi.h"

class EMidiInputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TMidiInput {
 public:
  // Receives every short message as status + data1 * 256 + data2 * 65536, on the
  // system's MIDI thread.
  using TCallback = std::function<void(uint32_t message)>;

  TMidiInput();
  ~TMidiInput();
  TMidiInput(const TMidiInput&) = delete;
  TMidiInput& operator=(const TMidiInput&) = delete;

  // The system's ports are read on first use; the first one is chosen when there is one.
  int DeviceCount() const;
  int DeviceID() const;
  void SetDeviceID(int id);  // 0 .. count - 1, only while closed
  const std::string& ProductName() const { return productName_; }
  void SetProductName(const std::string& name);
  std::vector<std::string> DeviceNames() const;
  void Rescan();

  int Capacity() const { return capacity_; }
  int SysexBufferSize() const { return sysexBufferSize_; }
  void SetSysexBufferSize(int size);
  int SysexBufferCount() const { return sysexBufferCount_; }
  void SetSysexBufferCount(int count);
  bool SysexOnly() const { return sysexOnly_; }
  void SetSysexOnly(bool only) { sysexOnly_ = only; }

  // Never raises: on failure returns false and keeps the reason in LastErrorText().
  bool Open(TCallback callback);
  void Start();  // messages reach the callback from now on
  void Close();
  bool IsOpen() const { return open_; }
  const std::string& LastErrorText() const { return errorText_; }

 private:
  static void Receive(double, std::vector<unsigned char>* message, void* self);
  std::string PortName(int id) const;
  void EnsureScanned() const;

  std::unique_ptr<RtMidiIn> port_;
  mutable std::unique_ptr<RtMidiIn> lister_;
  TMidiErrorSink sink_;
  mutable TMidiErrorSink listerSink_;
  TCallback callback_;
  std::atomic<bool> started_{false};
  mutable int deviceCount_ = -1;  // -1 until scanned
  mutable int deviceId_ = -1;
  mutable std::string productName_;
  int capacity_ = 1024;
  int sysexBufferSize_ = 4096;
  int sysexBufferCount_ = 16;
  bool sysexOnly_ = false;
  bool open_ = false;
  std::string errorText_;
};
