#pragma once
// The sound device: a looping buffer of S bytes that the device plays from and the mix
// thread fills half by half, woken by two notification positions. RtAudio carries the
// bytes to JACK, PulseAudio or ALSA.
#include <rtaudio/RtAudio.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "dsp/Mixer.h"
#include "model/SongModel.h"

class THostLink;

class ESoundOutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

extern const char* const kErrorOpenDevice;
extern const char* const kErrorCreateBuffer;
extern const char* const kErrorStreamingBuffer;
extern const char* const kErrorNotifications;
extern const char* const kErrorNotificationEvent;

struct TOutputDriver {
  RtAudio::Api api;
  unsigned int deviceId;
  std::string description;
  bool isDefault;
};

// Wakes one waiter per signal.
class TAutoResetEvent {
 public:
  void Signal() {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      signalled_ = true;
    }
    wake_.notify_one();
  }
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait(lock, [&] { return signalled_; });
    signalled_ = false;
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool signalled_ = false;
};

class TSoundOutput : public TAudioPauseHooks {
 public:
  TSoundOutput(TSong& song, TMixer& mixer, THostLink& host);
  ~TSoundOutput() override;
  TSoundOutput(const TSoundOutput&) = delete;
  TSoundOutput& operator=(const TSoundOutput&) = delete;

  // Devices: every output device of every sound system, then "-none-".
  std::vector<std::string> EnumerateOutputDrivers(int storedIndex);
  const std::vector<TOutputDriver>& Drivers() const { return drivers_; }
  int SelectedDriver() const { return selected_; }
  void SetSelectedDriver(int index);
  bool NoneSelected() const { return selected_ >= static_cast<int>(drivers_.size()); }

  void OpenSelectedDriver();
  void OpenOutput();
  bool IsOpen() const { return open_.load(); }
  void CreateStreamingBuffer(int frames);
  void StartOutput();
  void ClearOutput();
  void CloseOutput();
  // Ends the mix thread and closes the device; ReopenOutput undoes it.
  void ShutOutput();
  void ReopenOutput();
  std::string FormatLabel() const;

  // Buffer length and ahead duration, as the two sliders set them (milliseconds). Each
  // drags the other along so that the ahead duration never exceeds the buffer length.
  void SetBufferLengthMs(int ms);
  void SetAheadMs(int ms);
  int BufferLengthMs() const { return bufferMs_; }
  int AheadMs() const { return aheadMs_; }
  static std::string BufferLengthLabel(int ms) { return "Buffer Length (" + std::to_string(ms) + "ms)"; }
  static std::string AheadLabel(int ms) { return "Ahead Duration (" + std::to_string(ms) + "ms)"; }
  // The stored settings, in frames.
  void SetAheadFrames(int frames) {
    aheadBytes_ = 4u * static_cast<uint32_t>(std::max(0, frames));
    aheadMs_ = static_cast<int>(FramesToMs(frames));
  }
  // Resizes the mixer's block and recreates the buffer, inside an audio pause.
  void SetMixBufferLength(int frames);
  uint32_t BufferBytes() const { return bufferBytes_; }   // S
  uint32_t AheadBytes() const { return aheadBytes_; }     // D
  uint32_t NotificationPosition(int i) const { return (i * (bufferBytes_ / 2) + bufferBytes_ - aheadBytes_) % bufferBytes_; }

  // The mix thread.
  void StartMixThread();
  void EndMixThread();
  bool MixThreadRunning() const { return mixThread_.joinable(); }
  int UnderrunCount() const { return underruns_.load(); }
  void UnderrunShown() { underrunMayPost_ = true; }  // the window updated its label
  static std::string UnderrunText(int count) { return "underruns: " + std::to_string(count); }
  // CPU usage of the mix passes, in percent of the time between passes.
  void SetCpuMeasuring(bool on) { measuring_ = on; }
  int CpuUsage();
  static std::string CpuUsageText(int usage, bool fastMode, int voiceCount);

  // The audio pause's buffer side.
  void StopOutputBuffer() override;
  void RestartOutputBuffer() override;
  void DropAllVoices() override { mixer_.ClearVoices(); }

  // The buffer as the mix thread sees it (also for tests).
  uint32_t PlayCursor() const;
  uint32_t WriteCursor() const;
  uint32_t DeviceLead() const;
  bool Playing() const { return playing_.load(); }
  void MixPass();  // one pass of the mix thread, with the song lock held by the caller

 private:
  static int Callback(void* out, void* in, unsigned int frames, double time, RtAudioStreamStatus status, void* self);
  void Deliver(uint8_t* out, uint32_t bytes);
  void MixThreadBody();
  bool OpenDevice(RtAudio::Api api, unsigned int deviceId);

  TSong& song_;
  TMixer& mixer_;
  THostLink& host_;
  std::vector<TOutputDriver> drivers_;
  int selected_ = 0;
  std::unique_ptr<RtAudio> audio_;
  std::atomic<bool> open_{false};

  // The looping buffer; the device callback and the mix thread share it.
  mutable std::mutex ringMutex_;
  std::vector<uint8_t> ring_;
  uint32_t readPos_ = 0;
  std::atomic<bool> playing_{false};
  uint32_t bufferBytes_ = 0;  // S, kept while closed
  uint32_t aheadBytes_ = 4 * 4410;
  int bufferMs_ = 100;
  int aheadMs_ = 100;

  TAutoResetEvent notification_;
  std::thread mixThread_;
  std::atomic<bool> stopMixThread_{false};
  std::atomic<int> underruns_{0};
  std::atomic<bool> underrunMayPost_{true};
  std::atomic<bool> measuring_{false};
  std::chrono::steady_clock::time_point previousStart_, passStart_, passEnd_;
};
