#pragma once
#include <cstdint>
#include <vector>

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
