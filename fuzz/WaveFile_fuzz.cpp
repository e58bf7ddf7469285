// WAV file images, as hostile as they come, through the chunk walk and the conversion.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "formats/WaveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TSampleData sample;
  const int32_t result = ReadWaveImage(data, size, sample);
  // Whatever came in, what comes out is a consistent sample or none.
  if (sample.data.size() != static_cast<size_t>(sample.frames) * 2 || sample.frames > kMaxSampleFrames + 64) std::abort();
  if (result != WaveOk && result != WaveNotWave && result != WaveCannotConvert && result != WaveTooLong) std::abort();
  if (result != WaveOk && !sample.Empty()) std::abort();
  return 0;
}
