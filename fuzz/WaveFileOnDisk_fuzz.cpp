// WAV files on disk: the open, the size check and the read in front of the chunk walk.
// Whatever the bytes, the file gives exactly what the same bytes give in memory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "formats/WaveFile.h"
#include "FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFuzzFile file(".wav");
  TSampleData fromFile, fromMemory;
  const int32_t result = ReadWaveFile(file.Write(data, size), fromFile);
  if (size == 0) {
    if (result != WaveCannotRead || !fromFile.Empty()) std::abort();  // an empty file has nothing to read
    return 0;
  }
  if (result != ReadWaveImage(data, size, fromMemory)) std::abort();
  if (fromFile.frames != fromMemory.frames || fromFile.playLength != fromMemory.playLength ||
      fromFile.data != fromMemory.data)
    std::abort();
  if (fromFile.data.size() != static_cast<size_t>(fromFile.frames) * 2) std::abort();
  return 0;
}
