#pragma once
// Reading WAV files as samples: the RIFF chunk walk over a read-only mapping of the whole
// file, and the conversion of one data chunk to the mixer's format (44100 Hz, 16-bit
// stereo). Every byte of the file is treated as hostile.

#include <cstdint>
#include <string>

#include "model/SampleData.h"

// Results of ReadWaveFile and ReadWaveImage. Callers mostly test for WaveOk only.
enum TWaveReadResult : int32_t {
  WaveOk = 0,            // a data chunk following a fmt chunk was converted
  WaveCannotOpen = 1,    // the file cannot be opened (or is not a regular file)
  WaveNotWave = 2,       // not RIFF WAVE, or no complete data chunk after a complete fmt chunk
  WaveCannotConvert = 3, // the data chunk was found but could not be decoded
  WaveCannotMap = 4,     // the file cannot be mapped for reading (an empty file cannot)
};

// Results of ConvertToOutputFormat: 0, or the step that failed.
enum TConvertResult : int32_t {
  ConvertOk = 0,
  ConvertBadFormat = 1,  // the fmt chunk is incomplete, absurd or of an unknown kind
  ConvertBadSize = 2,    // the result would be larger than any sample we accept
  ConvertNoMemory = 3,   // the destination buffer could not be allocated
  ConvertFailed = 4,     // decoding or rate conversion failed, or nothing could be decoded
};

constexpr int32_t kOutputRate = 44100;
constexpr int32_t kMinSourceRate = 4000;
constexpr int32_t kMaxSourceRate = 192000;
// Thirty minutes at the output rate: far more than a drum sample needs, and a bound on
// what a hostile rate or compression ratio can make us allocate.
constexpr int64_t kMaxSampleFrames = int64_t{kOutputRate} * 60 * 30;

// Reads a WAV file into target. The target's data is replaced only when a data chunk is
// converted; after a failure of the conversion the target has no data.
int32_t ReadWaveFile(const std::string& fileName, TSampleData& target);

// The same on a file image in memory (the mapped file, or a fuzzer's input).
int32_t ReadWaveImage(const uint8_t* bytes, uint64_t size, TSampleData& target);

// Converts one data chunk, described by the fmt chunk's bytes, into target (frames at
// 44100 Hz, 16-bit stereo; mono is copied to both sides, of more channels the first two
// are taken). factFrames >= 0 is the frame count of a fact chunk: block-coded formats
// decode whole blocks, and the last block's padding is cut off by it.
// On failure the target has no data.
int32_t ConvertToOutputFormat(const uint8_t* data, uint64_t byteCount, TSampleData& target,
                              const uint8_t* format, uint32_t formatBytes, int64_t factFrames = -1);
