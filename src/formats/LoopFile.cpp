#include "formats/LoopFile.h"

#include "base/TextUtils.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr size_t kInitialImageSize = 64 * 1024;
constexpr size_t kChunkHeaderSize = 8;
constexpr size_t kStreamStart = 22;  // in files this program writes
constexpr int kMaxVarLengthBytes = 5;

// Lane records in the order the writer emits them, with the lane each one carries.
struct TLaneRecord {
  TLoopRecord id;
  TLane lane;
};
constexpr TLaneRecord kLaneRecords[] = {
    {RecLaneVolume, LaneVolume},       {RecLanePan, LanePan},       {RecLanePitch, LanePitch},
    {RecLaneMix, LaneMix},             {RecLaneResonance, LaneResonance}, {RecLaneCutoff, LaneCutoff},
    {RecLaneNote, LaneNote}};

// Which lane a record id carries, -1 for none.
constexpr std::array<int8_t, 256> LaneOfRecordTable() {
  std::array<int8_t, 256> table{};
  for (auto& entry : table) entry = -1;
  for (const auto& lane : kLaneRecords) table[lane.id] = static_cast<int8_t>(lane.lane);
  return table;
}
constexpr std::array<int8_t, 256> kLaneOfRecord = LaneOfRecordTable();

// ---------------------------------------------------------------- writing

// Appends records to a buffer that grows as needed; callers that write many small records
// make room once and then put bytes without further checks.
class TImageWriter {
 public:
  TImageWriter() : bytes_(kInitialImageSize) {}

  void Room(size_t n) {
    if (used_ + n > bytes_.size()) bytes_.resize(std::max(bytes_.size() * 2, used_ + n));
  }
  void Put(uint8_t b) { bytes_[used_++] = b; }
  void PutU16(uint16_t v) {
    Put(static_cast<uint8_t>(v));
    Put(static_cast<uint8_t>(v >> 8));
  }
  void PutU32(uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) Put(static_cast<uint8_t>(v >> shift));
  }

  void Raw(const void* data, size_t size) {
    Room(size);
    std::memcpy(bytes_.data() + used_, data, size);
    used_ += size;
  }
  void U16(uint16_t v) {
    Room(2);
    PutU16(v);
  }
  void U32(uint32_t v) {
    Room(4);
    PutU32(v);
  }
  void Byte(TLoopRecord id, int value) {
    Room(2);
    Put(id);
    Put(static_cast<uint8_t>(value));
  }
  void Word(TLoopRecord id, int value) {
    Room(3);
    PutWord(id, value);
  }
  void PutWord(TLoopRecord id, int value) {  // after Room
    Put(id);
    PutU16(static_cast<uint16_t>(value));
  }
  void Dword(TLoopRecord id, uint32_t value) {
    Room(5);
    Put(id);
    PutU32(value);
  }
  void Data(TLoopRecord id, const void* data, size_t size) {
    std::vector<uint8_t> length;
    AppendVarLength(length, static_cast<uint32_t>(size));
    Room(1 + length.size() + size);
    Put(id);
    for (uint8_t b : length) Put(b);
    std::memcpy(bytes_.data() + used_, data, size);
    used_ += size;
  }
  void Text(TLoopRecord id, const std::string& text) { Data(id, text.c_str(), text.size() + 1); }

  // Direct access for the step data; a local pointer keeps the compiler from reloading the
  // buffer's address after every byte.
  uint8_t* Cursor() { return bytes_.data() + used_; }
  void Advance(const uint8_t* end) { used_ = static_cast<size_t>(end - bytes_.data()); }

  std::vector<uint8_t> Finish() {
    bytes_.resize(used_);
    return std::move(bytes_);
  }

 private:
  std::vector<uint8_t> bytes_;
  size_t used_ = 0;
};

// A lane byte as the step editors leave it; inline, because the writer reads millions.
uint8_t LaneByte(const TPatternRecord& record, TLane lane, int step) {
  auto& byte = const_cast<uint8_t&>(record.lanes[lane][step]);
  return std::atomic_ref<uint8_t>(byte).load(std::memory_order_relaxed);
}

uint32_t Pack(int low, int high) {
  return (static_cast<uint32_t>(low) & 0xFFFF) | ((static_cast<uint32_t>(high) & 0xFFFF) << 16);
}

void WriteChannel(TImageWriter& w, const TChannel& ch, int index) {
  w.Word(RecChannel, index);
  w.Byte(RecVolume, ch.volume);
  w.Byte(RecPan, ch.pan);
  w.Byte(RecDrumNote, ch.drumNote);
  w.Byte(RecProgram, ch.midiProgram);
  w.Byte(RecBank, ch.midiBank);
  w.Byte(RecMidiChannel, ch.midiChannel);
  if (std::any_of(ch.controllers.begin(), ch.controllers.end(), [](int8_t v) { return v >= 0; }))
    w.Data(RecControllers, ch.controllers.data(), ch.controllers.size());
  w.Text(RecName, ch.name);
  w.Dword(RecColour, ch.colour);
  w.Byte(RecOn, ch.on ? 1 : 0);
  if (ch.zipped) w.Byte(RecZipped, 1);
  uint8_t delay[20];
  const int32_t delayValues[5] = {ch.delayFeedback, ch.delayPan - 64, ch.delayPitch, ch.echoes, ch.delayTime};
  for (int i = 0; i < 5; ++i)
    for (int b = 0; b < 4; ++b) delay[i * 4 + b] = static_cast<uint8_t>(static_cast<uint32_t>(delayValues[i]) >> (8 * b));
  w.Data(RecDelay, delay, sizeof delay);
  w.Dword(RecDelayFilter, Pack(ch.delayResonance, ch.delayCutoff));
  w.Byte(RecDelayShuffled, ch.delayFollowsShuffle ? 1 : 0);
  w.Word(RecFirstEffect, ch.feedback);
  w.Word(RecPhaser, ch.timeWarp);
  w.Word(RecCutoff, ch.cutoff);
  w.Word(RecResonance, ch.resonance);
  w.Word(RecPreamp, ch.preamp);
  w.Word(RecDecay, ch.decay);
  w.Word(RecAttack, ch.attack);
  w.Word(RecStereoDelay, ch.stereoDelay);
  w.Dword(RecSecondEffect, Pack(ch.tremoloDepth, ch.tremoloRate));
  w.Dword(RecMiddleNote, static_cast<uint32_t>(ch.middleNote));
  w.Dword(RecCutGroups, Pack(ch.sample.cutGroup, ch.sample.cutByGroup));
  w.Word(RecFlags, (ch.fadeLeftToRight ? kFlagFadeLeftToRight : 0) | (ch.reverseSample ? kFlagReverse : 0) |
                       (ch.reverseStereo ? kFlagReverseStereo : 0));
  w.Byte(RecStretch, ch.stretch);
  w.Byte(RecPitchable, ch.pitchable ? 1 : 0);
  w.Word(RecMixTarget, ch.mixTarget);
  for (size_t i = 1; i < ch.randomGroup.size(); ++i) w.Word(RecRandomMember, ch.randomGroup[i]);
  // A sample that was not found keeps its name, so saving never drops the reference.
  if (!ch.sampleFileName.empty()) w.Text(RecSample, ch.sampleFileName);

  for (int p = kFirstPattern; p <= kLastPattern; ++p) {
    const uint16_t mask = ch.StepMask(p);
    if (mask == 0) continue;
    w.Room(6 + kStepsPerPattern * kLaneCount * 3);  // the most one pattern can take
    uint8_t* out = w.Cursor();
    const auto put = [&out](uint8_t id, int low, int high) {
      out[0] = id;
      out[1] = static_cast<uint8_t>(low);
      out[2] = static_cast<uint8_t>(high);
      out += 3;
    };
    put(RecPattern, p & 0xFF, p >> 8);
    put(RecSteps, mask & 0xFF, mask >> 8);
    const TPatternRecord& record = ch.Record(p);
    for (int s = 0; s < kStepsPerPattern; ++s)
      for (const auto& lane : kLaneRecords) {
        const uint8_t value = LaneByte(record, lane.lane, s);
        if (value != kLaneTable[lane.lane].defaultValue) put(lane.id, s, value);
      }
    w.Advance(out);
  }
}

// ---------------------------------------------------------------- reading

struct TRecordView {
  uint8_t id = 0;
  uint32_t value = 0;               // fixed-size records
  const uint8_t* data = nullptr;    // variable records
  size_t length = 0;

  std::string Text() const {
    const auto* end = static_cast<const uint8_t*>(std::memchr(data, 0, length));
    return std::string(reinterpret_cast<const char*>(data), end ? static_cast<size_t>(end - data) : length);
  }
};

// Walks a record stream; stops at its end or at the first record that does not fit in it.
class TRecordStream {
 public:
  TRecordStream(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}

  bool Next(TRecordView& r) {
    if (p_ >= end_) return false;
    r.id = *p_++;
    const size_t left = static_cast<size_t>(end_ - p_);
    if (r.id < 64) {
      if (left < 1) return Stop();
      r.value = p_[0];
      p_ += 1;
    } else if (r.id < 128) {
      if (left < 2) return Stop();
      r.value = p_[0] | (uint32_t{p_[1]} << 8);
      p_ += 2;
    } else if (r.id < 192) {
      if (left < 4) return Stop();
      r.value = p_[0] | (uint32_t{p_[1]} << 8) | (uint32_t{p_[2]} << 16) | (uint32_t{p_[3]} << 24);
      p_ += 4;
    } else {
      uint64_t length = 0;
      for (int i = 0;; ++i) {
        if (i == kMaxVarLengthBytes || p_ >= end_) return Stop();
        const uint8_t b = *p_++;
        length |= uint64_t{b & 0x7Fu} << (7 * i);
        if ((b & 0x80) == 0) break;
      }
      if (length > static_cast<uint64_t>(end_ - p_)) return Stop();
      r.data = p_;
      r.length = static_cast<size_t>(length);
      p_ += r.length;
    }
    return true;
  }

 private:
  bool Stop() {
    p_ = end_;
    return false;
  }
  const uint8_t* p_;
  const uint8_t* end_;
};

int32_t ReadInt32(const uint8_t* p) {
  return static_cast<int32_t>(p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24));
}

int ClampValue(int64_t value, int low, int high) {
  return static_cast<int>(std::clamp<int64_t>(value, low, high));
}

// A byte with bit 7 set means "none".
int8_t NoneOrValue(uint32_t byte) { return byte >= 128 ? kNone : static_cast<int8_t>(byte); }

class TLoopApplier {
 public:
  TLoopApplier(TSong& song, TPlaylist& playlist, TLoopExtras& extras,
               const std::function<void(int, const std::string&)>& loadSample)
      : song_(song), playlist_(playlist), extras_(extras), loadSample_(loadSample) {}

  void Apply(const TRecordView& r) {
    const uint32_t v = r.value;
    if (const int lane = kLaneOfRecord[r.id]; lane >= 0) {  // by far the most common records
      const int step = static_cast<int>(v & 0xFF);
      if (step < kStepsPerPattern && pattern_ >= kFirstPattern)
        Ch().SetLane(pattern_, static_cast<TLane>(lane), step, static_cast<int>(v >> 8));
      return;
    }
    switch (r.id) {
      case RecVersion: extras_.fileVersion = VersionNumber(r.Text()); return;
      case RecTempo: song_.StoreTempo(ClampValue(v, kMinTempo, kMaxTempo)); return;
      case RecEditedPattern: song_.StoreEditedPattern(ClampValue(v, kFirstPattern, kLastPattern)); return;
      case RecLoopPatterns: extras_.loopPatterns = v == 1; return;
      case RecShowInfo: extras_.info.showOnOpen = v == 1; return;
      case RecTitle: extras_.info.title = r.Text(); return;
      case RecLink: extras_.info.link = r.Text(); return;
      case RecPlainInfo: extras_.info.text = TRichText::FromPlainText(r.Text()); return;
      case RecRichInfo: {
        const std::string_view data(reinterpret_cast<const char*>(r.data), r.length);
        extras_.info.text = LooksLikeRtf(data) ? ReadRtf(data) : TRichText::FromPlainText(r.Text());
        return;
      }
      case RecShuffle: song_.SetShuffle(ClampValue(v, 0, kMaxShuffle)); return;
      case RecMainVolume: song_.SetMainVolume(ClampValue(v, 0, kMaxMainVolume)); return;
      case RecMainPitch: song_.SetMainPitch(static_cast<int16_t>(v)); return;  // signed on disk
      case RecMainFilter:
        song_.SetMainResonancePosition(ClampValue(v & 0xFFFF, 0, kMainResonanceMax));
        song_.SetMainCutoffPosition(ClampValue(v >> 16, 0, kMainCutoffMax));
        return;
      case RecChannel:
        // Indices above the limit were refused before anything was applied.
        while (static_cast<int>(v) >= song_.ChannelCount()) song_.AddChannel();
        channel_ = static_cast<int>(v);
        current_ = &song_.Channel(channel_);
        return;
      case RecPattern:
        // Pattern 0 is the silent pattern and never holds steps: its data is dropped.
        pattern_ = std::min<int>(static_cast<int>(v), kLastPattern);
        return;
      case RecSteps:
        if (pattern_ >= kFirstPattern) Ch().SetStepMask(pattern_, static_cast<uint16_t>(v));
        return;
      case RecPlaylistEntry: {
        const int row = std::min<int>(static_cast<int>(v & 0xFFFF), kPlaylistBars - 1);
        const int pattern = static_cast<int>(v >> 16);
        if (pattern >= kFirstPattern && pattern <= kLastPattern) playlist_.SetPlaylistCell(pattern, row + 1, true);
        return;
      }
      case RecLoopBackRow: playlist_.SetLoopBackRow(std::min<int>(static_cast<int>(v), kPlaylistBars - 1)); return;
      case RecWindowHeight: extras_.windowHeight = v; return;
      default: break;
    }
    ApplyChannelRecord(r);
  }

  // References that name no channel are mended once every channel exists.
  void Finish() {
    const int count = song_.ChannelCount();
    for (int c = 0; c < count; ++c) {
      TChannel& ch = song_.Channel(c);
      if (ch.mixTarget < 0 || ch.mixTarget >= count) ch.mixTarget = c;
      auto& group = ch.randomGroup;
      group.erase(std::remove_if(group.begin() + 1, group.end(), [count](int32_t e) { return e < 0 || e >= count; }),
                  group.end());
    }
  }

 private:
  TChannel& Ch() {
    if (!current_) {
      while (channel_ >= song_.ChannelCount()) song_.AddChannel();  // a song is never without channel 0
      current_ = &song_.Channel(channel_);
    }
    return *current_;
  }

  int Filter(uint32_t v, bool cutoff) const {
    int value = static_cast<int>(v);
    if (extras_.fileVersion < kFilterScaleVersion)
      value = cutoff ? ConvertOldCutoff(value) : ConvertOldResonance(value);
    return ClampValue(value, 0, 1020);
  }

  void ApplyChannelRecord(const TRecordView& r) {
    TChannel& ch = Ch();
    const uint32_t v = r.value;
    switch (r.id) {
      case RecVolume: ch.volume = ClampValue(v, 0, 127); break;
      case RecPan: ch.pan = ClampValue(v, 0, 127); break;
      case RecDrumNote: ch.drumNote = NoneOrValue(v); break;
      case RecProgram: ch.midiProgram = NoneOrValue(v); break;
      case RecBank: ch.midiBank = NoneOrValue(v); break;
      case RecMidiChannel: ch.midiChannel = static_cast<int>(v & 15); break;
      case RecControllers:
        for (size_t i = 0; i < std::min<size_t>(r.length, ch.controllers.size()); ++i)
          ch.controllers[i] = NoneOrValue(r.data[i]);
        break;
      case RecName: song_.SetChannelName(channel_, r.Text()); break;
      case RecColour: ch.colour = v; break;
      case RecOn: ch.on = v == 1; break;
      case RecZipped: song_.SetZipped(channel_, true); break;
      case RecDelay: {
        int64_t values[5] = {ch.delayFeedback, ch.delayPan - 64, ch.delayPitch, ch.echoes, ch.delayTime};
        for (size_t i = 0; i < 5 && (i + 1) * 4 <= r.length; ++i) values[i] = ReadInt32(r.data + i * 4);
        ch.delayFeedback = ClampValue(values[0], 0, 256);
        ch.delayPan = ClampValue(values[1] + 64, 0, 256);
        ch.delayPitch = ClampValue(values[2], 0, 240);
        ch.echoes = ClampValue(values[3], 1, 9);
        ch.delayTime = ClampValue(values[4], 0, 256);
        break;
      }
      case RecOldDelay: {
        const int64_t d = v & 0xFFFF;
        if (d == 0) break;
        ch.delayFeedback = ClampValue((128 / (d + 1)) * d, 0, 256);
        ch.echoes = ClampValue(d, 1, 9);
        ch.delayTime = ClampValue((v >> 16) / 8, 0, 256);
        break;
      }
      case RecDelayFilter:
        ch.delayResonance = ClampValue(v & 0xFFFF, 0, 256);
        ch.delayCutoff = ClampValue(v >> 16, 0, 256);
        break;
      case RecDelayShuffled: ch.delayFollowsShuffle = v == 1; break;
      case RecFirstEffect: ch.feedback = ClampValue(v, 0, 256); break;
      case RecPhaser: ch.timeWarp = ClampValue(v, 0, 512); break;
      case RecCutoff: ch.cutoff = Filter(v, true); break;
      case RecResonance: ch.resonance = Filter(v, false); break;
      case RecPreamp: ch.preamp = ClampValue(v, 0, 256); break;
      case RecDecay: ch.decay = ClampValue(v, 0, 1024); break;
      case RecAttack: ch.attack = ClampValue(v, 0, 1024); break;
      case RecStereoDelay: ch.stereoDelay = ClampValue(v, 0, 4096); break;
      case RecSecondEffect:
        ch.tremoloDepth = ClampValue(v & 0xFFFF, 0, 256);
        ch.tremoloRate = ClampValue(v >> 16, 0, 256);
        break;
      case RecMiddleNote: ch.middleNote = ClampValue(static_cast<int32_t>(v), 0, 127); break;
      case RecCutGroups:
        ch.sample.cutGroup = ClampValue(v & 0xFFFF, 0, 99);
        ch.sample.cutByGroup = ClampValue(v >> 16, 0, 99);
        break;
      case RecFlags:
        ch.fadeLeftToRight = (v & kFlagFadeLeftToRight) != 0;
        ch.reverseSample = (v & kFlagReverse) != 0;
        ch.reverseStereo = (v & kFlagReverseStereo) != 0;
        break;
      case RecStretch: ch.stretch = ClampValue(v, 0, 128); break;
      case RecPitchable: ch.pitchable = v == 1; break;
      case RecMixTarget: ch.mixTarget = static_cast<int32_t>(v); break;
      case RecRandomMember: ch.randomGroup.push_back(static_cast<int32_t>(v)); break;
      case RecSample: {
        const std::string name = r.Text();
        if (loadSample_) loadSample_(channel_, name);
        if (ch.sampleFileName.empty() || !loadSample_) ch.sampleFileName = name;
        break;
      }
      default: break;  // unknown records are passed over
    }
  }

  TSong& song_;
  TPlaylist& playlist_;
  TLoopExtras& extras_;
  const std::function<void(int, const std::string&)>& loadSample_;
  int channel_ = 0;
  TChannel* current_ = nullptr;  // channels live on the heap and never move while reading
  int pattern_ = kFirstPattern;
};

}  // namespace

void AppendVarLength(std::vector<uint8_t>& out, uint32_t length) {
  while (length >= 0x80) {
    out.push_back(static_cast<uint8_t>(0x80 | (length & 0x7F)));
    length >>= 7;
  }
  out.push_back(static_cast<uint8_t>(length));
}

int ConvertOldCutoff(int value) {
  const double e = std::cos((256 - value) * std::numbers::pi / 512);
  const double f = std::min(2 * (1 - e), 1.0);
  return static_cast<int>(std::lround(std::acos(f - 1) * 2048 / std::numbers::pi)) - 1024;
}

int ConvertOldResonance(int value) {
  // Outside the old scale the arc cosine has no value.
  value = std::clamp(value, 0, 256);
  return static_cast<int>(std::lround(std::acos(-value / 256.0) * 2048 / std::numbers::pi)) - 1024;
}

std::vector<uint8_t> BuildLoopImage(const TSong& song, const TPlaylist& playlist, const TLoopExtras& extras) {
  TImageWriter w;
  w.Raw("TXhd", 4);
  w.U32(6);
  w.U16(0);
  w.U16(static_cast<uint16_t>(song.ChannelCount()));
  w.U16(kStepsPerPattern);
  w.Raw("TXdt", 4);
  w.U32(0);  // the stream length, filled in at the end

  w.Text(RecVersion, kLoopVersionText);
  w.Word(RecTempo, song.Tempo());
  w.Word(RecEditedPattern, song.EditedPattern());
  w.Byte(RecLoopPatterns, extras.loopPatterns ? 1 : 0);
  w.Byte(RecShowInfo, extras.info.showOnOpen ? 1 : 0);
  w.Text(RecTitle, extras.info.title);
  const std::string rtf = WriteRtf(extras.info.text);
  w.Data(RecRichInfo, rtf.data(), rtf.size());
  if (!extras.info.link.empty()) w.Text(RecLink, extras.info.link);
  w.Byte(RecShuffle, song.Shuffle());
  w.Byte(RecMainVolume, song.MainVolume());
  w.Word(RecMainPitch, song.MainPitch());
  w.Dword(RecMainFilter, Pack(song.MainResonancePosition(), song.MainCutoffPosition()));

  for (int c = 0; c < song.ChannelCount(); ++c) WriteChannel(w, song.Channel(c), c);

  for (int bar = 0; bar < kPlaylistBars; ++bar)
    for (int pattern : playlist.Bar(bar)) w.Dword(RecPlaylistEntry, Pack(bar, pattern));
  w.Word(RecLoopBackRow, playlist.LoopBackRow());
  w.Dword(RecWindowHeight, extras.windowHeight);

  std::vector<uint8_t> bytes = w.Finish();
  const uint32_t streamLength = static_cast<uint32_t>(bytes.size() - kStreamStart);
  for (int b = 0; b < 4; ++b) bytes[18 + static_cast<size_t>(b)] = static_cast<uint8_t>(streamLength >> (8 * b));
  return bytes;
}

int ReadLoopImage(const uint8_t* data, size_t size, TSong& song, TPlaylist& playlist, TLoopExtras& extras,
                  const std::function<void(int, const std::string&)>& loadSample) {
  if (size < kChunkHeaderSize || std::memcmp(data, "TXhd", 4) != 0) return LoopNotALoop;
  const int64_t headerLength = ReadInt32(data + 4);
  const int64_t dataChunk = static_cast<int64_t>(kChunkHeaderSize) + headerLength;
  if (dataChunk < 0 || dataChunk + static_cast<int64_t>(kChunkHeaderSize) > static_cast<int64_t>(size) ||
      std::memcmp(data + dataChunk, "TXdt", 4) != 0)
    return LoopNotALoop;
  const size_t streamStart = static_cast<size_t>(dataChunk) + kChunkHeaderSize;
  const uint32_t declared = static_cast<uint32_t>(ReadInt32(data + dataChunk + 4));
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
