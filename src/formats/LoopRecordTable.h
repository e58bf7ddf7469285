#pragma once
// Every record of the loop file, listed once: its id, the kind of payload, the value it
// carries and the range a value read back is held to. The writer walks the tables in
// order; the reader looks each record up in them. A table that names an id twice, or a
// range that its record cannot hold, does not compile.
#include <array>
#include <atomic>
#include <string>
#include <tuple>
#include <utility>

#include "formats/LoopRecordKinds.h"
#include "formats/RichText.h"
#include "base/TextUtils.h"

namespace loopfile {

// ---------------------------------------------------------------- records of their own

struct TVersionRecord : TRecordKind {
  constexpr TVersionRecord() : TRecordKind{RecVersion} {}
  void Write(TImageWriter& w, const TLoopSource&) const { w.Text(id, kLoopVersionText); }
  void Read(TLoopTarget& p, const TRecordView& r) const { p.extras.fileVersion = VersionNumber(r.Text()); }
};

// The info text in the rich-text format; plain text is taken as it is.
struct TRichInfoRecord : TRecordKind {
  constexpr TRichInfoRecord() : TRecordKind{RecRichInfo} {}
  void Write(TImageWriter& w, const TLoopSource& p) const {
    const std::string rtf = WriteRtf(p.extras.info.text);
    w.Data(id, rtf.data(), rtf.size());
  }
  void Read(TLoopTarget& p, const TRecordView& r) const {
    const std::string_view data(reinterpret_cast<const char*>(r.data), r.length);
    p.extras.info.text = LooksLikeRtf(data) ? ReadRtf(data) : TRichText::FromPlainText(r.Text());
  }
};

// Opens a channel block; channels up to its index are created.
struct TChannelIndexRecord : TRecordKind {
  constexpr TChannelIndexRecord() : TRecordKind{RecChannel} {}
  void Write(TImageWriter& w, const TLoopSource& p) const { w.Fixed(id, static_cast<uint32_t>(p.channelIndex)); }
  // Indices above kMaxLoopChannelIndex were refused before anything was applied.
  void Read(TLoopTarget& p, const TRecordView& r) const { p.SelectChannel(static_cast<int>(r.value)); }
};

// One byte per MIDI controller, 255 = not set; written only when one is set.
struct TControllersRecord : TRecordKind {
  constexpr TControllersRecord() : TRecordKind{RecControllers} {}
  void Write(TImageWriter& w, const TLoopSource& p) const {
    const auto& controllers = p.channel->controllers;
    if (std::any_of(controllers.begin(), controllers.end(), [](int8_t v) { return v >= 0; }))
      w.Data(id, controllers.data(), controllers.size());
  }
  void Read(TLoopTarget& p, const TRecordView& r) const {
    auto& controllers = p.Channel().controllers;
    for (size_t i = 0; i < std::min<size_t>(r.length, controllers.size()); ++i)
      controllers[i] = r.data[i] >= 128 ? kNone : static_cast<int8_t>(r.data[i]);
  }
};

// Written only for a zipped channel; any value zips it.
struct TZippedRecord : TRecordKind {
  constexpr TZippedRecord() : TRecordKind{RecZipped} {}
  void Write(TImageWriter& w, const TLoopSource& p) const {
    if (p.channel->zipped) w.Fixed(id, 1);
  }
  void Read(TLoopTarget& p, const TRecordView&) const {
    p.Channel();
    p.song.SetZipped(p.channelIndex, true);
  }
};

// One record per member of the random group after the channel itself.
struct TRandomGroupRecord : TRecordKind {
  constexpr TRandomGroupRecord() : TRecordKind{RecRandomMember} {}
  void Write(TImageWriter& w, const TLoopSource& p) const {
    const auto& group = p.channel->randomGroup;
    for (size_t i = 1; i < group.size(); ++i) w.Fixed(id, static_cast<uint32_t>(group[i]));
  }
  void Read(TLoopTarget& p, const TRecordView& r) const { p.Channel().randomGroup.push_back(static_cast<int32_t>(r.value)); }
};

// The sample's file name; the loader finds the file.
struct TSampleRecord : TRecordKind {
  constexpr TSampleRecord() : TRecordKind{RecSample} {}
  void Write(TImageWriter& w, const TLoopSource& p) const {
    // A sample that was not found keeps its name, so saving never drops the reference.
    if (!p.channel->sampleFileName.empty()) w.Text(id, p.channel->sampleFileName);
  }
  void Read(TLoopTarget& p, const TRecordView& r) const {
    TChannel& ch = p.Channel();
    const std::string name = r.Text();
    if (p.loadSample) p.loadSample(p.channelIndex, name);
    if (ch.sampleFileName.empty() || !p.loadSample) ch.sampleFileName = name;
  }
};

// Lane records in the order the writer emits them, with the lane each one carries.
struct TLaneRecord {
  TLoopRecord id;
  TLane lane;
};
inline constexpr TLaneRecord kLaneRecords[] = {
    {RecLaneVolume, LaneVolume}, {RecLanePan, LanePan},           {RecLanePitch, LanePitch},
    {RecLaneMix, LaneMix},       {RecLaneResonance, LaneResonance}, {RecLaneCutoff, LaneCutoff},
    {RecLaneNote, LaneNote}};

// A lane byte as the step editors leave it; inline, because the writer reads millions.
inline uint8_t LaneByte(const TPatternRecord& record, TLane lane, int step) {
  auto& byte = const_cast<uint8_t&>(record.lanes[lane][step]);
  return std::atomic_ref<uint8_t>(byte).load(std::memory_order_relaxed);
}

// The step data: for every pattern with steps, its number (65), its step mask (68), then
// the lane bytes that differ from their defaults. The reader takes lane records apart,
// as they are by far the most common.
struct TStepDataRecord : TRecordKind {
  constexpr TStepDataRecord() : TRecordKind{RecPattern} {}
  constexpr bool Reads(uint8_t record) const { return record == RecPattern || record == RecSteps; }
  void Write(TImageWriter& w, const TLoopSource& p) const {
    const TChannel& ch = *p.channel;
    for (int pattern = kFirstPattern; pattern <= kLastPattern; ++pattern) {
      const uint16_t mask = ch.StepMask(pattern);
      if (mask == 0) continue;
      w.Room(6 + kStepsPerPattern * kLaneCount * 3);  // the most one pattern can take
      uint8_t* out = w.Cursor();
      const auto put = [&out](uint8_t record, int low, int high) {
        out[0] = record;
        out[1] = static_cast<uint8_t>(low);
        out[2] = static_cast<uint8_t>(high);
        out += 3;
      };
      put(RecPattern, pattern & 0xFF, pattern >> 8);
      put(RecSteps, mask & 0xFF, mask >> 8);
      const TPatternRecord& record = ch.Record(pattern);
      for (int s = 0; s < kStepsPerPattern; ++s)
        for (const auto& lane : kLaneRecords) {
          const uint8_t value = LaneByte(record, lane.lane, s);
          if (value != kLaneTable[lane.lane].defaultValue) put(lane.id, s, value);
        }
      w.Advance(out);
    }
  }
  void Read(TLoopTarget& p, const TRecordView& r) const {
    if (r.id == RecPattern) {
      // Pattern 0 is the silent pattern and never holds steps: its data is dropped.
      p.pattern = std::min<int>(static_cast<int>(r.value), kLastPattern);
    } else if (p.pattern >= kFirstPattern) {
      p.Channel().SetStepMask(p.pattern, static_cast<uint16_t>(r.value));
    }
  }
};

// One record per playlist entry, row by row: the row in the low half, the pattern in the high.
struct TPlaylistRecord : TRecordKind {
  constexpr TPlaylistRecord() : TRecordKind{RecPlaylistEntry} {}
  void Write(TImageWriter& w, const TLoopSource& p) const {
    for (int bar = 0; bar < kPlaylistBars; ++bar)
      for (int pattern : p.playlist.Bar(bar)) w.Fixed(id, Pack(bar, pattern));
  }
  void Read(TLoopTarget& p, const TRecordView& r) const {
    const int row = std::min<int>(static_cast<int>(r.value & 0xFFFF), kPlaylistBars - 1);
    const int pattern = static_cast<int>(r.value >> 16);
    if (pattern >= kFirstPattern && pattern <= kLastPattern) p.playlist.SetPlaylistCell(pattern, row + 1, true);
  }
};

// Records of older files, read and never written.
struct TPlainInfoRecord : TRecordKind {
  constexpr TPlainInfoRecord() : TRecordKind{RecPlainInfo} {}
  void Write(TImageWriter&, const TLoopSource&) const {}
  void Read(TLoopTarget& p, const TRecordView& r) const { p.extras.info.text = TRichText::FromPlainText(r.Text()); }
};

// The echo count in the low half (0 = leave the delay alone), the time x 8 in the high half.
struct TOldDelayRecord : TRecordKind {
  constexpr TOldDelayRecord() : TRecordKind{RecOldDelay} {}
  void Write(TImageWriter&, const TLoopSource&) const {}
  void Read(TLoopTarget& p, const TRecordView& r) const {
    TChannel& ch = p.Channel();
    const int64_t d = r.value & 0xFFFF;
    if (d == 0) return;
    ch.delayFeedback = static_cast<int>(std::clamp<int64_t>((128 / (d + 1)) * d, 0, 256));
    ch.echoes = static_cast<int>(std::clamp<int64_t>(d, 1, 9));
    ch.delayTime = static_cast<int>(std::clamp<int64_t>((r.value >> 16) / 8, 0, 256));
  }
};

// ---------------------------------------------------------------- the tables

// Song-wide records, before the first channel.
inline constexpr std::tuple kSongHead{
    TVersionRecord{},
    TNumber{RecTempo, TSongValue{&TSong::Tempo, &TSong::StoreTempo}, TRange{kMinTempo, kMaxTempo}},
    TNumber{RecEditedPattern, TSongValue{&TSong::EditedPattern, &TSong::StoreEditedPattern},
            TRange{kFirstPattern, kLastPattern}},
    TSwitch{RecLoopPatterns, &TLoopExtras::loopPatterns},
    TSwitch{RecShowInfo, &TLoopInfo::showOnOpen},
    TText{RecTitle, &TLoopInfo::title, TWritten::Always},
    TRichInfoRecord{},
    TText{RecLink, &TLoopInfo::link, TWritten::WhenNotEmpty},
    TNumber{RecShuffle, TSongValue{&TSong::Shuffle, &TSong::SetShuffle}, TRange{0, kMaxShuffle}},
    TNumber{RecMainVolume, TSongValue{&TSong::MainVolume, &TSong::SetMainVolume}, TRange{0, kMaxMainVolume}},
    TNumber{RecMainPitch, TSongValue{&TSong::MainPitch, &TSong::SetMainPitch},
            TRange{.low = -kMaxMainPitch, .high = kMaxMainPitch, .isSigned = true}},
    TPair{RecMainFilter, TSongValue{&TSong::MainResonancePosition, &TSong::SetMainResonancePosition},
          TRange{0, kMainResonanceMax}, TSongValue{&TSong::MainCutoffPosition, &TSong::SetMainCutoffPosition},
          TRange{0, kMainCutoffMax}},
};

// One block per channel, in index order.
inline constexpr std::tuple kChannelBlock{
    TChannelIndexRecord{},
    TNumber{RecVolume, &TChannel::volume, TRange{0, 127}},
    TNumber{RecPan, &TChannel::pan, TRange{0, 127}},
    TOptionalByte{RecDrumNote, &TChannel::drumNote},
    TOptionalByte{RecProgram, &TChannel::midiProgram},
    TOptionalByte{RecBank, &TChannel::midiBank},
    TNumber{RecMidiChannel, &TChannel::midiChannel, TRange{.low = 0, .high = 15, .mask = 15}},
    TControllersRecord{},
    TText{RecName, TChannelName{}, TWritten::Always},
    TNumber{RecColour, &TChannel::colour, TRange{0, 0xFFFFFFFF}},
    TSwitch{RecOn, &TChannel::on},
    TZippedRecord{},
    TInt32List{RecDelay, std::array{TInt32Item{&TChannel::delayFeedback, {0, 256}},
                                    TInt32Item{&TChannel::delayPan, {.low = 0, .high = 256, .offset = -64}},
                                    TInt32Item{&TChannel::delayPitch, {0, 240}},
                                    TInt32Item{&TChannel::echoes, {1, 9}},
                                    TInt32Item{&TChannel::delayTime, {0, 256}}}},
    TPair{RecDelayFilter, &TChannel::delayResonance, TRange{0, 256}, &TChannel::delayCutoff, TRange{0, 256}},
    TSwitch{RecDelayShuffled, &TChannel::delayFollowsShuffle},
    TNumber{RecFeedback, &TChannel::feedback, TRange{0, 256}},
    TNumber{RecTimeWarp, &TChannel::timeWarp, TRange{0, 512}},
    TNumber{RecCutoff, &TChannel::cutoff, TRange{.low = 0, .high = 1020, .fromOldScale = ConvertOldCutoff}},
    TNumber{RecResonance, &TChannel::resonance, TRange{.low = 0, .high = 1020, .fromOldScale = ConvertOldResonance}},
    TNumber{RecPreamp, &TChannel::preamp, TRange{0, 256}},
    TNumber{RecDecay, &TChannel::decay, TRange{0, 1024}},
    TNumber{RecAttack, &TChannel::attack, TRange{0, 1024}},
    TNumber{RecStereoDelay, &TChannel::stereoDelay, TRange{0, 4096}},
    TPair{RecTremolo, &TChannel::tremoloDepth, TRange{0, 256}, &TChannel::tremoloRate, TRange{0, 256}},
    TNumber{RecMiddleNote, &TChannel::middleNote, TRange{.low = 0, .high = 127, .isSigned = true}},
    TPair{RecCutGroups, TSampleValue{&TSampleData::cutGroup}, TRange{0, 99}, TSampleValue{&TSampleData::cutByGroup},
          TRange{0, 99}},
    TBits{RecFlags, std::array{TBit{kFlagFadeLeftToRight, &TChannel::fadeLeftToRight},
                               TBit{kFlagReverse, &TChannel::reverseSample},
                               TBit{kFlagReverseStereo, &TChannel::reverseStereo}}},
    TNumber{RecStretch, &TChannel::stretch, TRange{0, 128}},
    TSwitch{RecPitchable, &TChannel::pitchable},
    TNumber{RecMixTarget, &TChannel::mixTarget, TRange{0, 0xFFFF}},  // mended once every channel exists
    TRandomGroupRecord{},
    TSampleRecord{},
    TStepDataRecord{},
};

// After the last channel.
inline constexpr std::tuple kSongTail{
    TPlaylistRecord{},
    TNumber{RecLoopBackRow, TLoopBackRow{}, TRange{0, kPlaylistBars - 1}},
    TNumber{RecWindowHeight, &TLoopExtras::windowHeight, TRange{0, 0xFFFFFFFF}},
};

inline constexpr std::tuple kOlderRecords{TPlainInfoRecord{}, TOldDelayRecord{}};

template <class Table> void WriteRecords(TImageWriter& w, const TLoopSource& p, const Table& table) {
  std::apply([&](const auto&... kind) { (kind.Write(w, p), ...); }, table);
}

// The reader finds a record's kind by its id in one step: a function per id, made at
// compile time from the tables. Lane records are left out; the reader takes them apart
// itself, as they are by far the most common.
using TRecordReader = void (*)(TLoopTarget&, const TRecordView&);
using TRecordReaders = std::array<TRecordReader, 256>;

template <const auto& Table, size_t I> void ReadWith(TLoopTarget& p, const TRecordView& r) {
  std::get<I>(Table).Read(p, r);
}

template <const auto& Table, size_t... I> constexpr void AddReaders(TRecordReaders& readers, std::index_sequence<I...>) {
  const auto add = [&readers](const auto& kind, TRecordReader read) {
    for (int id = 0; id < 256; ++id)
      if (kind.Reads(static_cast<uint8_t>(id))) {
        Require(readers[static_cast<size_t>(id)] == nullptr, "a record id is listed twice");
        readers[static_cast<size_t>(id)] = read;
      }
  };
  (add(std::get<I>(Table), &ReadWith<Table, I>), ...);
}

template <const auto& Table> constexpr void AddReaders(TRecordReaders& readers) {
  AddReaders<Table>(readers, std::make_index_sequence<std::tuple_size_v<std::remove_cvref_t<decltype(Table)>>>{});
}

constexpr TRecordReaders MakeRecordReaders() {
  TRecordReaders readers{};
  AddReaders<kSongHead>(readers);
  AddReaders<kChannelBlock>(readers);
  AddReaders<kSongTail>(readers);
  AddReaders<kOlderRecords>(readers);
  for (const TLaneRecord& lane : kLaneRecords) Require(readers[lane.id] == nullptr, "a record id is listed twice");
  return readers;
}
inline constexpr TRecordReaders kRecordReaders = MakeRecordReaders();

}  // namespace loopfile
