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
  bufferBytes_ = 4u * static_cast<uint32_t>(frames);
  if (!open_) return;
  {
    std::lock_guard<std::mutex> guard(ringMutex_);
    playing_ = false;
    ring_.assign(bufferBytes_, 0);
    readPos_ = 0;
  }
  try {
    if (!audio_->isStreamRunning()) audio_->startStream();
  } catch (const RtAudioError&) {
    throw ESoundOutputError(kErrorStreamingBuffer);
  }
  if (!audio_->isStreamOpen()) throw ESoundOutputError(kErrorStreamingBuffer);
}

void TSoundOutput::StartOutput() {
  if (!open_) return;
  std::lock_guard<std::mutex> guard(ringMutex_);
  if (ring_.empty()) return;
  const uint32_t playPosition = (bufferBytes_ - aheadBytes_ % bufferBytes_) % bufferBytes_;
  readPos_ = (playPosition + DeviceLead()) % bufferBytes_;
  playing_ = true;
}

void TSoundOutput::ClearOutput() {
  std::lock_guard<std::mutex> guard(ringMutex_);
  std::fill(ring_.begin(), ring_.end(), 0);
}

void TSoundOutput::StopOutputBuffer() { playing_ = false; }

void TSoundOutput::RestartOutputBuffer() {
  bool exists;
  {
    std::lock_guard<std::mutex> guard(ringMutex_);
    exists = !ring_.empty();
  }
  if (!exists) return;
  ClearOutput();
  StartOutput();
}

void TSoundOutput::CloseOutput() {
  if (!open_) return;
  open_ = false;
  {
    std::lock_guard<std::mutex> guard(ringMutex_);
    playing_ = false;
  }
  if (audio_) {
    try {
      if (audio_->isStreamRunning()) audio_->stopStream();
      if (audio_->isStreamOpen()) audio_->closeStream();
    } catch (const RtAudioError&) {
    }
    audio_.reset();
  }
  std::lock_guard<std::mutex> guard(ringMutex_);
  std::vector<uint8_t>().swap(ring_);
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

std::string TSoundOutput::FormatLabel() const {
  if (!open_) return "(not opened)";
  return "(set at " + std::to_string(kFrameRate) + "Hz 16Bit STEREO)";
}

// ------------------------------------------------------------------ lengths

void TSoundOutput::SetMixBufferLength(int frames) {
  TAudioPause pause(song_);
  mixer_.SetMixBufferLength(frames);
  CreateStreamingBuffer(2 * mixer_.MixBlock());
}

void TSoundOutput::SetBufferLengthMs(int ms) {
  bufferMs_ = std::clamp(ms, 0, 300);
  const auto frames = static_cast<int>(MsToFrames(bufferMs_));
  if (4 * frames < static_cast<int>(aheadBytes_)) {
    aheadMs_ = bufferMs_;
    aheadBytes_ = 4u * static_cast<uint32_t>(MsToFrames(aheadMs_));
  }
  SetMixBufferLength(frames);
}

void TSoundOutput::SetAheadMs(int ms) {
  aheadMs_ = std::clamp(ms, 0, 300);
  aheadBytes_ = 4u * static_cast<uint32_t>(MsToFrames(aheadMs_));
  if (aheadBytes_ > bufferBytes_ / 2) bufferMs_ = aheadMs_;
  SetMixBufferLength(static_cast<int>(MsToFrames(bufferMs_)));
}

// ------------------------------------------------------------------ the device side

int TSoundOutput::Callback(void* out, void*, unsigned int frames, double, RtAudioStreamStatus, void* self) {
  static_cast<TSoundOutput*>(self)->Deliver(static_cast<uint8_t*>(out), frames * 4u);
  return 0;
}

void TSoundOutput::Deliver(uint8_t* out, uint32_t bytes) {
  std::lock_guard<std::mutex> guard(ringMutex_);
  const uint32_t size = static_cast<uint32_t>(ring_.size());
  if (!playing_ || size == 0) {
    std::memset(out, 0, bytes);
    return;
  }
  const uint32_t start = readPos_;
  for (uint32_t done = 0; done < bytes;) {
    const uint32_t chunk = std::min(bytes - done, size - readPos_);
    std::memcpy(out + done, ring_.data() + readPos_, chunk);
    done += chunk;
    readPos_ = (readPos_ + chunk) % size;
  }
  // Wake the mix thread for every notification position the play cursor passed.
  for (int i = 0; i < 2; ++i) {
    const uint32_t position = (NotificationPosition(i) + DeviceLead()) % size;
    const uint32_t distance = (position + size - start) % size;
    if (distance < std::min(bytes, size)) notification_.Signal();
  }
}

// A device takes data ahead of what it plays. With an ahead duration longer than half the
// buffer, the half a pass fills still holds the last bytes being played; those must have
// been taken already, so the device reads that much ahead of the play cursor.
uint32_t TSoundOutput::DeviceLead() const {
  const uint32_t half = bufferBytes_ / 2;
  return aheadBytes_ > half ? aheadBytes_ - half : 0;
}

uint32_t TSoundOutput::PlayCursor() const {
  const uint32_t size = bufferBytes_;
  return size == 0 ? 0 : (WriteCursor() + size - DeviceLead() % size) % size;
}

// Everything before the write cursor has been handed to the device.
uint32_t TSoundOutput::WriteCursor() const {
  std::lock_guard<std::mutex> guard(ringMutex_);
  return readPos_;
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
    MixPass();
  }
}

void TSoundOutput::MixPass() {
  const bool measuring = measuring_;
  if (measuring) {
    previousStart_ = passStart_;
    passStart_ = std::chrono::steady_clock::now();
  }
  const uint32_t size = bufferBytes_;
  const uint32_t half = size / 2;
  const uint32_t writeOffset = ((PlayCursor() + aheadBytes_) % size >= half) ? half : 0;
  mixer_.RenderAhead();
  {
    std::unique_lock<std::mutex> ring(ringMutex_);
    if (ring_.size() == size && size > 0) {
      mixer_.MixOut(mixer_.Accumulator(), reinterpret_cast<int16_t*>(ring_.data() + writeOffset), 0,
                    static_cast<int>(half));
    } else {
      mixer_.ClearAccumulator();  // nothing to write into: start the next pass from silence
    }
  }
  const uint32_t write = WriteCursor();
  if (writeOffset < write && write < writeOffset + half) {
    const int count = ++underruns_;
    if (underrunMayPost_.exchange(false)) host_.PostMessage(MsgUnderrun, count);
  }
  if (measuring) passEnd_ = std::chrono::steady_clock::now();
}

int TSoundOutput::CpuUsage() {
  TSongLock lock(song_.Lock());
  const auto period = passStart_ - previousStart_;
  if (period.count() == 0) return 0;
  const auto busy = passEnd_ - passStart_;
  return static_cast<int>(std::lround(static_cast<double>(busy.count()) * 100.0 / static_cast<double>(period.count())));
}

std::string TSoundOutput::CpuUsageText(int usage, bool fastMode, int voiceCount) {
  const int digits = ((usage % 100) + 100) % 100;
  std::string text = (digits < 10 ? "0" : "") + std::to_string(digits) + "%";
  if (fastMode) text += " (" + std::to_string(voiceCount) + " samples)";
  return text;
}
