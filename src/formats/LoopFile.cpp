/*
 * Builds and reads the loop file's byte image. BuildLoopImage writes the two chunk headers, then
 * the song-wide records, then one block of records per channel and a closing group, and finally
 * patches the data chunk's length. ReadLoopImage checks both chunk headers, scans the whole stream
 * once to refuse oversized channel indices, then feeds every record to TLoopApplier and repairs
 * cross-channel references. Lane records are handled through a 256-entry table; every other id
 * goes to its entry in kRecordReaders.
 */
#include "formats/LoopFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

#include "formats/LoopRecordTable.h"

using namespace loopfile;

namespace {

constexpr size_t kChunkHeaderSize = 8;
constexpr size_t kStreamStart = 22;  // in files this program writes

// Which lane a record id carries, -1 for none.
constexpr std::array<int8_t, 256> LaneOfRecordTable() {
  std::array<int8_t, 256> table{};
  for (auto& entry : table) entry = -1;
  for (const auto& lane : kLaneRecords) table[lane.id] = static_cast<int8_t>(lane.lane);
  return table;
}
// Built at compile time, so Apply finds a record's lane with one index instead of a search.
constexpr std::array<int8_t, 256> kLaneOfRecord = LaneOfRecordTable();

class TLoopApplier : public TLoopTarget {
 public:
  using TLoopTarget::TLoopTarget;

  void Apply(const TRecordView& r) {
    if (const int lane = kLaneOfRecord[r.id]; lane >= 0) {  // by far the most common records
      // The low byte is the step and the remaining bits are the lane value; records for steps or
      // patterns out of range are dropped.
      const int step = static_cast<int>(r.value & 0xFF);
      if (step < kStepsPerPattern && pattern >= kFirstPattern)
        Channel().SetLane(pattern, static_cast<TLane>(lane), step, static_cast<int>(r.value >> 8));
      return;
    }
    if (const TRecordReader read = kRecordReaders[r.id]) read(*this, r);  // unknown records are passed over
  }

  // References that name no channel are mended once every channel exists.
  void Finish() {
    const int count = song.ChannelCount();
    for (int c = 0; c < count; ++c) {
      TChannel& ch = song.Channel(c);
      // A mix target naming no channel points back at the channel itself.
      if (ch.mixTarget < 0 || ch.mixTarget >= count) ch.mixTarget = c;
      auto& group = ch.randomGroup;
      // The first member of the random group is kept as it is; only later members naming no
      // channel are removed.
      group.erase(std::remove_if(group.begin() + 1, group.end(), [count](int32_t e) { return e < 0 || e >= count; }),
                  group.end());
    }
  }
};

}  // namespace

void AppendVarLength(std::vector<uint8_t>& out, uint32_t length) {
  // Seven bits per byte, lowest first, with bit 7 set on every byte but the last. For example, 300
  // gives 0xAC, 0x02.
  while (length >= 0x80) {
    out.push_back(static_cast<uint8_t>(0x80 | (length & 0x7F)));
    length >>= 7;
  }
  out.push_back(static_cast<uint8_t>(length));
}

int ConvertOldCutoff(int value) {
  // Maps the old 0..256 scale onto 0..1024: 0 gives cos(π/2) = 0, f = 1, acos(0) = π/2 and 0,
  // while 256 gives f = 0, acos(−1) = π and 1024.
  const double e = std::cos((256 - value) * std::numbers::pi / 512);
  const double f = std::min(2 * (1 - e), 1.0);
  return static_cast<int>(std::lround(std::acos(f - 1) * 2048 / std::numbers::pi)) - 1024;
}

int ConvertOldResonance(int value) {
  // Outside the old scale the arc cosine has no value.
  value = std::clamp(value, 0, 256);
  // 0 gives acos(0) = π/2 and 0; 256 gives acos(−1) = π and 1024.
  return static_cast<int>(std::lround(std::acos(-value / 256.0) * 2048 / std::numbers::pi)) - 1024;
}

std::vector<uint8_t> BuildLoopImage(const TSong& song, const TPlaylist& playlist, const TLoopExtras& extras) {
  TImageWriter w;
  w.Raw("TXhd", 4);
  // A 6-byte header body: a zero word, the channel count and the steps per pattern.
  w.U32(6);
  w.U16(0);
  w.U16(static_cast<uint16_t>(song.ChannelCount()));
  w.U16(kStepsPerPattern);
  w.Raw("TXdt", 4);
  w.U32(0);  // the stream length, filled in at the end

  TLoopSource source{song, playlist, extras};
  WriteRecords(w, source, kSongHead);
  for (int c = 0; c < song.ChannelCount(); ++c) {
    source.channel = &song.Channel(c);
    source.channelIndex = c;
    WriteRecords(w, source, kChannelBlock);
  }
  WriteRecords(w, source, kSongTail);

  std::vector<uint8_t> bytes = w.Finish();
  const uint32_t streamLength = static_cast<uint32_t>(bytes.size() - kStreamStart);
  // The length sits after "TXhd", its size, the 6-byte body and "TXdt": 4 + 4 + 6 + 4 = 18.
  for (int b = 0; b < 4; ++b) bytes[18 + static_cast<size_t>(b)] = static_cast<uint8_t>(streamLength >> (8 * b));
  return bytes;
}

int ReadLoopImage(const uint8_t* data, size_t size, TSong& song, TPlaylist& playlist, TLoopExtras& extras,
                  const std::function<void(int, const std::string&)>& loadSample) {
  if (size < kChunkHeaderSize || std::memcmp(data, "TXhd", 4) != 0) return LoopNotALoop;
  // The header's length is read from the file rather than assumed, so a longer header still finds
  // the data chunk.
  const int64_t headerLength = ReadInt32(data + 4);
  const int64_t dataChunk = static_cast<int64_t>(kChunkHeaderSize) + headerLength;
  if (dataChunk < 0 || dataChunk + static_cast<int64_t>(kChunkHeaderSize) > static_cast<int64_t>(size) ||
      std::memcmp(data + dataChunk, "TXdt", 4) != 0)
    return LoopNotALoop;
  const size_t streamStart = static_cast<size_t>(dataChunk) + kChunkHeaderSize;
  const uint32_t declared = static_cast<uint32_t>(ReadInt32(data + dataChunk + 4));
  // A declared length beyond the end of the data is cut to the bytes actually present.
  const size_t streamLength = std::min<size_t>(declared, size - streamStart);
  const uint8_t* stream = data + streamStart;

  // Refuse absurd channel indices before anything changes.
  TRecordView r;
  for (TRecordStream scan(stream, streamLength); scan.Next(r);)
    if (r.id == RecChannel && r.value > static_cast<uint32_t>(kMaxLoopChannelIndex)) return LoopNotALoop;

  TLoopApplier applier(song, playlist, extras, loadSample);
  for (TRecordStream records(stream, streamLength); records.Next(r);) applier.Apply(r);
  applier.Finish();
  return LoopRead;
}
