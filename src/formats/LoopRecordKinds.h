#pragma once
// The kinds of loop-file record the table in LoopRecordTable.h is made of: where the
// writer reads a value and the reader puts it back (TLoopSource, TLoopTarget), and the
// common payloads (a number in a range, a switch, two halves of a dword, bits, a list
// of int32, text). Each kind checks in its constexpr constructor that its id can carry
// it, so a wrong table row does not compile.
#include <array>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "formats/LoopRecords.h"

namespace loopfile {

// What the writer reads.
struct TLoopSource {
  const TSong& song;
  const TPlaylist& playlist;
  const TLoopExtras& extras;
  const TChannel* channel = nullptr;  // of the block being written
  int channelIndex = 0;
};

// What the reader writes to; the current channel and pattern follow records 64 and 65.
class TLoopTarget {
 public:
  TLoopTarget(TSong& song_, TPlaylist& playlist_, TLoopExtras& extras_,
              const std::function<void(int, const std::string&)>& loadSample_)
      : song(song_), playlist(playlist_), extras(extras_), loadSample(loadSample_) {}

  TChannel& Channel() {
    if (!current_) SelectChannel(channelIndex);  // a song is never without channel 0
    return *current_;
  }
  void SelectChannel(int index) {
    while (index >= song.ChannelCount()) song.AddChannel();
    channelIndex = index;
    current_ = &song.Channel(index);
  }

  TSong& song;
  TPlaylist& playlist;
  TLoopExtras& extras;
  const std::function<void(int, const std::string&)>& loadSample;
  int channelIndex = 0;
  int pattern = kFirstPattern;

 private:
  TChannel* current_ = nullptr;  // channels live on the heap and never move while reading
};

// ---------------------------------------------------------------- where values live

// A member of the channel, of the loop extras or of the loop info.
template <class T> const T& FieldOf(const TLoopSource& p, T TChannel::*m) { return p.channel->*m; }
template <class T> T& FieldOf(TLoopTarget& p, T TChannel::*m) { return p.Channel().*m; }
template <class T> const T& FieldOf(const TLoopSource& p, T TLoopExtras::*m) { return p.extras.*m; }
template <class T> T& FieldOf(TLoopTarget& p, T TLoopExtras::*m) { return p.extras.*m; }
template <class T> const T& FieldOf(const TLoopSource& p, T TLoopInfo::*m) { return p.extras.info.*m; }
template <class T> T& FieldOf(TLoopTarget& p, T TLoopInfo::*m) { return p.extras.info.*m; }

// A song-wide value behind its getter and setter.
struct TSongValue {
  int (TSong::*get)() const;
  void (TSong::*set)(int);
  int Get(const TLoopSource& p) const { return (p.song.*get)(); }
  void Set(TLoopTarget& p, int64_t v) const { (p.song.*set)(static_cast<int>(v)); }
};

struct TLoopBackRow {
  int Get(const TLoopSource& p) const { return p.playlist.LoopBackRow(); }
  void Set(TLoopTarget& p, int64_t v) const { p.playlist.SetLoopBackRow(static_cast<int>(v)); }
};

// A value of the channel's sample slot (its cut groups).
struct TSampleValue {
  int32_t TSampleData::*member;
  int32_t Get(const TLoopSource& p) const { return p.channel->sample.*member; }
  void Set(TLoopTarget& p, int64_t v) const { p.Channel().sample.*member = static_cast<int32_t>(v); }
};

// The channel name goes through the song, which tells the windows.
struct TChannelName {
  const std::string& Get(const TLoopSource& p) const { return p.channel->name; }
  void Set(TLoopTarget& p, const std::string& v) const {
    p.Channel();
    p.song.SetChannelName(p.channelIndex, v);
  }
};

template <class Field> decltype(auto) Get(const TLoopSource& p, const Field& field) {
  if constexpr (std::is_member_object_pointer_v<Field>)
    return FieldOf(p, field);
  else
    return field.Get(p);
}

template <class Field, class Value> void Set(TLoopTarget& p, const Field& field, const Value& value) {
  if constexpr (std::is_member_object_pointer_v<Field>) {
    auto& target = FieldOf(p, field);
    target = static_cast<std::remove_reference_t<decltype(target)>>(value);
  } else {
    field.Set(p, value);
  }
}

// ---------------------------------------------------------------- ranges

struct TRange {
  int64_t low = 0, high = 0;
  bool isSigned = false;               // the payload is a two's complement number of its width
  uint32_t mask = 0xFFFFFFFF;          // only these bits of the payload count
  int64_t offset = 0;                  // stored value = value + offset
  int (*fromOldScale)(int) = nullptr;  // for files older than kFilterScaleVersion
};

// Whether every value of the range, as stored, fits in a payload of that many bytes.
constexpr bool Holds(const TRange& r, int bytes) {
  if (bytes <= 0 || r.low > r.high) return false;
  const int64_t span = int64_t{1} << (8 * bytes);
  const int64_t low = r.isSigned ? -span / 2 : 0, high = r.isSigned ? span / 2 - 1 : span - 1;
  return r.low + r.offset >= low && r.high + r.offset <= high;
}

constexpr void Require(bool ok, const char* what) {
  if (!ok) throw std::logic_error(what);  // in a constant expression: a compile error
}

// A stored payload back to a value in range.
inline int64_t ValueOf(const TLoopTarget& p, uint32_t payload, int bytes, const TRange& r) {
  payload &= r.mask;
  int64_t value = payload;
  if (r.isSigned && bytes < 4) {
    const uint32_t sign = 1u << (8 * bytes - 1);
    value = static_cast<int64_t>(payload ^ sign) - sign;
  } else if (r.isSigned) {
    value = static_cast<int32_t>(payload);
  }
  if (r.fromOldScale && p.extras.fileVersion < kFilterScaleVersion) value = r.fromOldScale(static_cast<int>(value));
  return std::clamp(value - r.offset, r.low, r.high);
}

inline uint32_t Pack(int64_t low, int64_t high) {
  return (static_cast<uint32_t>(low) & 0xFFFF) | ((static_cast<uint32_t>(high) & 0xFFFF) << 16);
}

// ---------------------------------------------------------------- kinds of record

struct TRecordKind {
  TLoopRecord id;
  constexpr bool Reads(uint8_t record) const { return record == id; }
};

// A number in the id's width.
template <class Field>
struct TNumber : TRecordKind {
  Field field;
  TRange range;
  constexpr TNumber(TLoopRecord id_, Field field_, TRange range_) : TRecordKind{id_}, field(field_), range(range_) {
    Require(Holds(range, FixedPayloadBytes(id)), "a number record whose range its payload cannot hold");
  }
  void Write(TImageWriter& w, const TLoopSource& p) const {
    w.Fixed(id, static_cast<uint32_t>(static_cast<int64_t>(Get(p, field)) + range.offset));
  }
  void Read(TLoopTarget& p, const TRecordView& r) const { Set(p, field, ValueOf(p, r.value, FixedPayloadBytes(id), range)); }
};

// Yes or no: only the value 1 is yes.
template <class Field>
struct TSwitch : TRecordKind {
  Field field;
  constexpr TSwitch(TLoopRecord id_, Field field_) : TRecordKind{id_}, field(field_) {
    Require(FixedPayloadBytes(id) == 1, "a switch is a byte record");
  }
  void Write(TImageWriter& w, const TLoopSource& p) const { w.Fixed(id, Get(p, field) ? 1 : 0); }
  void Read(TLoopTarget& p, const TRecordView& r) const { Set(p, field, r.value == 1); }
};

// A byte whose values with bit 7 set mean "none" (-1 in memory).
template <class Field>
struct TOptionalByte : TRecordKind {
  Field field;
  constexpr TOptionalByte(TLoopRecord id_, Field field_) : TRecordKind{id_}, field(field_) {
    Require(FixedPayloadBytes(id) == 1, "an optional byte is a byte record");
  }
  void Write(TImageWriter& w, const TLoopSource& p) const { w.Fixed(id, static_cast<uint8_t>(Get(p, field))); }
  void Read(TLoopTarget& p, const TRecordView& r) const { Set(p, field, r.value >= 128 ? kNone : static_cast<int8_t>(r.value)); }
};

// Two numbers in the low and the high 16 bits of a dword.
template <class Low, class High>
struct TPair : TRecordKind {
  Low low;
  TRange lowRange;
  High high;
  TRange highRange;
  constexpr TPair(TLoopRecord id_, Low low_, TRange lowRange_, High high_, TRange highRange_)
      : TRecordKind{id_}, low(low_), lowRange(lowRange_), high(high_), highRange(highRange_) {
    Require(FixedPayloadBytes(id) == 4 && Holds(lowRange, 2) && Holds(highRange, 2),
            "a pair is a dword record of two 16-bit halves");
  }
  void Write(TImageWriter& w, const TLoopSource& p) const {
    w.Fixed(id, Pack(Get(p, low) + lowRange.offset, Get(p, high) + highRange.offset));
  }
  void Read(TLoopTarget& p, const TRecordView& r) const {
    Set(p, low, ValueOf(p, r.value & 0xFFFF, 2, lowRange));
    Set(p, high, ValueOf(p, r.value >> 16, 2, highRange));
  }
};

// Bits of a word, each a yes/no of the channel.
struct TBit {
  uint16_t mask;
  bool TChannel::*field;
};
template <size_t N>
struct TBits : TRecordKind {
  std::array<TBit, N> bits;
  constexpr TBits(TLoopRecord id_, std::array<TBit, N> bits_) : TRecordKind{id_}, bits(bits_) {
    Require(FixedPayloadBytes(id) == 2, "bits are a word record");
  }
  void Write(TImageWriter& w, const TLoopSource& p) const {
    uint32_t word = 0;
    for (const TBit& bit : bits) word |= Get(p, bit.field) ? bit.mask : 0u;
    w.Fixed(id, word);
  }
  void Read(TLoopTarget& p, const TRecordView& r) const {
    for (const TBit& bit : bits) Set(p, bit.field, (r.value & bit.mask) != 0);
  }
};

// Channel numbers as int32 one after another in a data record; a short record changes only
// the values it holds.
struct TInt32Item {
  int32_t TChannel::*field;
  TRange range;
};
template <size_t N>
struct TInt32List : TRecordKind {
  std::array<TInt32Item, N> items;
  constexpr TInt32List(TLoopRecord id_, std::array<TInt32Item, N> items_) : TRecordKind{id_}, items(items_) {
    Require(FixedPayloadBytes(id) == 0, "a list is a variable record");
    for (TInt32Item& item : items) {
      item.range.isSigned = true;
      Require(Holds(item.range, 4), "a list item whose range an int32 cannot hold");
    }
  }
  void Write(TImageWriter& w, const TLoopSource& p) const {
    uint8_t bytes[4 * N];
    for (size_t i = 0; i < N; ++i) {
      const auto v = static_cast<uint32_t>(Get(p, items[i].field) + items[i].range.offset);
      for (size_t b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<uint8_t>(v >> (8 * b));
    }
    w.Data(id, bytes, sizeof bytes);
  }
  void Read(TLoopTarget& p, const TRecordView& r) const {
    for (size_t i = 0; i < N && (i + 1) * 4 <= r.length; ++i)
      Set(p, items[i].field, ValueOf(p, static_cast<uint32_t>(ReadInt32(r.data + i * 4)), 4, items[i].range));
  }
};

// Text, written with its NUL.
enum class TWritten { Always, WhenNotEmpty };
template <class Field>
struct TText : TRecordKind {
  Field field;
  TWritten written;
  constexpr TText(TLoopRecord id_, Field field_, TWritten written_) : TRecordKind{id_}, field(field_), written(written_) {
    Require(FixedPayloadBytes(id) == 0, "text is a variable record");
  }
  void Write(TImageWriter& w, const TLoopSource& p) const {
    const std::string& text = Get(p, field);
    if (written == TWritten::Always || !text.empty()) w.Text(id, text);
  }
  void Read(TLoopTarget& p, const TRecordView& r) const { Set(p, field, r.Text()); }
};

}  // namespace loopfile
