#pragma once
// Records what other JACK clients play: a client of its own whose two input ports are
// connected to the given output ports, keeping every sample as it arrives.
#include <jack/jack.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

class TJackCapture {
 public:
  TJackCapture() {
    samples_.reserve(44100 * 2 * 20);  // room for 20 s, so the process callback never reallocates
    client_ = jack_client_open("tamborix-capture", JackNoStartServer, nullptr);
    if (!client_) return;
    ports_[0] = jack_port_register(client_, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    ports_[1] = jack_port_register(client_, "in_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client_, &TJackCapture::Process, this);
    jack_activate(client_);
  }
  ~TJackCapture() {
    if (client_) {
      jack_deactivate(client_);
      jack_client_close(client_);
    }
  }
  bool Ok() const { return client_ != nullptr; }
  bool Connect(const std::string& left, const std::string& right) {
    return client_ && jack_connect(client_, left.c_str(), jack_port_name(ports_[0])) == 0 &&
           jack_connect(client_, right.c_str(), jack_port_name(ports_[1])) == 0;
  }
  void Record(bool on) { recording_ = on; }
  // Interleaved left, right.
  std::vector<float> Samples() {
    std::lock_guard<std::mutex> guard(mutex_);
    return samples_;
  }

 private:
  static int Process(jack_nframes_t frames, void* self) {
    auto* capture = static_cast<TJackCapture*>(self);
    if (!capture->recording_) return 0;
    const auto* left = static_cast<const float*>(jack_port_get_buffer(capture->ports_[0], frames));
    const auto* right = static_cast<const float*>(jack_port_get_buffer(capture->ports_[1], frames));
    std::lock_guard<std::mutex> guard(capture->mutex_);
    for (jack_nframes_t i = 0; i < frames; ++i) {
      capture->samples_.push_back(left[i]);
      capture->samples_.push_back(right[i]);
    }
    return 0;
  }

  jack_client_t* client_ = nullptr;
  jack_port_t* ports_[2] = {nullptr, nullptr};
  std::atomic<bool> recording_{false};
  std::mutex mutex_;
  std::vector<float> samples_;
};
