/*
 * Keeps each channel's per-pattern records, a 16-bit mask of the steps that are on plus a byte per
 * lane and step, along with the song's channel list and its main controls. The mixer reads steps,
 * lanes and main values while the interface writes them, so these go through atomic_ref or atomics
 * with relaxed order: each value arrives whole, but no order between values is promised. Adding,
 * inserting and deleting channels hold the song lock, deletions also pause audio and drop voices,
 * and the notify callbacks report each change.
 */
#include "model/SongModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>


// Indexed by lane, so its order must match TLane. SetLane clamps to the second column, and the
// reset and PatternDiffersFromDefault use the third.
const std::array<TLaneInfo, kLaneCount> kLaneTable = {{
    {"pan", 127, 64, true, 0x00897C6D},
    {"volume", 127, 100, false, 0x007B6D89},
    {"pitch", 240, 120, true, 0x0075896D},
    {"mix", 127, 0, false, 0x006D7889},
    {"resonance", 127, 0, false, 0x00599979},
    {"cutoff", 127, 0, false, 0x00597999},
    {"note", 127, 60, false, 0},
}};

void ResetPatternRecord(TPatternRecord& record) {
  record.steps = 0;
  // memset fits here because each lane row is kStepsPerPattern bytes and each default fits in one
  // byte.
  for (int lane = 0; lane < kLaneCount; ++lane)
    std::memset(record.lanes[lane], kLaneTable[static_cast<size_t>(lane)].defaultValue, kStepsPerPattern);
}

// ---------------------------------------------------------------- TChannel

TChannel::TChannel() : records_(new TPatternRecord[kPatternCount]) {
  controllers.fill(kNone);
  for (int p = 0; p < kPatternCount; ++p) ResetPatternRecord(records_[static_cast<size_t>(p)]);
}

uint16_t TChannel::StepMask(int pattern) const {
  return std::atomic_ref<uint16_t>(records_[static_cast<size_t>(pattern)].steps).load(std::memory_order_relaxed);
}

void TChannel::SetStepMask(int pattern, uint16_t mask) {
  std::atomic_ref<uint16_t>(records_[static_cast<size_t>(pattern)].steps).store(mask, std::memory_order_relaxed);
}

uint8_t TChannel::Lane(int pattern, TLane lane, int step) const {
  auto& byte = records_[static_cast<size_t>(pattern)].lanes[lane][step];
  return std::atomic_ref<uint8_t>(byte).load(std::memory_order_relaxed);
}

void TChannel::SetLane(int pattern, TLane lane, int step, int value) {
  // Out-of-range values clamp to the lane's limits: pitch 300 stores 240, and -5 stores 0.
  const int clamped = ClampInt(value, 0, kLaneTable[static_cast<size_t>(lane)].maxValue);
  auto& byte = records_[static_cast<size_t>(pattern)].lanes[lane][step];
  std::atomic_ref<uint8_t>(byte).store(static_cast<uint8_t>(clamped), std::memory_order_relaxed);
}

bool TChannel::PatternDiffersFromDefault(int pattern) const {
  if (StepMask(pattern) != 0) return true;
  for (int lane = 0; lane < kLaneCount; ++lane)
    for (int s = 0; s < kStepsPerPattern; ++s)
      if (Lane(pattern, static_cast<TLane>(lane), s) != kLaneTable[static_cast<size_t>(lane)].defaultValue)
        return true;
  return false;
}

// ---------------------------------------------------------------- TSong

TSong::TSong() = default;
TSong::~TSong() = default;

void TSong::BeginAudioPause() {
  lock_.lock();
  // Pauses nest: only the outermost Begin stops the output buffer, and only its matching End
  // restarts it. The lock stays held between them, so each Begin needs its End.
  if (pauseDepth_++ == 0 && hooks_) hooks_->StopOutputBuffer();
}

void TSong::EndAudioPause() {
  if (--pauseDepth_ == 0 && hooks_) hooks_->RestartOutputBuffer();
  lock_.unlock();
}

std::unique_ptr<TChannel> TSong::NewChannel(int index) {
  auto channel = std::make_unique<TChannel>();
  // A new channel mixes into itself, and its random group holds only itself.
  channel->mixTarget = index;
  channel->randomGroup = {index};
  return channel;
}

void TSong::ChannelListChanged() {
  if (notify.channelListChanged) notify.channelListChanged();
}

void TSong::AddChannel() {
  {
    TSongLock lock(lock_);
    channels_.push_back(NewChannel(ChannelCount()));
    SetZipped(ChannelCount() - 1, false);
  }
  ChannelListChanged();
  SetModified();
}

void TSong::InsertChannel(int index) {
  {
    TSongLock lock(lock_);
    index = ClampInt(index, 0, ChannelCount());
    // References at or after index move up first: inserting at 2 turns a mixTarget of 3 into 4.
    for (auto& channel : channels_) {
      if (channel->mixTarget >= index) ++channel->mixTarget;
      for (auto& entry : channel->randomGroup)
        if (entry >= index) ++entry;
    }
    AddChannel();
    // The channel appended by AddChannel rotates into index. Its own references, which were set
    // for the last place, are then pointed at index.
    std::rotate(channels_.begin() + index, channels_.end() - 1, channels_.end());
    TChannel& inserted = Channel(index);
    inserted.mixTarget = index;
    inserted.randomGroup[0] = index;
  }
  ChannelListChanged();
}

void TSong::DeleteChannel(int index) {
  {
    TSongLock lock(lock_);
    if (index < 0 || index >= ChannelCount()) return;
    {
      // No voice may outlive the sample it plays.
      TAudioPause pause(*this);
      if (hooks_) hooks_->DropAllVoices();
      channels_.erase(channels_.begin() + index);
    }
    for (int c = 0; c < ChannelCount(); ++c) {
      TChannel& channel = Channel(c);
      // Deleting 2 turns a mixTarget of 5 into 4 and one of 2 into 1. Deleting 0 leaves a channel
      // that mixed into 0 at -1, which the next line turns into itself.
      if (channel.mixTarget >= index) --channel.mixTarget;
      if (channel.mixTarget < 0) channel.mixTarget = c;  // it named channel 0, which is gone
      auto& group = channel.randomGroup;
      // Only the first entry naming the deleted channel leaves the random group; higher entries
      // then move down.
      auto first = std::find(group.begin(), group.end(), index);
      if (first != group.end()) group.erase(first);
      for (auto& entry : group)
        if (entry > index) --entry;
    }
  }
  ChannelListChanged();
  SetModified();
}

void TSong::DeleteSelected() {
  // Walking from the end keeps the indices of channels not yet visited valid; deleting stops once
  // the song is down to kMinChannels.
  for (int c = ChannelCount() - 1; c >= 0; --c) {
    if (!Channel(c).selected) continue;
    if (ChannelCount() <= kMinChannels) break;
    DeleteChannel(c);
  }
}

void TSong::RemoveAllChannels() {
  {
    TAudioPause pause(*this);
    if (hooks_) hooks_->DropAllVoices();
    channels_.clear();
  }
  ChannelListChanged();
}

void TSong::SelectExclusive(int channel) {
  // Out-of-range and zipped channels are ignored; channelChanged fires only for channels whose
  // selection flips.
  if (channel < 0 || channel >= ChannelCount() || Channel(channel).zipped) return;
  for (int c = 0; c < ChannelCount(); ++c) {
    const bool select = c == channel;
    if (Channel(c).selected != select) {
      Channel(c).selected = select;
      if (notify.channelChanged) notify.channelChanged(c);
    }
  }
}

void TSong::SetZipped(int channel, bool zipped) {
  TChannel& ch = Channel(channel);
  ch.zipped = zipped;
  if (zipped) {
    ch.selected = false;  // a zipped channel is never selected
    if (notify.channelChanged) notify.channelChanged(channel);
  } else {
    SelectExclusive(channel);
    if (notify.channelChanged) notify.channelChanged(channel);
  }
}

void TSong::SetChannelName(int channel, const std::string& name) {
  TChannel& ch = Channel(channel);
  if (ch.name == name) return;
  ch.name = name;
  ChannelListChanged();
  if (notify.channelChanged) notify.channelChanged(channel);
}

std::string TSong::ChannelListText(int channel) const {
  const TChannel& ch = Channel(channel);
  return ch.name.empty() ? "Channel " + std::to_string(channel) : ch.name;
}

int TSong::GetStep(int channel, int pattern, int step) const { return Channel(channel).GetStep(pattern, step); }

void TSong::SetStep(int channel, int pattern, int step, int value) {
  TChannel& ch = Channel(channel);
  // A value of 1 sets the step's bit, and any other value clears it.
  const uint16_t bit = static_cast<uint16_t>(1u << step);
  const uint16_t mask = ch.StepMask(pattern);
  ch.SetStepMask(pattern, value == 1 ? (mask | bit) : (mask & ~bit));
  SetModified();
  if (notify.stepChanged) notify.stepChanged(channel, pattern, step);
}

uint8_t TSong::GetLane(int channel, int pattern, TLane lane, int step) const {
  return Channel(channel).Lane(pattern, lane, step);
}

void TSong::SetLane(int channel, int pattern, TLane lane, int step, int value) {
  Channel(channel).SetLane(pattern, lane, step, value);
  SetModified();
  if (notify.stepChanged) notify.stepChanged(channel, pattern, step);
}

bool TSong::PatternIsEmpty(int pattern) const {
  // Only step masks count, so lanes changed from their defaults do not make a pattern used;
  // out-of-range patterns count as empty.
  if (pattern < 0 || pattern >= kPatternCount) return true;
  for (const auto& channel : channels_)
    if (channel->StepMask(pattern) != 0) return false;
  return true;
}

void TSong::StoreTempo(int bpm) {
  bpm = ClampInt(bpm, kMinTempo, kMaxTempo);
  tempo_.store(bpm, std::memory_order_relaxed);
  // 661500 is 44100 × 60 / 4, the frames in a quarter of a beat at 44100 Hz; 120 bpm gives 5512.
  stepLength_.store(661500 / bpm, std::memory_order_relaxed);
}

void TSong::SetShuffle(int value) { shuffle_.store(ClampInt(value, 0, kMaxShuffle), std::memory_order_relaxed); }
void TSong::SetMainVolume(int value) {
  mainVolume_.store(ClampInt(value, 0, kMaxMainVolume), std::memory_order_relaxed);
}
void TSong::SetMainPitch(int cents) {
  mainPitch_.store(ClampInt(cents, -kMaxMainPitch, kMaxMainPitch), std::memory_order_relaxed);
}

void TSong::SetMainResonancePosition(int position) {
  position = ClampInt(position, 0, kMainResonanceMax);
  mainResoPos_.store(position, std::memory_order_relaxed);
  // Both the position and the value derived from it are kept, so readers get the value without
  // recomputing it.
  mainReso_.store(MainResonanceFromPosition(position), std::memory_order_relaxed);
}

void TSong::SetMainCutoffPosition(int position) {
  position = ClampInt(position, 0, kMainCutoffMax);
  mainCutoffPos_.store(position, std::memory_order_relaxed);
  mainCutoff_.store(MainCutoffFromPosition(position), std::memory_order_relaxed);
}

void TSong::StoreEditedPattern(int pattern) {
  editedPattern_.store(ClampInt(pattern, kFirstPattern, kLastPattern), std::memory_order_relaxed);
}

void TSong::ResetMainControls() {
  SetMainVolume(kMaxMainVolume);
  SetMainPitch(0);
  // The top positions map to resonance 0.0 and cutoff 1.0.
  SetMainResonancePosition(kMainResonanceMax);
  SetMainCutoffPosition(kMainCutoffMax);
}

void TSong::SetModified(bool modified) {
  // exchange hands back the old flag, so modifiedChanged fires only when the flag flips.
  if (modified_.exchange(modified, std::memory_order_relaxed) != modified && notify.modifiedChanged)
    notify.modifiedChanged(modified);
}

double MainResonanceFromPosition(int position) {
  if (position >= kMainResonanceMax) return 0.0;
  // Position 0 gives cos(π/64), about 0.9988, and the value falls as the position rises; the top
  // position returns 0.0 exactly.
  return std::cos((position + 32) * std::numbers::pi / 2048);
}

double MainCutoffFromPosition(int position) {
  if (position >= kMainCutoffMax) return 1.0;
  // Position 0 gives 1 - cos(π/128), about 0.0003, and the value rises with the position; the top
  // position returns 1.0 exactly.
  return 1.0 - std::cos((position + 16) * std::numbers::pi / 2048);
}

std::string MainVolumeHintText(int mainVolume) {
  // Integer division: 128 reads as 100%, and 64 as 50%.
  return "Main Volume " + std::to_string(mainVolume * 100 / 128) + "%";
}

std::string ShuffleHintText(int shuffle) { return "Shuffle " + std::to_string(shuffle * 100 / 128) + "%"; }

std::string MainPitchHintText(int cents) {
  const int magnitude = cents < 0 ? -cents : cents;
  // Built from the magnitude so that the sign shows even below one: -150 gives "-1.5", -50 gives
  // "-0.5", 205 gives "2.05" and 300 gives "3".
  std::string text = (cents < 0 ? "-" : "") + std::to_string(magnitude / 100);
  const int hundredths = magnitude % 100;
  if (hundredths != 0) {
    text += '.';
    text += static_cast<char>('0' + hundredths / 10);
    if (hundredths % 10 != 0) text += static_cast<char>('0' + hundredths % 10);
  }
  return "Main Pitch " + text;
}
