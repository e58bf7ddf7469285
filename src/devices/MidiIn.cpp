/*
 * Wraps one RtMidi input port used to follow an external MIDI clock. A separate lister port counts
 * and names the system's inputs on the first query, and Open creates the listening port for the
 * chosen device. Short messages are dropped until Start, then packed into one integer and handed
 * to the callback on the MIDI thread. Settings may change only while closed.
 */
#include "devices/MidiIn.h"

namespace {

std::unique_ptr<RtMidiIn> NewPort(TMidiErrorSink& sink) { return NewMidiPort<RtMidiIn>(kInputClientName, sink); }

}  // namespace

TMidiInput::TMidiInput() = default;

// Close raises when the port reported an error; a destructor must not let that escape, so it is
// swallowed here.
TMidiInput::~TMidiInput() {
  try {
    Close();
  } catch (const EMidiInputError&) {
  }
}

void TMidiInput::Rescan() {
  if (!lister_) lister_ = NewPort(listerSink_);
  // Only the very first scan selects device 0; later rescans keep the chosen id even if that port
  // has gone, and Open rejects it then.
  const bool first = deviceCount_ < 0;
  deviceCount_ = lister_ ? static_cast<int>(lister_->getPortCount()) : 0;
  if (first && deviceCount_ > 0) {
    deviceId_ = 0;
    productName_ = PortName(0);
  }
}

void TMidiInput::EnsureScanned() const {
  // The const getters scan on demand; the fields Rescan writes are mutable.
  if (deviceCount_ < 0) const_cast<TMidiInput*>(this)->Rescan();
}

int TMidiInput::DeviceCount() const {
  EnsureScanned();
  return deviceCount_;
}

int TMidiInput::DeviceID() const {
  EnsureScanned();
  return deviceId_;
}

std::string TMidiInput::PortName(int id) const {
  // There is no range check here, so callers pass ids below deviceCount_; without a lister every
  // name is empty.
  return lister_ ? CutProductName(lister_->getPortName(static_cast<unsigned>(id))) : std::string();
}

std::vector<std::string> TMidiInput::DeviceNames() const {
  EnsureScanned();
  std::vector<std::string> names;
  for (int id = 0; id < deviceCount_; ++id) names.push_back(PortName(id));
  return names;
}

void TMidiInput::SetDeviceID(int id) {
  if (open_) throw EMidiInputError("Change to DeviceID while device was open");
  EnsureScanned();
  if (id < 0 || id >= deviceCount_) throw EMidiInputError("Invalid device ID");
  deviceId_ = id;
  productName_ = PortName(id);
}

void TMidiInput::SetProductName(const std::string& name) {
  if (open_) throw EMidiInputError("Change to ProductName while device was open");
  EnsureScanned();
  for (int id = 0; id < deviceCount_; ++id) {
    // The first port with an equal name wins; SetDeviceID then validates the id and stores the
    // name again.
    if (PortName(id) == name) {
      SetDeviceID(id);
      return;
    }
  }
  throw EMidiInputError("MIDI Input Device " + name + " not installed ");
}

void TMidiInput::SetSysexBufferSize(int size) {
  if (open_) throw EMidiInputError("Change to SysexBufferSize while device was open");
  sysexBufferSize_ = size;
}

void TMidiInput::SetSysexBufferCount(int count) {
  if (open_) throw EMidiInputError("Change to SysexBuffercount while device was open");
  sysexBufferCount_ = count;
}

bool TMidiInput::Open(TCallback callback) {
  // An already open device keeps its old callback and ignores the new one.
  if (open_) return true;
  EnsureScanned();
  if (deviceId_ < 0 || deviceId_ >= deviceCount_) {
    errorText_ = "Invalid device ID";
    return false;
  }
  // Cleared so that only errors from this open make it fail.
  sink_ = {};
  auto port = NewPort(sink_);
  if (port) {
    // Timing clocks are what we listen for; system exclusive and active sensing are not.
    port->ignoreTypes(true, false, true);
    callback_ = std::move(callback);
    // Messages arriving between opening and Start are dropped by Receive.
    started_ = false;
    port->setCallback(&TMidiInput::Receive, this);
    port->openPort(static_cast<unsigned>(deviceId_), kInputClientName);
  }
  if (!port || sink_.failed || !port->isPortOpen()) {
    errorText_ = sink_.text.empty() ? "MIDI Input Device " + productName_ + " could not be opened" : sink_.text;
    return false;
  }
  port_ = std::move(port);
  errorText_.clear();
  open_ = true;
  return true;
}

void TMidiInput::Start() {
  if (open_) started_ = true;
}

void TMidiInput::Close() {
  if (!open_) return;
  started_ = false;
  // The callback is cancelled before closing so Receive cannot run on a port being torn down.
  port_->cancelCallback();
  port_->closePort();
  port_.reset();
  open_ = false;
  // The device is already marked closed when this raises, so a second Close returns at once.
  if (sink_.failed) throw EMidiInputError(sink_.text);
}

void TMidiInput::Receive(double, std::vector<unsigned char>* message, void* self) {
  auto* input = static_cast<TMidiInput*>(self);
  // Empty messages, anything longer than three bytes and system exclusive (first byte 0xF0) never
  // reach the callback.
  if (!input->started_ || !message || message->empty() || message->size() > 3 || (*message)[0] == 0xF0) return;
  uint32_t packed = 0;
  // Bytes are packed low first: note-on {0x90, 0x3C, 0x64} gives 0x643C90, and a clock {0xF8}
  // gives 0xF8.
  for (size_t i = 0; i < message->size(); ++i) packed |= static_cast<uint32_t>((*message)[i]) << (8 * i);
  input->callback_(packed);
}
