#pragma once
// A plucked tone for device tests and the output soak: loud enough to see, short enough to
// overlap a little.
#include <cmath>
#include <cstdint>

#include "model/SampleData.h"

inline TSampleData Tone(int frames, double hz) {
  TSampleData s;
  s.frames = s.playLength = frames;
  for (int i = 0; i < frames; ++i) {
    const double envelope = 1.0 - static_cast<double>(i) / frames;
    const auto v = static_cast<int16_t>(8000 * envelope * std::sin(2 * M_PI * hz * i / 44100));
    s.data.push_back(v);
    s.data.push_back(v);
  }
  return s;
}
