#pragma once
// Reading WAV files as samples: the RIFF chunk walk, and the conversion of one data chunk
// to the mixer's format (44100 Hz, 16-bit stereo). Every byte of the file is treated as
// hostile: sizes are checked against the file's real size before anything is read.

#include <cstdint>
#include <string>

#include "formats/SampleDecoder.h"
#include "model/SampleData.h"

// Results of ReadWaveFile and ReadWaveImage. Callers mostly test for WaveOk only.
enum TWaveReadResult : int32_t {
  WaveOk = 0,            // a data chunk following a fmt chunk was converted
  WaveCannotOpen = 1,    // the file cannot be opened (or is not a regular file)
  WaveNotWave = 2,       // not RIFF WAVE, or no complete data chunk after a complete fmt chunk
  WaveCannotConvert = 3, // the data chunk was found but could not be decoded
  WaveCannotRead = 4,    // the file is empty
  WaveTooLong = 5,       // longer than the longest sample we accept
};

// Results of ConvertToOutputFormat: 0, or the step that failed.
enum TConvertResult : int32_t {
  ConvertOk = 0,
  ConvertBadFormat = 1,  // the fmt chunk is incomplete, absurd or of an unknown kind
  ConvertBadSize = 2,    // the result would be longer than any sample we accept
  ConvertNoMemory = 3,   // the destination buffer could not be allocated
  ConvertFailed = 4,     // decoding or rate conversion failed, or nothing could be decoded
};

// Reads a WAV file into target. The target's data is replaced only when a data chunk is
// converted; after a failure of the conversion the target has no data.
int32_t ReadWaveFile(const std::string& fileName, TSampleData& target);

// The same on a file image in memory (a fuzzer's input), or on any byte source.
int32_t ReadWaveImage(const uint8_t* bytes, uint64_t size, TSampleData& target);
int32_t ReadWaveSource(const TByteSource& source, TSampleData& target);

// Converts one data chunk, described by the fmt chunk's bytes, into target (frames at
// 44100 Hz, 16-bit stereo; mono is copied to both sides, of more channels the first two
// are taken). factFrames >= 0 is the frame count of a fact chunk: block-coded formats
// decode whole blocks, and the last block's padding is cut off by it.
// On failure the target has no data.
int32_t ConvertToOutputFormat(const uint8_t* data, uint64_t byteCount, TSampleData& target,
                              const uint8_t* format, uint32_t formatBytes, int64_t factFrames = -1);
