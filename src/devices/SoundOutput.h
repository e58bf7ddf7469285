#pragma once
// The sound device: the mix thread fills a buffer of S bytes half by half, woken when the
// device has played up to a notification position, ahead-duration bytes before the next
// half. RtAudio carries the bytes to JACK, PulseAudio or ALSA.
//
// The buffer is a queue rather than a loop the device reads in place: the device callback
// takes what the mix thread has finished and never waits for it. The notification positions
// of a looping buffer lie exactly where the bytes still queued fall to the ahead duration,
// so the callback signals there. The ahead duration the queue keeps is at least three device
// periods, so that the mix thread always wakes with two periods still to play.
#include <rtaudio/RtAudio.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "devices/OutputRing.h"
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

// Wakes one waiter per signal. Signalling takes no lock (a futex underneath), so the
// device callback may signal.
class TAutoResetEvent {
 public:
  // True when the event was not signalled yet.
  bool Signal() {
    if (signalled_.exchange(1, std::memory_order_release) != 0) return false;
    signalled_.notify_one();
    return true;
  }
  void Wait() {
    while (signalled_.exchange(0, std::memory_order_acquire) == 0) signalled_.wait(0, std::memory_order_acquire);
  }

 private:
  std::atomic<uint32_t> signalled_{0};
};

// The output's format as the format label shows it, and the longest a mixed frame waits
// before it is heard.
struct TOutputFormat {
  bool open = false;
  int sampleRate = 0;
  int bitsPerSample = 0;
  int channels = 0;
  int latencyFrames = 0;
};

// What the device side saw, for tests, the soak benchmark and diagnostics.
struct TOutputStats {
  uint64_t callbacks = 0;
  uint64_t playedFrames = 0;       // taken from the queue by the device
  uint64_t starvedCallbacks = 0;   // the queue held less than the device asked for
  uint64_t deviceXruns = 0;        // the sound system reported an xrun of its own
  int64_t longestCallbackNs = 0;   // the callback's longest run
  uint64_t passes = 0;
  uint64_t latePasses = 0;         // began with less than one device period queued
  int64_t longestWakeDelayNs = 0;  // from the callback's signal to the pass
};

// The mix thread wakes with at least this many device periods queued, less the one the
// callback that woke it has just taken.
constexpr uint32_t kMinQueuedPeriods = 3;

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
  TOutputFormat Format() const;

  // Buffer length and ahead duration, as the two sliders set them (milliseconds). Each
  // drags the other along so that the ahead duration never exceeds the buffer length.
  void SetBufferLengthMs(int ms);
  void SetAheadMs(int ms);
  int BufferLengthMs() const { return bufferMs_; }
  int AheadMs() const { return aheadMs_; }
  // The stored settings, in frames.
  void SetAheadFrames(int frames) {
    aheadBytes_ = 4u * static_cast<uint32_t>(std::max(0, frames));
    aheadMs_ = static_cast<int>(FramesToMs(std::max(0, frames)));
  }
  int AheadFrames() const { return static_cast<int>(aheadBytes_ / 4); }
  // The buffer length asked for (the mix block is this rounded down to whole blocks): what
  // the settings keep, so that a stored length survives a run unchanged.
  void SetBufferLengthFrames(int frames);
  int BufferLengthFrames() const { return bufferFrames_; }
  // What is actually kept: the ahead duration raised to three device periods, and the
  // longest a mixed frame waits before it is heard (that plus a mix block). Known once open.
  int DevicePeriodFrames() const { return static_cast<int>(periodBytes_.load(std::memory_order_relaxed) / 4); }
  int EffectiveAheadFrames() const { return static_cast<int>(NotifyThreshold() / 4); }
  int EffectiveLatencyFrames() const { return open_ ? EffectiveAheadFrames() + mixer_.MixBlock() : 0; }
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
  // CPU usage of the mix passes, in percent of the time between passes; 0 when the song
  // lock is busy (a render holds it and may be waiting for the caller's thread).
  void SetCpuMeasuring(bool on) { measuring_ = on; }
  int CpuUsage();

  // The audio pause's buffer side.
  void StopOutputBuffer() override;
  void RestartOutputBuffer() override;
  void DropAllVoices() override { mixer_.ClearVoices(); }

  bool Playing() const { return playing_.load(); }
  TOutputStats Stats() const;
  void ResetStats();
  void MixPass();  // one pass of the mix thread, with the song lock held by the caller

 private:
  static int Callback(void* out, void* in, unsigned int frames, double time, RtAudioStreamStatus status, void* self);
  void Deliver(uint8_t* out, uint32_t bytes);
  void MixThreadBody();
  bool PassDue() const;
  uint64_t NotifyThreshold() const;
  bool OpenDevice(RtAudio::Api api, unsigned int deviceId);

  TSong& song_;
  TMixer& mixer_;
  THostLink& host_;
  std::vector<TOutputDriver> drivers_;
  int selected_ = 0;
  std::unique_ptr<RtAudio> audio_;
  std::atomic<bool> open_{false};

  // The mix thread's half-buffers on their way to the device.
  TOutputRing ring_;
  std::vector<uint8_t> half_;  // one pass's bytes, before they join the queue
  std::atomic<bool> playing_{false};
  std::atomic<uint32_t> periodBytes_{0};  // the device's period; grows if the device asks for more
  uint32_t bufferBytes_ = 0;  // S, kept while closed
  std::atomic<uint32_t> aheadBytes_{4 * 4410};
  int bufferMs_ = 100;
  int aheadMs_ = 100;
  int bufferFrames_ = 4410;

  TAutoResetEvent notification_;
  std::thread mixThread_;
  std::atomic<bool> stopMixThread_{false};
  std::atomic<int> underruns_{0};
  std::atomic<bool> underrunMayPost_{true};
  std::atomic<bool> measuring_{false};
  std::chrono::steady_clock::time_point previousStart_, passStart_, passEnd_;

  // Device-side counters; written by the callback, read by anyone.
  std::atomic<uint64_t> callbacks_{0}, starvedCallbacks_{0}, deviceXruns_{0};
  std::atomic<int64_t> longestCallbackNs_{0};
  std::atomic<int64_t> signalledAtNs_{0};
  uint64_t starvedSeen_ = 0;  // by the mix thread's underrun test
  std::atomic<uint64_t> passes_{0}, latePasses_{0};
  std::atomic<int64_t> longestWakeDelayNs_{0};
  std::atomic<uint64_t> playedBytes_{0};
};
