#pragma once
// The voice mixer and its ahead clock: a sample-position copy of the step clock that
// starts every voice at an exact frame.
#include <cstdint>
#include <limits>

#include "sequencer/Playlist.h"
#include "sequencer/SongModel.h"

constexpr int kMixGranule = 576;  // frames; the plugin slice size

// Guarded by the song lock.
struct TAheadClock {
  bool playing = false;
  int step = -1;               // 0..15, -1 before the first step
  int64_t nextStepTime = 0;    // frames, mix position scale
  int songPosition = 0;
  int endSongPosition = std::numeric_limits<int>::max();  // the render sets its own
  TPatternList patterns;
  int currentPattern = 1;
};

class TMixer {
 public:
  TMixer(TSong& song, TPlaylist& playlist);

  TAheadClock& Clock() { return clock_; }
  const TAheadClock& Clock() const { return clock_; }
  int64_t MixPosition() const { return mixPosition_; }
  int MixBlock() const { return mixBlock_; }

  int VoiceCount() const { return voiceCount_; }
  void ClearVoices();
  // Drops all voices and starts the clock at the mix position (one block early when
  // following an external MIDI clock).
  void StartSequence(bool syncedToMidiInput);

 private:
  TSong& song_;
  TPlaylist& playlist_;
  TAheadClock clock_;
  int64_t mixPosition_ = 0;
  int mixBlock_ = 4032;
  int voiceCount_ = 0;
};
