#pragma once
#include <cstdint>
#include <vector>

// Why a channel has no sample although it names a file.
enum class TSampleProblem : uint8_t {
  None,          // loaded, or no file named
  NotFound,      // no file of that name where samples are looked for
  CannotOpen,    // there, but not readable, or not a regular file
  Unsupported,   // not a WAV file or any other sound format we read
  CannotDecode,  // a sound file whose data cannot be decoded
  TooLong,       // longer than the longest sample we accept
};

// One sample in the mixer's format: 44100 Hz, interleaved 16-bit stereo (left first).
struct TSampleData {
  std::vector<int16_t> data;  // 2 values per frame
  int64_t frames = 0;
  int64_t playLength = 0;     // frames without the trailing silent run
  int32_t cutGroup = 0;       // 0..99, 0 = none
  int32_t cutByGroup = 0;     // 0..99, 0 = none

  bool Empty() const { return frames <= 0; }
  void FreeData() {
    std::vector<int16_t>().swap(data);
    frames = 0;
    playLength = 0;
  }
};
