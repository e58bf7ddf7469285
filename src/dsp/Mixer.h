#pragma once
// The voice mixer and its ahead clock: a sample-position copy of the step clock that
// starts every voice at an exact frame, then sums the voices into 16-bit stereo blocks.
#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "model/SampleData.h"
#include "model/Playlist.h"
#include "model/SongModel.h"
#include "dsp/FilterKernel.h"
#include "model/StepRules.h"
#include "dsp/VoiceHooks.h"

constexpr int kMixGranule = 576;   // frames; the plugin slice size
constexpr int kVoicePoolSize = 512;
constexpr int kUnityVoiceVolume = 65536;

// One sounding sample.
struct TVoice {
  const TSampleData* sample = nullptr;  // not owned
  int64_t start = 0;       // mix-position frame of the first sounding frame
  int64_t length = 0;      // output frames; cutting shortens it, maybe to 0 or below
  int64_t fullLength = 0;  // output length of the whole sample at the voice's pitch
  int32_t leftGain = 0;
  int32_t rightGain = 0;
  int32_t cutByKey = 0;    // 0 = never cut
  float cutoff = 1.0f;     // filter coefficient; 1 = open
  float resonance = 0.0f;  // 0 = none
  TFilterState filter;
  bool Filtered() const { return resonance != 0.0f || cutoff != 1.0f; }
};

// Guarded by the song lock.
struct TMixClock {
  bool playing = false;
  int step = -1;               // 0..15, -1 before the first step
  int64_t nextStepTime = 0;    // frames, mix position scale
  int songPosition = 0;
  int endSongPosition = std::numeric_limits<int>::max();  // the render sets its own
  TPatternList patterns;
  int currentPattern = 1;
};

// What the mixer asks of the transport.
class TMixerTransport {
 public:
  virtual ~TMixerTransport() = default;
  virtual bool LoopPatterns() const = 0;  // the loop button is down
  virtual bool WavOnly() const = 0;       // the mixer's clock moves the visible step
  virtual void StepAdvance() = 0;
};

// The DSP plugin's place in the output path; the plugin host implements it.
class TDspStage {
 public:
  virtual ~TDspStage() = default;
  virtual bool Enabled() const = 0;
  virtual void ProcessRegion(int16_t* frames, int frameCount) = 0;
};

// Nearest-neighbour resampling of h source frames to an output of l frames, from output
// frame o on, with an error term.
void ResampleHold(const uint32_t* source, uint32_t* destination, int64_t h, int count, int64_t o, int64_t l);
// Voice gains: pan 0..127 (0 = hard left), volume 65536 = unity.
void PanGains(int pan, int32_t volume, int32_t& left, int32_t& right);
// Mixer paths, exposed for their tests and benchmarks.
// Uses AVX2 where the processor has it, unless told not to (so both can be tested).
void MixIntegerPath(const int16_t* source, TMixFrame* accumulator, int count, int32_t gainLeft, int32_t gainRight,
                    bool allowAvx2 = true);
void MixIntegerPathReference(const int16_t* source, TMixFrame* accumulator, int count, int32_t gainLeft,
                             int32_t gainRight);
int16_t ClipShift7(int64_t value);  // accumulator >> 7, saturated
// A run of the accumulator to 16-bit frames (surround: the right side inverted).
void ConvertAccumulator(const TMixFrame* run, int16_t* destination, int frames, bool surround);
// The same run as left-justified 32-bit samples: the top 16 bits are what ConvertAccumulator
// gives, the next 7 the accumulator's fraction.
void WidenAccumulator(const TMixFrame* run, int32_t* destination, int frames, bool surround);

class TMixer : public TSampleVoiceHooks {
 public:
  TMixer(TSong& song, TPlaylist& playlist);

  void SetTransport(TMixerTransport* transport) { transport_ = transport; }
  void SetDspStage(TDspStage* stage) { dsp_ = stage; }

  TMixClock& Clock() { return clock_; }
  const TMixClock& Clock() const { return clock_; }
  int64_t MixPosition() const { return mixPosition_; }
  void SetMixPosition(int64_t position) { mixPosition_ = position; }
  int MixBlock() const { return mixBlock_; }
  // Sizes the accumulator, scratch and scope block; the sound output recreates its
  // buffer around this (see TSoundOutput).
  void SetMixBufferLength(int frames);
  static int MixBlockFor(int frames) { return std::max(kMixGranule, frames / kMixGranule * kMixGranule); }

  // Voices; all with the song lock held.
  int VoiceCount() const { return voiceCount_; }
  const TVoice& Voice(int i) const { return *voices_[static_cast<size_t>(i)]; }
  void StartVoice(const TSampleData& sample, int64_t start, int32_t volume, float cutoff, float resonance,
                  int64_t fullLength, int32_t cutKey, int32_t cutByKey, int pan);
  void StartVoice(const TSampleData& sample, const TStepVoice& voice);
  void CutVoices(int64_t time, int32_t key);
  void ClearVoices();
  void RemoveSampleVoices(const TSampleData& sample) override;
  void StartPreviewVoice(const TSampleData& sample, int32_t volume, double cutoff, double resonance, int64_t length,
                         int32_t cutKey, int32_t cutByKey, int32_t pan) override;
  // Drops all voices and starts the clock at the mix position (one block early when
  // following an external MIDI clock).
  void StartSequence(bool syncedToMidiInput);

  // One block: advance the ahead clock, start the voices of its steps, sum every voice.
  void RenderAhead();
  // The voices of the clock's step in its current pattern; the step rules make them.
  void ScheduleStep();
  void TriggerChannel(int channel, int velocity, int lanesChannel, const TStepTime& time);
  // Converts a run of the accumulator to 16-bit frames and clears it. With wide, the same
  // frames also go there as left-justified 32-bit samples, keeping the accumulator's
  // fraction bits (unless the DSP plugin, which works on 16 bits, has had them).
  void MixOut(TMixFrame* run, int16_t* destination, int scopeOffsetBytes, int byteCount, int32_t* wide = nullptr);
  TMixFrame* Accumulator() { return accumulator_.data(); }
  void ClearAccumulator();

  // A channel's sample at once: one voice at the mix position that cuts the previous preview.
  void PreviewChannel(int channel);

  // The visual (scope and meter) and the surround option.
  bool Visual() const { return visual_.load(std::memory_order_relaxed); }
  void SetVisual(bool on) { visual_.store(on, std::memory_order_relaxed); }
  bool Surround() const { return surround_.load(std::memory_order_relaxed); }
  void SetSurround(bool on) { surround_.store(on, std::memory_order_relaxed); }
  // The scope block holds a copy of the last converted block while the flag is set;
  // the display clears the flag once it has drawn it.
  const TSampleData& ScopeBlock() const { return scopeBlock_; }
  bool ScopeBlockReady() const { return scopeReady_.load(std::memory_order_acquire); }
  void ScopeBlockShown() { scopeReady_.store(false, std::memory_order_release); }
  // Peaks since the display last lowered them.
  std::atomic<int32_t> leftPeak{0}, rightPeak{0};

  void ResetMasterFilter() { masterFilter_ = {}; }
  void SeedRandom(uint32_t seed) { random_.seed(seed); }
  static constexpr uint32_t kInitialRandomSeed = 0x5EED1234u;
  // Only the voices of this sample are heard (nullptr: all). The others still play
  // silently, so that cuts, the voice pool and random choices stay as in the full mix.
  void SetSoloSample(const TSampleData* sample) { soloSample_ = sample; }

 private:
  // Where a voice sounds in this block and what it reads there.
  struct TVoiceRun {
    const int16_t* source = nullptr;
    TMixFrame* target = nullptr;
    int count = 0;
    int32_t gainLeft = 0, gainRight = 0;
  };
  // False when the voice has nothing to add in this block; a resampled voice is written
  // into `resampled` (one block long).
  bool PlaceVoice(const TVoice& voice, int64_t blockEnd, uint32_t* resampled, TVoiceRun& run);
  // Adds the first `voices` voices of order_ into the accumulator, one after the other.
  void MixVoices(int voices, int64_t blockEnd);

  TSong& song_;
  TPlaylist& playlist_;
  TMixerTransport* transport_ = nullptr;
  TDspStage* dsp_ = nullptr;
  TMixClock clock_;
  int64_t mixPosition_ = 0;
  int mixBlock_ = kMixGranule;
  std::vector<TMixFrame> accumulator_;
  std::vector<uint32_t> scratch_;
  // This block's voices in the order they are added.
  std::array<TVoice*, kVoicePoolSize> order_{};
  // Filtered voices run side by side ahead of their turn: their resampled sources and their
  // outputs, one block each.
  std::vector<uint32_t> groupSources_;
  std::vector<double> groupFiltered_;
  std::vector<std::unique_ptr<TVoice>> pool_;
  std::array<TVoice*, kVoicePoolSize> voices_{};
  int voiceCount_ = 0;
  TFilterState masterFilter_;
  std::mt19937 random_{kInitialRandomSeed};
  const TSampleData* soloSample_ = nullptr;
  std::atomic<bool> visual_{false};
  std::atomic<bool> surround_{false};
  TSampleData scopeBlock_;
  std::atomic<bool> scopeReady_{false};
};
