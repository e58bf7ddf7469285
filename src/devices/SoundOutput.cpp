#include "devices/SoundOutput.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "devices/MidiApi.h"
#include "base/HostLink.h"

const char* const kErrorOpenDevice = "Error while setting the cooperative level";
const char* const kErrorCreateBuffer = "Error while creating the primary DirectSound buffer";
const char* const kErrorStreamingBuffer = "Error while creating the main streaming DirectSound buffer";
const char* const kErrorNotifications =
    "Error while setting the DirectSound notifications\rBe sure you're using at least DirectX 5";
const char* const kErrorNotificationEvent = "ERROR WHILE CREATING THE NOTIFICATION EVENT";

namespace {

constexpr RtAudio::Api kApis[] = {RtAudio::UNIX_JACK, RtAudio::LINUX_PULSE, RtAudio::LINUX_ALSA};
constexpr const char* kStreamName = "Tamborix";

std::unique_ptr<RtAudio> NewAudio(RtAudio::Api api) {
  SilenceSoundLibraries();
  try {
    auto audio = std::make_unique<RtAudio>(api);
    audio->showWarnings(false);
    return audio;
  } catch (const RtAudioError&) {
    return nullptr;
  }
}

// Above normal, where the system allows it.
void RaiseThreadPriority() {
  sched_param param{};
  param.sched_priority = sched_get_priority_min(SCHED_FIFO);
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}

}  // namespace

TSoundOutput::TSoundOutput(TSong& song, TMixer& mixer, THostLink& host) : song_(song), mixer_(mixer), host_(host) {
  bufferBytes_ = 4u * 2u * static_cast<uint32_t>(mixer_.MixBlock());
  song_.SetAudioPauseHooks(this);
}

TSoundOutput::~TSoundOutput() {
  ShutOutput();
  song_.SetAudioPauseHooks(nullptr);
}

// ------------------------------------------------------------------ devices

std::vector<std::string> TSoundOutput::EnumerateOutputDrivers(int storedIndex) {
  drivers_.clear();
  std::vector<RtAudio::Api> compiled;
  RtAudio::getCompiledApi(compiled);
  for (RtAudio::Api api : kApis) {
    if (std::find(compiled.begin(), compiled.end(), api) == compiled.end()) continue;
    auto audio = NewAudio(api);
    if (!audio) continue;
    const unsigned count = audio->getDeviceCount();
    for (unsigned id = 0; id < count; ++id) {
      RtAudio::DeviceInfo info;
      try {
        info = audio->getDeviceInfo(id);
      } catch (const RtAudioError&) {
        continue;
      }
      if (!info.probed || info.outputChannels < 2) continue;
      drivers_.push_back({api, id, RtAudio::getApiDisplayName(api) + ": " + info.name, info.isDefaultOutput});
    }
  }
  std::vector<std::string> names;
  for (const auto& driver : drivers_) names.push_back(driver.description);
  names.push_back("-none-");
  SetSelectedDriver(storedIndex);
  return names;
}

void TSoundOutput::SetSelectedDriver(int index) {
  selected_ = std::clamp(index, 0, static_cast<int>(drivers_.size()));
}

void TSoundOutput::OpenSelectedDriver() {
  if (NoneSelected()) return;
  OpenOutput();
}

bool TSoundOutput::OpenDevice(RtAudio::Api api, unsigned int deviceId) {
  auto audio = NewAudio(api);
  if (!audio) return false;
  RtAudio::StreamParameters parameters;
  parameters.deviceId = deviceId;
  parameters.nChannels = 2;
  RtAudio::StreamOptions options;
  options.streamName = kStreamName;
  options.flags = RTAUDIO_MINIMIZE_LATENCY;
  unsigned int frames = 256;
  try {
    audio->openStream(&parameters, nullptr, RTAUDIO_SINT16, kFrameRate, &frames, &TSoundOutput::Callback, this,
                      &options);
  } catch (const RtAudioError&) {
    return false;
  }
  if (!audio->isStreamOpen()) return false;
  periodBytes_.store(4u * std::max(frames, 1u), std::memory_order_relaxed);
  audio_ = std::move(audio);
  return true;
}

void TSoundOutput::OpenOutput() {
  if (open_) return;
  bool opened = false;
  if (!NoneSelected()) {
    const TOutputDriver& driver = drivers_[static_cast<size_t>(selected_)];
    opened = OpenDevice(driver.api, driver.deviceId);
    if (!opened) {
      // Forget the selection and try the default device once.
      auto audio = NewAudio(driver.api);
      if (audio && audio->getDeviceCount() > 0) opened = OpenDevice(driver.api, audio->getDefaultOutputDevice());
    }
  }
  if (!opened) return;  // closed, without a message
  open_ = true;
}

void TSoundOutput::CreateStreamingBuffer(int frames) {
  TSongLock lock(song_.Lock());
  bufferBytes_ = 4u * static_cast<uint32_t>(std::max(frames, 0));
  if (!open_) return;
  playing_ = false;
  half_.assign(bufferBytes_ / 2, 0);
  // Room for what a pass finds queued, its half, and as much again: what a restart drops
  // may still be in the consumer's hands while the next bytes go in behind it.
  ring_.Reserve(2 * (NotifyThreshold() + bufferBytes_) + 4 * uint64_t{periodBytes_});
  ring_.Discard();
  try {
    if (!audio_->isStreamRunning()) audio_->startStream();
  } catch (const RtAudioError&) {
    throw ESoundOutputError(kErrorStreamingBuffer);
  }
  if (!audio_->isStreamOpen()) throw ESoundOutputError(kErrorStreamingBuffer);
}

// Starts at the first notification: the ahead duration of silence is queued, and the
// first pass fills the half that follows it.
void TSoundOutput::StartOutput() {
  TSongLock lock(song_.Lock());
  if (!open_ || ring_.Capacity() == 0) return;
  ring_.Discard();
  ring_.AppendSilence(std::min<uint64_t>(NotifyThreshold(), ring_.Room()) / 4 * 4);
  playing_ = true;
  notification_.Signal();
}

void TSoundOutput::ClearOutput() {
  TSongLock lock(song_.Lock());
  ring_.Discard();
}

void TSoundOutput::StopOutputBuffer() { playing_ = false; }

void TSoundOutput::RestartOutputBuffer() {
  if (ring_.Capacity() == 0) return;
  ClearOutput();
  StartOutput();
}

void TSoundOutput::CloseOutput() {
  // A running mix thread writes its half under the song lock; the callback takes none.
  TSongLock lock(song_.Lock());
  if (!open_) return;
  open_ = false;
  playing_ = false;
  if (audio_) {
    try {
      if (audio_->isStreamRunning()) audio_->stopStream();
      if (audio_->isStreamOpen()) audio_->closeStream();
    } catch (const RtAudioError&) {
    }
    audio_.reset();
  }
  ring_.Release();  // the stream is closed: no callback can read it any more
  std::vector<uint8_t>().swap(half_);
}

void TSoundOutput::ShutOutput() {
  if (!open_ && !MixThreadRunning()) return;
  TAudioPause pause(song_);
  EndMixThread();
  CloseOutput();
}

void TSoundOutput::ReopenOutput() {
  if (open_) return;
  OpenSelectedDriver();
  SetMixBufferLength(mixer_.MixBlock());
  if (open_) {
    StartMixThread();
    StartOutput();
  }
}

TOutputFormat TSoundOutput::Format() const {
  if (!open_) return {};
  return {true, static_cast<int>(kFrameRate), 16, 2, EffectiveLatencyFrames()};
}

// ------------------------------------------------------------------ lengths

void TSoundOutput::SetMixBufferLength(int frames) {
  TAudioPause pause(song_);
  mixer_.SetMixBufferLength(frames);
  CreateStreamingBuffer(2 * mixer_.MixBlock());
}

void TSoundOutput::SetBufferLengthFrames(int frames) {
  bufferFrames_ = std::max(frames, 0);
  bufferMs_ = static_cast<int>(FramesToMs(bufferFrames_));
  SetMixBufferLength(bufferFrames_);
}

void TSoundOutput::SetBufferLengthMs(int ms) {
  bufferMs_ = std::clamp(ms, 0, 300);
  bufferFrames_ = static_cast<int>(MsToFrames(bufferMs_));
  if (4 * bufferFrames_ < static_cast<int>(aheadBytes_)) {
    aheadMs_ = bufferMs_;
    aheadBytes_ = 4u * static_cast<uint32_t>(MsToFrames(aheadMs_));
  }
  SetMixBufferLength(bufferFrames_);
}

// The buffer follows when the ahead duration passes the buffer slider's position. (Compared
// with the mix block instead, an ahead just below the buffer length would drag the buffer
// down to it, as the block is the length rounded down.)
void TSoundOutput::SetAheadMs(int ms) {
  aheadMs_ = std::clamp(ms, 0, 300);
  aheadBytes_ = 4u * static_cast<uint32_t>(MsToFrames(aheadMs_));
  if (aheadMs_ > bufferMs_) {
    bufferMs_ = aheadMs_;
    bufferFrames_ = static_cast<int>(MsToFrames(bufferMs_));
  }
  SetMixBufferLength(bufferFrames_);
}

// ------------------------------------------------------------------ the device side

namespace {

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void RaiseToAtLeast(std::atomic<int64_t>& value, int64_t candidate) {
  int64_t seen = value.load(std::memory_order_relaxed);
  while (seen < candidate && !value.compare_exchange_weak(seen, candidate, std::memory_order_relaxed)) {
  }
}

}  // namespace

int TSoundOutput::Callback(void* out, void*, unsigned int frames, double, RtAudioStreamStatus status, void* self) {
  auto* output = static_cast<TSoundOutput*>(self);
  if (status & RTAUDIO_OUTPUT_UNDERFLOW) output->deviceXruns_.fetch_add(1, std::memory_order_relaxed);
  output->Deliver(static_cast<uint8_t*>(out), frames * 4u);
  return 0;
}

// Runs on the device's thread: no lock, no allocation, no waiting.
void TSoundOutput::Deliver(uint8_t* out, uint32_t bytes) {
  const int64_t start = NowNs();
  callbacks_.fetch_add(1, std::memory_order_relaxed);
  if (bytes > periodBytes_.load(std::memory_order_relaxed)) periodBytes_.store(bytes, std::memory_order_relaxed);
  if (!playing_.load(std::memory_order_acquire)) {
    std::memset(out, 0, bytes);
  } else {
    uint64_t left = 0;
    const uint64_t taken = ring_.Take(out, bytes, left);
    playedBytes_.fetch_add(taken, std::memory_order_relaxed);
    if (taken < bytes) {
      std::memset(out + taken, 0, bytes - taken);
      starvedCallbacks_.fetch_add(1, std::memory_order_relaxed);
    }
    // The play cursor has reached a notification position: wake the mix thread.
    if (left <= NotifyThreshold() && notification_.Signal()) signalledAtNs_.store(NowNs(), std::memory_order_relaxed);
  }
  RaiseToAtLeast(longestCallbackNs_, NowNs() - start);
}

uint64_t TSoundOutput::NotifyThreshold() const {
  const uint64_t ahead = aheadBytes_.load(std::memory_order_relaxed);
  const uint64_t floor = uint64_t{kMinQueuedPeriods} * periodBytes_.load(std::memory_order_relaxed);
  return std::max(ahead, floor);
}

TOutputStats TSoundOutput::Stats() const {
  TOutputStats stats;
  stats.callbacks = callbacks_.load();
  stats.playedFrames = playedBytes_.load() / 4;
  stats.starvedCallbacks = starvedCallbacks_.load();
  stats.deviceXruns = deviceXruns_.load();
  stats.longestCallbackNs = longestCallbackNs_.load();
  stats.passes = passes_.load();
  stats.latePasses = latePasses_.load();
  stats.longestWakeDelayNs = longestWakeDelayNs_.load();
  return stats;
}

void TSoundOutput::ResetStats() {
  playedBytes_ = 0;
  callbacks_ = 0;
  deviceXruns_ = 0;
  longestCallbackNs_ = 0;
  passes_ = 0;
  latePasses_ = 0;
  longestWakeDelayNs_ = 0;
}

// ------------------------------------------------------------------ the mix thread

void TSoundOutput::StartMixThread() {
  if (mixThread_.joinable() || !open_) return;
  stopMixThread_ = false;
  mixThread_ = std::thread(&TSoundOutput::MixThreadBody, this);
}

void TSoundOutput::EndMixThread() {
  if (!mixThread_.joinable()) return;
  stopMixThread_ = true;
  notification_.Signal();
  mixThread_.join();
}

void TSoundOutput::MixThreadBody() {
  RaiseThreadPriority();
  while (true) {
    notification_.Wait();
    if (stopMixThread_) return;
    // The song lock may be held by whoever is ending this thread; look up now and then.
    while (!song_.Lock().try_lock_for(std::chrono::milliseconds(5)))
      if (stopMixThread_) return;
    std::lock_guard<TSongMutex> lock(song_.Lock(), std::adopt_lock);
    if (stopMixThread_) return;
    const int64_t signalledAt = signalledAtNs_.exchange(0, std::memory_order_relaxed);
    if (signalledAt != 0) RaiseToAtLeast(longestWakeDelayNs_, NowNs() - signalledAt);
    // A device period longer than a half needs more than one pass per wake.
    for (int pass = 0; pass < 64 && PassDue(); ++pass) MixPass();
  }
}

// The queue has fallen to the notification position and the next half fits.
bool TSoundOutput::PassDue() const {
  const uint32_t half = bufferBytes_ / 2;
  return playing_ && half > 0 && half_.size() == half && ring_.Queued() <= NotifyThreshold() && ring_.Room() >= half;
}

void TSoundOutput::MixPass() {
  const bool measuring = measuring_;
  if (measuring) {
    previousStart_ = passStart_;
    passStart_ = std::chrono::steady_clock::now();
  }
  passes_.fetch_add(1, std::memory_order_relaxed);
  if (ring_.Queued() < periodBytes_.load(std::memory_order_relaxed)) latePasses_.fetch_add(1, std::memory_order_relaxed);
  const uint32_t half = bufferBytes_ / 2;
  mixer_.RenderAhead();
  if (half > 0 && half_.size() == half && ring_.Room() >= half) {
    mixer_.MixOut(mixer_.Accumulator(), reinterpret_cast<int16_t*>(half_.data()), 0, static_cast<int>(half));
    ring_.Append(half_.data(), half);
  } else {
    mixer_.ClearAccumulator();  // nothing to write into: start the next pass from silence
  }
  // The device found the queue short since the last pass: it played silence.
  const uint64_t starved = starvedCallbacks_.load(std::memory_order_relaxed);
  if (starved != starvedSeen_) {
    starvedSeen_ = starved;
    const int count = ++underruns_;
    if (underrunMayPost_.exchange(false)) host_.PostMessage(MsgUnderrun, count);
  }
  if (measuring) passEnd_ = std::chrono::steady_clock::now();
}

int TSoundOutput::CpuUsage() {
  std::unique_lock<TSongMutex> lock(song_.Lock(), std::try_to_lock);
  if (!lock) return 0;
  const auto period = passStart_ - previousStart_;
  if (period.count() == 0) return 0;
  const auto busy = passEnd_ - passStart_;
  return static_cast<int>(std::lround(static_cast<double>(busy.count()) * 100.0 / static_cast<double>(period.count())));
}
