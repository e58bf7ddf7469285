#pragma once
// The loop held in memory: channels with their pattern records, and the song-wide values.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "model/SampleData.h"
#include "base/SongLock.h"

class TDialogService;

constexpr int kStepsPerPattern = 16;
constexpr int kPatternCount = 1000;  // pattern 0 is the silent pattern
constexpr int kFirstPattern = 1;
constexpr int kLastPattern = 999;
constexpr int kLaneCount = 7;
constexpr int kMinChannels = 4;
constexpr int kDotEntries = kStepsPerPattern + 1;  // one per step, then the whole channel

enum TLane : int { LanePan, LaneVolume, LanePitch, LaneMix, LaneResonance, LaneCutoff, LaneNote };

struct TLaneInfo {
  const char* name;
  uint8_t maxValue;  // range is 0..maxValue
  uint8_t defaultValue;
  bool centred;
  uint32_t colour;  // 0x00BBGGRR
};
extern const std::array<TLaneInfo, kLaneCount> kLaneTable;

// One channel's data for one pattern: the step mask and seven lanes of one byte per step.
// Records are copied whole (clipboard, shifts), so the layout is fixed at 114 bytes.
struct TPatternRecord {
  uint16_t steps;                              // bit s set = step s on
  uint8_t lanes[kLaneCount][kStepsPerPattern];  // pan, volume, pitch, mix, resonance, cutoff, note
};
static_assert(sizeof(TPatternRecord) == 114, "pattern records are exactly 114 bytes");
static_assert(offsetof(TPatternRecord, lanes) == 2, "the lanes follow the 16-bit step mask");

void ResetPatternRecord(TPatternRecord& record);

constexpr uint32_t kDefaultChannelColour = 12241096;  // 0x00BAC8C8
constexpr int8_t kNone = -1;

class TChannel {
 public:
  TChannel();
  TChannel(const TChannel&) = delete;
  TChannel& operator=(const TChannel&) = delete;

  // The step data. Steps and lanes are edited without the song lock while other threads
  // read them, so every access goes through a relaxed atomic view of the byte or mask.
  TPatternRecord& Record(int pattern) { return records_[static_cast<size_t>(pattern)]; }
  const TPatternRecord& Record(int pattern) const { return records_[static_cast<size_t>(pattern)]; }
  uint16_t StepMask(int pattern) const;
  void SetStepMask(int pattern, uint16_t mask);
  int GetStep(int pattern, int step) const { return (StepMask(pattern) >> step) & 1; }
  uint8_t Lane(int pattern, TLane lane, int step) const;
  void SetLane(int pattern, TLane lane, int step, int value);  // clamps to the lane's range
  bool PatternDiffersFromDefault(int pattern) const;

  int32_t volume = 100;        // 0..127
  int32_t pan = 64;            // 0..127, 64 = centre
  int32_t midiChannel = 9;     // 0..15, shown 1..16
  int8_t drumNote = kNone;     // -1 = sends no MIDI
  int8_t midiProgram = kNone;  // -1 = none
  int8_t midiBank = kNone;     // -1 = none
  uint8_t lastNoteSent = 255;  // 255 = none
  std::string name;
  uint32_t colour = kDefaultChannelColour;
  std::array<int8_t, 128> controllers;  // -1 = not set
  std::array<std::atomic<int32_t>, kDotEntries> dots{};  // decayed by the dots display

  int32_t delayFeedback = 0;     // 0..256, 0 = no echoes
  int32_t delayPan = 128;        // 0..256, 128 = no change
  int32_t delayPitch = 120;      // 0..240, 120 = no change
  int32_t echoes = 4;            // 1..9
  int32_t delayTime = 48;        // 0..256, sixteenths of a step
  int32_t delayResonance = 128;  // 0..256
  int32_t delayCutoff = 128;     // 0..256
  int32_t mixTarget = 0;         // channel index
  std::vector<int32_t> randomGroup;  // entry 0 is the channel itself
  int32_t feedback = 128;     // 0..256
  int32_t tremoloDepth = 0;   // 0..256
  int32_t tremoloRate = 128;  // 0..256
  int32_t cutoff = 0;            // 0..1020
  int32_t resonance = 0;         // 0..1020
  int32_t stretch = 0;           // 0..128 steps, 0 = none
  int32_t preamp = 0;            // 0..256
  int32_t decay = 0;             // 0..1024
  int32_t attack = 0;            // 0..1024
  int32_t stereoDelay = 2048;    // 0..4096
  int32_t timeWarp = 256;     // 0..512 (phaser / time warp)
  int32_t middleNote = 60;
  bool on = true;
  bool reverseStereo = false;
  bool fadeLeftToRight = false;
  bool reverseSample = false;
  bool pitchable = true;
  bool delayFollowsShuffle = false;
  bool selected = false;
  bool zipped = false;
  TSampleData sample;          // the processed sample the mixer plays
  std::string sampleFileName;
  // The decoded file before the channel's effects, shared with every channel that names
  // the same file; and why there is none when the channel names a file.
  std::shared_ptr<const TSampleData> rawSample;
  TSampleProblem sampleProblem = TSampleProblem::None;

 private:
  std::unique_ptr<TPatternRecord[]> records_;
};

// Called when the model changes, so that windows can follow. Any may be empty.
struct TSongNotifications {
  std::function<void()> channelListChanged;      // rows, lists of channel names
  std::function<void(int channel)> channelChanged;  // name, selection, zip state
  std::function<void(bool modified)> modifiedChanged;
  std::function<void(int channel, int pattern, int step)> stepChanged;
};

// The sound output's side of the audio pause; the output fills it in.
class TAudioPauseHooks {
 public:
  virtual ~TAudioPauseHooks() = default;
  virtual void StopOutputBuffer() = 0;
  virtual void RestartOutputBuffer() = 0;  // clears the buffer to silence and plays again
  virtual void DropAllVoices() = 0;        // voice count 0; called with the song lock held
};

class TSong {
 public:
  TSong();
  ~TSong();

  TSongMutex& Lock() const { return lock_; }

  // The song lock plus a stopped output buffer; brackets nest.
  void BeginAudioPause();
  void EndAudioPause();
  int AudioPauseDepth() const { return pauseDepth_; }
  void SetAudioPauseHooks(TAudioPauseHooks* hooks) { hooks_ = hooks; }

  // Channels
  int ChannelCount() const { return static_cast<int>(channels_.size()); }
  TChannel& Channel(int index) { return *channels_.at(static_cast<size_t>(index)); }
  const TChannel& Channel(int index) const { return *channels_.at(static_cast<size_t>(index)); }
  void AddChannel();
  void InsertChannel(int index);
  void DeleteChannel(int index);
  // Deletes the selected channels from the last to the first, keeping four.
  void DeleteSelected();
  // Removes every channel without the four-channel floor (song reset and loading).
  void RemoveAllChannels();
  bool DeleteChannelEnabled() const { return ChannelCount() > kMinChannels; }

  void SelectExclusive(int channel);
  void SetZipped(int channel, bool zipped);
  void SetChannelName(int channel, const std::string& name);
  std::string ChannelListText(int channel) const;  // name, or "Channel " + index
  static std::string NameHint(const std::string& name) { return "|" + name; }
  static std::string SelectHint(const std::string& name) { return "|Select " + name; }

  // Steps and lanes; writers set the modified flag.
  int GetStep(int channel, int pattern, int step) const;
  void SetStep(int channel, int pattern, int step, int value);
  uint8_t GetLane(int channel, int pattern, TLane lane, int step) const;
  void SetLane(int channel, int pattern, TLane lane, int step, int value);
  bool PatternIsEmpty(int pattern) const;  // no step on in any channel; lanes do not count

  // Song-wide values, read by other threads without the lock.
  int Tempo() const { return tempo_.load(std::memory_order_relaxed); }
  void StoreTempo(int bpm);  // clamps; the step length follows
  int64_t StepLength() const { return stepLength_.load(std::memory_order_relaxed); }
  int TimerInterval() const { return 15000 / Tempo(); }
  int Shuffle() const { return shuffle_.load(std::memory_order_relaxed); }
  void SetShuffle(int value);
  int MainVolume() const { return mainVolume_.load(std::memory_order_relaxed); }
  void SetMainVolume(int value);
  int MainPitch() const { return mainPitch_.load(std::memory_order_relaxed); }
  void SetMainPitch(int cents);
  int MainResonancePosition() const { return mainResoPos_.load(std::memory_order_relaxed); }
  int MainCutoffPosition() const { return mainCutoffPos_.load(std::memory_order_relaxed); }
  void SetMainResonancePosition(int position);
  void SetMainCutoffPosition(int position);
  double MainResonanceCoefficient() const { return mainReso_.load(std::memory_order_relaxed); }
  double MainCutoffCoefficient() const { return mainCutoff_.load(std::memory_order_relaxed); }
  bool MainFilterActive() const { return MainResonanceCoefficient() != 0.0 || MainCutoffCoefficient() != 1.0; }
  int EditedPattern() const { return editedPattern_.load(std::memory_order_relaxed); }
  void StoreEditedPattern(int pattern);  // clamps to 1..999
  int WheelMode() const { return wheelMode_; }
  void SetWheelMode(int mode) { wheelMode_ = mode; }
  // A new loop: main volume 128, main pitch 0, both master filter sliders at their maximum.
  void ResetMainControls();

  bool Modified() const { return modified_.load(std::memory_order_relaxed); }
  void SetModified(bool modified = true);

  TSongNotifications notify;

 private:
  std::unique_ptr<TChannel> NewChannel(int index);
  void ChannelListChanged();

  mutable TSongMutex lock_;
  int pauseDepth_ = 0;
  TAudioPauseHooks* hooks_ = nullptr;
  std::vector<std::unique_ptr<TChannel>> channels_;

  std::atomic<int> tempo_{140};
  std::atomic<int64_t> stepLength_{661500 / 140};
  std::atomic<int> shuffle_{0};
  std::atomic<int> mainVolume_{128};
  std::atomic<int> mainPitch_{0};
  std::atomic<int> mainResoPos_{992};
  std::atomic<int> mainCutoffPos_{1008};
  std::atomic<double> mainReso_{0.0};
  std::atomic<double> mainCutoff_{1.0};
  std::atomic<int> editedPattern_{1};
  int wheelMode_ = 0;
  std::atomic<bool> modified_{false};
};

// RAII holder of an audio pause bracket.
class TAudioPause {
 public:
  explicit TAudioPause(TSong& song) : song_(song) { song_.BeginAudioPause(); }
  ~TAudioPause() { song_.EndAudioPause(); }
  TAudioPause(const TAudioPause&) = delete;
  TAudioPause& operator=(const TAudioPause&) = delete;

 private:
  TSong& song_;
};

// Ranges and the master filter of the song-wide values.
constexpr int kMinTempo = 10, kMaxTempo = 500, kDefaultTempo = 140;
constexpr int kMaxShuffle = 128;
constexpr int kMaxMainVolume = 128;
constexpr int kMaxMainPitch = 1200;
constexpr int kMainResonanceMax = 992;  // slider maximum = filter off
constexpr int kMainCutoffMax = 1008;
double MainResonanceFromPosition(int position);
double MainCutoffFromPosition(int position);

// Status texts shown while the song-wide controls move.
std::string MainVolumeHintText(int mainVolume);  // "Main Volume 100%"
std::string ShuffleHintText(int shuffle);        // "Shuffle 50%"
std::string MainPitchHintText(int cents);        // "Main Pitch -1.5"

// Time base: 44100 frames per second.
constexpr int kFrameRate = 44100;
inline int64_t MsToFrames(int64_t ms) { return ms * 441 / 10; }
inline int64_t FramesToMs(int64_t frames) { return frames * 10 / 441; }

inline int ClampInt(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }
