/*
 * Drives one RtMidi output, either the program's own virtual port (id -1) or a system port, with a
 * lister port that counts and names the system's ports on first use. Most methods take mutex_, so
 * sends from several threads and reconfiguration never overlap; ScanLocked and PortName expect the
 * caller to hold it. Settings change only while closed, then Open creates the port the Put methods
 * send through.
 */
#include "devices/MidiOut.h"
#include "model/StepRules.h"

#include <rtmidi/RtMidi.h>

#include "devices/MidiApi.h"

namespace {

std::unique_ptr<RtMidiOut> NewPort(TMidiErrorSink& sink) { return NewMidiPort<RtMidiOut>(kProgramPortName, sink); }

}  // namespace


TMidiOutput::TMidiOutput() = default;

TMidiOutput::~TMidiOutput() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (port_) port_->closePort();
}

void TMidiOutput::ScanLocked() const {
  if (!lister_) lister_ = NewPort(listerSink_);
  // A lister that cannot be created leaves the count at 0.
  deviceCount_ = lister_ ? static_cast<int>(lister_->getPortCount()) : 0;
}

void TMidiOutput::Rescan() {
  std::lock_guard<std::mutex> guard(mutex_);
  ScanLocked();
}

int TMidiOutput::DeviceCount() const {
  std::lock_guard<std::mutex> guard(mutex_);
  if (deviceCount_ < 0) ScanLocked();
  return deviceCount_;
}

std::string TMidiOutput::PortName(int id) const {
  // Any negative id names the program's own port.
  if (id < 0) return kProgramPortName;
  return lister_ ? CutProductName(lister_->getPortName(static_cast<unsigned>(id))) : std::string();
}

std::vector<std::string> TMidiOutput::DeviceNames() const {
  std::lock_guard<std::mutex> guard(mutex_);
  if (deviceCount_ < 0) ScanLocked();
  std::vector<std::string> names;
  // Starting at -1 puts the virtual port first, so entry i is device i - 1; with two system ports
  // there are three names.
  for (int id = -1; id < deviceCount_; ++id) names.push_back(PortName(id));
  return names;
}

void TMidiOutput::SetDeviceID(int id) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (open_) throw EmidioutputError("Change to DeviceID while device was open");
  // Choosing the virtual port needs no scan.
  if (deviceCount_ < 0 && id != -1) ScanLocked();
  if (id < -1 || (id >= 0 && id >= deviceCount_)) throw EmidioutputError("Invalid device ID");
  deviceId_ = id;
  productName_ = PortName(id);
}

void TMidiOutput::SetProductName(const std::string& name) {
  // -2 means no match, since -1 is a valid id.
  int match = -2;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (open_) throw EmidioutputError("Change to ProductName while device was open");
    if (deviceCount_ < 0) ScanLocked();
    for (int id = -1; id < deviceCount_ && match == -2; ++id)
      if (PortName(id) == name) match = id;
  }
  // The lock is already released here: SetDeviceID takes the same non-recursive mutex and checks
  // the id again.
  if (match == -2) throw EmidioutputError("MIDI output Device " + name + " not installed");
  SetDeviceID(match);
}

bool TMidiOutput::Open() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (open_) return true;
  sink_ = {};
  auto port = NewPort(sink_);
  if (port) {
    // A negative id opens the virtual port under the program's name instead of connecting to a
    // system port.
    if (deviceId_ < 0)
      port->openVirtualPort(kProgramPortName);
    else
      port->openPort(static_cast<unsigned>(deviceId_), kProgramPortName);
  }
  // A virtual port never reports itself as connected; only errors tell.
  if (!port || sink_.failed || (deviceId_ >= 0 && !port->isPortOpen())) {
    errorText_ = sink_.text.empty() ? "MIDI output Device " + productName_ + " could not be opened" : sink_.text;
    return false;
  }
  port_ = std::move(port);
  errorText_.clear();
  open_ = true;
  return true;
}

bool TMidiOutput::Close() {
  std::lock_guard<std::mutex> guard(mutex_);
  // Returns whether a port was actually closed.
  if (!open_) return false;
  port_->closePort();
  port_.reset();
  open_ = false;
  return true;
}

bool TMidiOutput::IsOpen() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return open_;
}

void TMidiOutput::PutShort(uint8_t status, uint8_t data1, uint8_t data2) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (!open_) return;
  // Only 1 + MidiDataBytes(status) bytes are sent, so data bytes the status does not use are
  // ignored.
  const uint8_t bytes[3] = {status, data1, data2};
  // A failed send must not stop the clock; the message is simply lost.
  port_->sendMessage(bytes, 1 + static_cast<size_t>(MidiDataBytes(status)));
}

void TMidiOutput::PutLong(const uint8_t* data, size_t length) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (!open_) throw EmidioutputError("MIDI Output device not open");
  // Reset so that only an error from this send raises.
  sink_ = {};
  port_->sendMessage(data, length);
  if (sink_.failed) throw EmidioutputError(sink_.text);
}

void TMidiOutput::PutMidiEvent(const TMidiEvent& event) {
  // IsOpen releases the lock before the send locks again. A non-empty sysex block goes out whole
  // through PutLong and the status bytes are then ignored.
  if (!IsOpen()) throw EmidioutputError("MIDI Output device not open");
  if (!event.sysex.empty())
    PutLong(event.sysex.data(), event.sysex.size());
  else
    PutShort(event.status, event.data1, event.data2);
}
