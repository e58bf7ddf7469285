/*
 * Holds the small rules behind the channel settings dialog: labels, range checks, single writes to
 * the song under its lock, MIDI messages for patch setup, controllers and note previews, and
 * auditioning a channel's sample. It also keeps two lists: recent samples, newest first, and
 * favourite folders stored as a count plus numbered keys.
 */
#include "frontend/ChannelSettingsRules.h"

#include <algorithm>

#include "base/SettingsStore.h"
#include "base/TextUtils.h"
#include "dsp/Mixer.h"
#include "dsp/VoiceHooks.h"
#include "model/SongModel.h"

// A note of -1 stands for no drum note.
std::string DrumNoteLabel(int note) { return note < 0 ? "Note (none)" : "Note (" + NoteName(note) + ")"; }

std::string MiddleNoteLabel(int note) { return "Middle Note (" + NoteName(note) + ")"; }

std::string ChannelSettingsCaption(const std::string& channelName) {
  if (channelName.empty()) return kChannelSettingsTitle;
  return channelName + " - " + kChannelSettingsTitle;
}

TNoteGridCell NoteGridCell(int note) {
  // Out-of-range notes are clamped to 0..127; the column is the remainder and the row the quotient
  // by kNoteGridColumns.
  const int n = std::clamp(note, 0, 127);
  return {n % kNoteGridColumns, n / kNoteGridColumns};
}

int ClampEchoes(int value) { return std::clamp(value, 1, 9); }
bool StretchAccepted(int value) { return value >= 0 && value <= 128; }
bool DrumNoteAccepted(int value) { return value >= -1 && value <= 127; }

int NeighbourChannel(int channel, int channelCount, int direction) {
  if (channelCount <= 0) return 0;
  // Adding the count before the second modulo wraps negatives: channel 0, count 8, direction -1
  // gives (-1 + 8) % 8 = 7.
  return ((channel + direction) % channelCount + channelCount) % channelCount;
}

void StoreCutGroup(TSong& song, int channel, int group) {
  // Each store takes the song's lock for its single write.
  TSongLock lock(song.Lock());
  song.Channel(channel).sample.cutGroup = std::clamp(group, 0, 99);
}

void StoreCutByGroup(TSong& song, int channel, int group) {
  TSongLock lock(song.Lock());
  song.Channel(channel).sample.cutByGroup = std::clamp(group, 0, 99);
}

void StoreEchoes(TSong& song, int channel, int value) {
  TSongLock lock(song.Lock());
  song.Channel(channel).echoes = ClampEchoes(value);
}

void StoreMixTarget(TSong& song, int channel, int target) {
  TSongLock lock(song.Lock());
  song.Channel(channel).mixTarget = target;
}

void StoreRandomGroup(TSong& song, int channel, const std::vector<int>& selectedIndexes) {
  // The channel itself comes first, followed by the other selected indexes that name an existing
  // channel, in their given order.
  std::vector<int32_t> group{channel};
  for (int index : selectedIndexes)
    if (index != channel && index >= 0 && index < song.ChannelCount()) group.push_back(index);
  TSongLock lock(song.Lock());
  song.Channel(channel).randomGroup = std::move(group);
}

// Returns the smallest group from 1 up that no other channel uses as its cut or cut-by group. The
// channel's own groups do not count, so one of them may be returned. If the others use 1 and 2,
// the answer is 3.
int FreeCutGroup(const TSong& song, int channel) {
  for (int g = 1;; ++g) {
    bool used = false;
    for (int c = 0; c < song.ChannelCount() && !used; ++c) {
      if (c == channel) continue;
      const TSampleData& s = song.Channel(c).sample;
      used = s.cutGroup == g || s.cutByGroup == g;
    }
    if (!used) return g;
  }
}

std::vector<TShortMessage> PatchBankPanMessages(const TChannel& channel, int bankMethod) {
  return ChannelSetupMessages(channel, bankMethod, false);
}

std::vector<TShortMessage> ControllerPresetMessages(int midiChannel, int controller, int value) {
  // A controller or value out of range gives no message; otherwise the result is one Control
  // Change on the channel's low four bits.
  if (value < 0 || value > 127 || controller < 0 || controller > 127) return {};
  return {{static_cast<uint8_t>(0xB0 + (midiChannel & 15)), static_cast<uint8_t>(controller),
           static_cast<uint8_t>(value)}};
}

std::vector<TShortMessage> NotePreviewMessages(TNotePreview& last, int midiChannel, int note) {
  std::vector<TShortMessage> messages;
  // The previous preview note is stopped first, and last is cleared, so an invalid note only
  // silences.
  if (last.midiChannel >= 0 && last.note >= 0)
    messages.push_back({static_cast<uint8_t>(0x80 + (last.midiChannel & 15)), static_cast<uint8_t>(last.note), 0});
  last = {};
  if (note < 0 || note > 127) return messages;
  messages.push_back({static_cast<uint8_t>(0x90 + (midiChannel & 15)), static_cast<uint8_t>(note), 127});
  // For example, last {2, 60} followed by note 64 on channel 2 gives 0x82 60 0, then 0x92 64 127.
  last = {midiChannel, note};
  return messages;
}

bool PlayChannelNote(TSong& song, TSampleVoiceHooks& voices, int channel, int note, int velocity) {
  TSongLock lock(song.Lock());
  const TChannel& ch = song.Channel(channel);
  if (ch.sample.Empty()) return false;
  // With middle note 60, note 67 gives 700 cents. Velocity is scaled so that 127 gives 65536 and
  // 64 gives 33026.
  const int cents = (note - ch.middleNote) * 100;
  voices.StartPreviewVoice(ch.sample, std::clamp(velocity, 0, 127) * 65536 / 127, 1.0, 0.0,
                           PitchedLength(ch.sample.playLength, cents), -1, -1, ch.pan);
  return true;
}

// ------------------------------------------------------------------ recent samples

int TRecentSamples::Add(const std::string& path) {
  // An empty path changes nothing; a known path only becomes selected and keeps its place.
  if (path.empty()) return selected_;
  const auto known = std::find(paths_.begin(), paths_.end(), path);
  if (known != paths_.end()) return selected_ = static_cast<int>(known - paths_.begin());
  paths_.push_back(path);
  // A new path is appended, then rotated to the front as entry 0.
  std::rotate(paths_.begin(), paths_.end() - 1, paths_.end());
  if (static_cast<int>(paths_.size()) > kMaxEntries) paths_.erase(paths_.end() - 2);
  return selected_ = 0;
}

std::vector<std::string> TRecentSamples::Names() const {
  std::vector<std::string> names;
  for (const std::string& p : paths_) {
    const size_t slash = p.find_last_of("/\\");
    names.push_back(slash == std::string::npos ? p : p.substr(slash + 1));
  }
  return names;
}

// ------------------------------------------------------------------ favourite folders

namespace {
std::string WithoutTrailingSeparator(std::string folder) {
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  return folder;
}
}  // namespace

void TFavouriteFolders::Load(const TSettingsStore& store) {
  folders_.clear();
  const std::string section = std::string(kSection) + "/";
  // The stored count is clamped to 0..kMaxEntries, and empty entries are skipped, so the indexes
  // close up.
  const int count = std::clamp(store.ReadInteger(section + "Count", 0), 0, kMaxEntries);
  for (int i = 0; i < count; ++i) {
    const std::string folder = store.ReadString(section + std::to_string(i), "");
    if (!folder.empty()) folders_.push_back(folder);
  }
  selected_ = folders_.empty() ? -1 : 0;
}

void TFavouriteFolders::Save(TSettingsStore& store) const {
  const std::string section = std::string(kSection) + "/";
  const int before = store.ReadInteger(section + "Count", 0);
  // Keys left over from a longer list are removed: with 5 stored and 3 now, keys 3 and 4 go.
  for (int i = static_cast<int>(folders_.size()); i < before && i < 1000; ++i) store.Remove(section + std::to_string(i));
  store.WriteInteger(section + "Count", static_cast<int>(folders_.size()));
  for (size_t i = 0; i < folders_.size(); ++i) store.WriteString(section + std::to_string(i), folders_[i]);
}

int TFavouriteFolders::IndexOf(const std::string& folder) const {
  // The match ignores case and trailing separators, so "/a/B/" finds "/A/b".
  const std::string wanted = LowerCase(WithoutTrailingSeparator(folder));
  for (size_t i = 0; i < folders_.size(); ++i)
    if (LowerCase(WithoutTrailingSeparator(folders_[i])) == wanted) return static_cast<int>(i);
  return -1;
}

bool TFavouriteFolders::Set(const std::string& folder, const std::function<bool(const std::string&)>& exists) {
  if (folder.empty() || !exists(folder)) return false;
  // The new folder goes first, then the others in their order without its equal, up to
  // kMaxEntries.
  std::vector<std::string> next{WithoutTrailingSeparator(folder)};
  const int equal = IndexOf(next.front());
  for (int i = 0; i < static_cast<int>(folders_.size()) && static_cast<int>(next.size()) < kMaxEntries; ++i)
    if (i != equal) next.push_back(std::move(folders_[static_cast<size_t>(i)]));
  folders_ = std::move(next);
  selected_ = 0;
  return true;
}

std::string TFavouriteFolders::Choose(int index, const std::function<bool(const std::string&)>& exists) {
  if (index < 0 || index >= static_cast<int>(folders_.size())) return {};
  const std::string folder = folders_[static_cast<size_t>(index)];
  if (!exists(folder)) return {};
  // The chosen entry moves to the front and the others keep their order: [A, B, C] with index 2
  // becomes [C, A, B].
  std::rotate(folders_.begin(), folders_.begin() + index, folders_.begin() + index + 1);
  selected_ = 0;
  return folder;
}

void TFavouriteFolders::FolderChanged(const std::string& folder) {
  const int index = IndexOf(folder);
  // A folder not in the list leaves the selection unchanged.
  if (index >= 0) selected_ = index;
}
