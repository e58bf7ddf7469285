/*
 * Carries out the edit commands on the edited pattern of the song's channels. Each command reads
 * the channel selection and changes pattern records, under the song lock in Cut, Copy, Paste,
 * Shift and Humanize. Then, with the lock released, it calls whichever notification callbacks are
 * set and marks the song modified. The clipboard holds whole pattern records indexed from the
 * anchor channel, and Paste lines them up with channels counted from the anchor it finds at paste
 * time. Random and Humanize draw from random_, which the constructor backs with a system-seeded
 * Mersenne Twister unless SetRandomSource replaces it.
 */
#include "engine/EditCommands.h"

#include <algorithm>

#include "engine/Sequencer.h"

namespace {

// Whole records move through the same relaxed atomic views as single edits, so a reader
// that does not take the song lock never races with them.
TPatternRecord LoadRecord(const TChannel& channel, int pattern) {
  // Takes the step mask and every lane value of every step, so the record is a full copy of the
  // channel's row in that pattern.
  TPatternRecord record;
  record.steps = channel.StepMask(pattern);
  for (int lane = 0; lane < kLaneCount; ++lane)
    for (int s = 0; s < kStepsPerPattern; ++s) record.lanes[lane][s] = channel.Lane(pattern, static_cast<TLane>(lane), s);
  return record;
}

// Writes the mask first, then each lane value one at a time; every caller in this file holds the
// song lock while storing.
void StoreRecord(TChannel& channel, int pattern, const TPatternRecord& record) {
  channel.SetStepMask(pattern, record.steps);
  for (int lane = 0; lane < kLaneCount; ++lane)
    for (int s = 0; s < kStepsPerPattern; ++s) channel.SetLane(pattern, static_cast<TLane>(lane), s, record.lanes[lane][s]);
}

bool IsSkipRecord(const TPatternRecord& record) { return record.lanes[LaneVolume][0] == kSkipRecordMark; }

}  // namespace

TEditCommands::TEditCommands(TSong& song, TSequencer& sequencer)
    : song_(song), sequencer_(sequencer), generator_(std::random_device{}()) {
  // Draws uniformly from 0 to bound - 1, so bound must be at least 1; Random uses random_(2) as a
  // fair coin per step.
  random_ = [this](int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(generator_); };
}

int TEditCommands::AnchorChannel() const {
  const int count = song_.ChannelCount();
  for (int c = 0; c < count; ++c)
    if (song_.Channel(c).selected) return c;
  for (int c = 0; c < count; ++c)
    if (!song_.Channel(c).zipped) return c;
  return 0;
}

void TEditCommands::RowsChanged(const std::vector<int>& channels) {
  if (notify.rowChanged)
    for (int c : channels) notify.rowChanged(c);
}

// Copy and Cut share this path; a cut also leaves each selected channel with an empty record in
// the edited pattern.
void TEditCommands::CopyOrCut(bool cut) {
  const int pattern = song_.EditedPattern();
  std::vector<int> cutRows;
  {
    TSongLock lock(song_.Lock());
    const int anchor = AnchorChannel();
    const int count = song_.ChannelCount() - anchor;
    // Records cover the anchor channel to the last channel; with 6 channels and channels 2 and 4
    // selected, the anchor is 2 and there are 4 records, of which records 1 and 3 (channels 3 and
    // 5) get the skip mark.
    clipboard_.assign(static_cast<size_t>(std::max(count, 0)), TPatternRecord{});
    for (int k = count - 1; k >= 0; --k) {
      TChannel& channel = song_.Channel(anchor + k);
      TPatternRecord& record = clipboard_[static_cast<size_t>(k)];
      if (!channel.selected) {
        // The skip record starts from defaults, so only the mark in the volume lane at step 0 sets
        // it apart.
        ResetPatternRecord(record);
        record.lanes[LaneVolume][0] = kSkipRecordMark;
        continue;
      }
      record = LoadRecord(channel, pattern);
      if (cut) {
        TPatternRecord empty;
        ResetPatternRecord(empty);
        StoreRecord(channel, pattern, empty);
        cutRows.push_back(anchor + k);
      }
    }
  }
  // Callbacks run after the lock scope has closed, so none of them runs with the song lock held
  // here.
  RowsChanged(cutRows);
  if (notify.pasteEnabled) notify.pasteEnabled(PasteEnabled());
  if (cut) {
    if (notify.stepEditorRedraw) notify.stepEditorRedraw();
    // A cut with no selected channel changes nothing and leaves the song unmodified.
    if (!cutRows.empty()) song_.SetModified();
  }
}

void TEditCommands::Cut() { CopyOrCut(true); }
void TEditCommands::Copy() { CopyOrCut(false); }

void TEditCommands::Paste() {
  if (clipboard_.empty()) return;
  const int pattern = song_.EditedPattern();
  std::vector<int> pasted;
  {
    TSongLock lock(song_.Lock());
    const int anchor = AnchorChannel();
    // Records that would fall past the last channel are dropped; with 4 records, 6 channels and
    // the anchor now at 4, last = min(3, 1) = 1, so only channels 4 and 5 receive records.
    const int last = std::min(static_cast<int>(clipboard_.size()) - 1, song_.ChannelCount() - 1 - anchor);
    for (int k = 0; k <= last; ++k) {
      const TPatternRecord& record = clipboard_[static_cast<size_t>(k)];
      if (IsSkipRecord(record)) continue;
      StoreRecord(song_.Channel(anchor + k), pattern, record);
      pasted.push_back(anchor + k);
    }
  }
  RowsChanged(pasted);
  if (notify.stepEditorRedraw) notify.stepEditorRedraw();
  song_.SetModified();
}

void TEditCommands::SelectAll() {
  // Zipped channels are never selected here, and only channels that change state are reported.
  for (int c = 0; c < song_.ChannelCount(); ++c) {
    TChannel& channel = song_.Channel(c);
    if (channel.zipped || channel.selected) continue;
    channel.selected = true;
    if (song_.notify.channelChanged) song_.notify.channelChanged(c);
  }
}

void TEditCommands::SelectExclusive(int channel) { song_.SelectExclusive(channel); }

void TEditCommands::Shift(int direction) {
  const int pattern = song_.EditedPattern();
  std::vector<int> shifted;
  {
    TSongLock lock(song_.Lock());
    for (int c = 0; c < song_.ChannelCount(); ++c) {
      TChannel& channel = song_.Channel(c);
      if (!channel.selected) continue;
      const TPatternRecord old = LoadRecord(channel, pattern);
      TPatternRecord moved;
      // Only the mask needs clearing; the loop overwrites every lane value of every step.
      moved.steps = 0;
      for (int i = 0; i < kStepsPerPattern; ++i) {
        // Rotates with wrap-around: with direction +1, step 1 takes step 0's content and step 0
        // takes the last step's.
        const int from = (i - direction + kStepsPerPattern) % kStepsPerPattern;
        if (old.steps & (1u << from)) moved.steps = static_cast<uint16_t>(moved.steps | (1u << i));
        for (int lane = 0; lane < kLaneCount; ++lane) moved.lanes[lane][i] = old.lanes[lane][from];
      }
      StoreRecord(channel, pattern, moved);
      shifted.push_back(c);
    }
  }
  RowsChanged(shifted);
  if (notify.stepEditorRedraw) notify.stepEditorRedraw();
  if (!shifted.empty()) song_.SetModified();
}

void TEditCommands::Random() {
  const int pattern = song_.EditedPattern();
  // Runs without the song lock; the single mask store below is what a concurrent mix pass sees.
  for (int c = song_.ChannelCount() - 1; c >= 0; --c) {
    TChannel& channel = song_.Channel(c);
    if (!channel.selected) continue;
    uint16_t mask = 0;
    for (int s = 0; s < kStepsPerPattern; ++s)
      if (random_(2) == 1) mask = static_cast<uint16_t>(mask | (1u << s));
    // One store of the whole mask: a mix pass sees the old row or the new one.
    channel.SetStepMask(pattern, mask);
    song_.SetModified();
    if (song_.notify.stepChanged)
      for (int s = 0; s < kStepsPerPattern; ++s) song_.notify.stepChanged(c, pattern, s);
    if (notify.rowChanged) notify.rowChanged(c);
  }
}

void TEditCommands::Humanize() {
  const int pattern = song_.EditedPattern();
  bool changed = false;
  {
    TSongLock lock(song_.Lock());
    for (int c = song_.ChannelCount() - 1; c >= 0; --c) {
      TChannel& channel = song_.Channel(c);
      if (!channel.selected) continue;
      // Lane changes come from HumanizeRecord with the dialog's settings and the same random
      // source as Random.
      HumanizeRecord(channel, pattern, humanize, random_);
      changed = true;
    }
  }
  // Rows show lane values only on their wheels.
  if (song_.WheelMode() != 0 && notify.allRowsChanged) notify.allRowsChanged();
  if (notify.stepEditorRedraw) notify.stepEditorRedraw();
  if (changed) song_.SetModified();
}

void TEditCommands::ZipSelected() {
  bool zipped = false;
  for (int c = 0; c < song_.ChannelCount(); ++c) {
    if (!song_.Channel(c).selected) continue;
    song_.SetZipped(c, true);
    zipped = true;
  }
  // The layout refresh runs even when no channel was selected.
  if (notify.rowsLayout) notify.rowsLayout();
  // The zipped state is saved with the loop.
  if (zipped) song_.SetModified();
}

void TEditCommands::PatternSelectorChange(int value) {
  // Out-of-range values are clamped first, and the display is told the clamped value even when it
  // equals the edited pattern.
  value = ClampInt(value, kFirstPattern, kLastPattern);
  if (notify.patternShown) notify.patternShown(value);
  if (value == song_.EditedPattern()) return;
  sequencer_.SelectEditedPattern(value);
  if (notify.allRowsChanged) notify.allRowsChanged();
}

void TEditCommands::Run(TEditCommand command) {
  switch (command) {
    case TEditCommand::Cut: Cut(); break;
    case TEditCommand::Copy: Copy(); break;
    case TEditCommand::Paste: Paste(); break;
    case TEditCommand::SelectAll: SelectAll(); break;
    case TEditCommand::ShiftLeft: ShiftLeft(); break;
    case TEditCommand::ShiftRight: ShiftRight(); break;
    case TEditCommand::Random: Random(); break;
    case TEditCommand::Humanize: Humanize(); break;
    case TEditCommand::ZipSelected: ZipSelected(); break;
  }
}

void TEditCommands::RunFromRowMenu(int channel, TEditCommand command) {
  // The row's channel becomes the selection and the anchor, so a Cut or Copy from the row menu
  // takes exactly that channel.
  song_.SelectExclusive(channel);
  Run(command);
}
