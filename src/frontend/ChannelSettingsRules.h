#pragma once
// What the channel settings window does to a channel, without the window: texts, the note
// grid's cells, the values it clamps or refuses, the writes the mixer must see whole (under
// the song lock), the MIDI it sends, the recent sample files and the open dialog's
// favourite folders.
#include <functional>
#include <string>
#include <vector>

#include "frontend/LabelTexts.h"
#include "model/StepRules.h"

class TSong;
class TChannel;
class TSettingsStore;
class TSampleVoiceHooks;

// Texts
std::string DrumNoteLabel(int note);            // "Note (none)" for -1, else "Note (C5)"
std::string MiddleNoteLabel(int note);          // "Middle Note (C5)"
std::string ChannelSettingsCaption(const std::string& channelName);  // "Kick - Channel settings"
inline constexpr const char* kChannelSettingsTitle = "Channel settings";

// The drum note grid: 8 columns by 16 rows of the notes 0..127. "None" shows cell 0.
constexpr int kNoteGridColumns = 8;
constexpr int kNoteGridRows = 16;
struct TNoteGridCell {
  int column = 0, row = 0;
  bool operator==(const TNoteGridCell&) const = default;
};
TNoteGridCell NoteGridCell(int note);
inline int NoteAtGridCell(int column, int row) { return row * kNoteGridColumns + column; }

// Typed values: echoes are clamped to 1..9; a stretch outside 0..128 and a note outside
// -1..127 are not stored.
int ClampEchoes(int value);
bool StretchAccepted(int value);
bool DrumNoteAccepted(int value);

// The wrapping channel switch of Page Up (-1) and Page Down (+1).
int NeighbourChannel(int channel, int channelCount, int direction);

// Writes the mixer reads while it plays; each takes the song lock.
void StoreCutGroup(TSong& song, int channel, int group);
void StoreCutByGroup(TSong& song, int channel, int group);
void StoreEchoes(TSong& song, int channel, int value);  // clamps first
void StoreMixTarget(TSong& song, int channel, int target);
// The random group becomes the channel itself, then every selected index other than its
// own, in list order.
void StoreRandomGroup(TSong& song, int channel, const std::vector<int>& selectedIndexes);
// "cut itself": the smallest group g >= 1 that no other channel's sample uses as cut or
// cut-by group.
int FreeCutGroup(const TSong& song, int channel);

// MIDI sent on the channel's MIDI channel when its pan, patch or bank changes: bank (by the
// bank-select method), program, then pan unless centred.
std::vector<TShortMessage> PatchBankPanMessages(const TChannel& channel, int bankMethod);
// A controller preset that is 0 or more goes out at once; -1 sends nothing.
std::vector<TShortMessage> ControllerPresetMessages(int midiChannel, int controller, int value);
// A note grid pick: note-off for the note previewed before (if any), then note-on.
struct TNotePreview {
  int midiChannel = -1;  // -1: nothing previewed yet
  int note = -1;
};
std::vector<TShortMessage> NotePreviewMessages(TNotePreview& last, int midiChannel, int note);

// The on-screen keyboard: the channel's sample started at once in the mixer at the
// channel's pan, velocity/127 of unity, pitched by (note - middle note) semitones.
// Returns false when the channel has no sample.
bool PlayChannelNote(TSong& song, TSampleVoiceHooks& voices, int channel, int note, int velocity);

// The file box's recent sample files: at most six full paths, newest on top.
class TRecentSamples {
 public:
  static constexpr int kMaxEntries = 6;
  // A known path is only selected. A new one goes on top; past six entries the one before
  // the last goes, so the oldest stays at the bottom. Returns the selected index.
  int Add(const std::string& path);
  const std::vector<std::string>& Paths() const { return paths_; }
  std::vector<std::string> Names() const;  // the file names shown, in the same order
  int Selected() const { return selected_; }

 private:
  std::vector<std::string> paths_;
  int selected_ = -1;
};

// The open dialog's favourite folders, stored under "TX FAVORITES" as "Count" and "0".."n".
class TFavouriteFolders {
 public:
  static constexpr int kMaxEntries = 10;
  static constexpr const char* kSection = "TX FAVORITES";

  void Load(const TSettingsStore& store);
  void Save(TSettingsStore& store) const;

  const std::vector<std::string>& Folders() const { return folders_; }
  int Selected() const { return selected_; }
  int IndexOf(const std::string& folder) const;  // ignoring case and a trailing separator
  // The "Set as favorite" button: only while the current folder is not a favourite.
  bool CanSet(const std::string& currentFolder) const { return IndexOf(currentFolder) < 0; }
  // Puts an existing folder on top (an equal entry goes, the list keeps at most ten).
  bool Set(const std::string& folder, const std::function<bool(const std::string&)>& exists);
  // Picking entry `index`: when its folder exists it moves to the top and is returned;
  // otherwise nothing changes and the result is empty.
  std::string Choose(int index, const std::function<bool(const std::string&)>& exists);
  // The dialog went to another folder: a favourite of that folder becomes the selection.
  void FolderChanged(const std::string& folder);

 private:
  std::vector<std::string> folders_;
  int selected_ = -1;
};
