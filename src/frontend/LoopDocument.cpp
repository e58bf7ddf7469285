/*
 * Ties the engine's song to a loop file: reading and writing it, the new, open and save commands,
 * the unsaved-changes prompt and the recent-files list. LoadLoop sets the current file first so
 * the sample loader resolves names against the loop's folder; ReadLoopFile reads the bytes,
 * ReadLoopData resets the song and decodes them under an audio pause, and ApplyLoadedLoop hands
 * the result to the sequencer. SetCurrentFile keeps the caption, recent list and dialog file names
 * in step, and window reactions go out through optional hooks, each checked before use.
 */
#include "frontend/LoopDocument.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "base/SafeFile.h"
#include "base/TextUtils.h"

const char kLoopReadErrorText[] = "Error while reading the TXP file.\rIt may be corrupted or not existing.";
const char kLoopWriteErrorText[] = "Error while writing the TXP file.";
const char kLoopFileFilter[] = "Tamborix file (*.txp)|*.txp";

namespace {

constexpr char kLoopExtension[] = "txp";
constexpr char kRecentKey[] = "TX SETTINGS/Last Opened ";

std::string FileNamePart(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// The folder of a loop file, absolute, to compare and to resolve names against.
std::filesystem::path LoopFolder(const std::string& loopFile) {
  // Normalising the absolute path makes "x/../beat.txp" and "beat.txp" give the same folder, so
  // WriteLoopFile's comparison treats them as equal.
  return std::filesystem::absolute(std::filesystem::path(loopFile)).lexically_normal().parent_path();
}

// A relative sample name that names a file in folder "from", written for a loop in folder
// "to"; empty when the name stays as it is (absolute, in the Samples folder, or missing).
std::string RebasedSampleName(const std::string& name, const std::filesystem::path& from,
                              const std::filesystem::path& to) {
  if (name.empty() || name.front() == '\\' || name.front() == '/') return {};
  std::string relative = name;
  std::replace(relative.begin(), relative.end(), '\\', '/');
  const std::filesystem::path sample = (from / relative).lexically_normal();
  std::error_code error;
  // A name that finds no regular file from the old folder stays as stored rather than being
  // rewritten to point nowhere.
  if (!std::filesystem::is_regular_file(sample, error)) return {};
  // E.g. "drums\kick.wav" moving from /l/a to /l/b becomes "..\a\drums\kick.wav".
  const std::filesystem::path rebased = sample.lexically_relative(to);
  if (rebased.empty()) return sample.string();
  std::string text = rebased.string();
  std::replace(text.begin(), text.end(), '/', '\\');  // as loop files write their folders
  return text;
}

std::string WithExtension(const std::string& path, const char* extension) {
  return std::filesystem::path(path).replace_extension(extension).string();
}


}  // namespace

TLoopDocument::TLoopDocument(TEngine& engine) : engine_(engine) {
  TSampleLoader& samples = engine_.Samples();
  // The lambda reads currentFile_ at each call, so the loader sees the file LoadLoop sets before
  // reading; it holds this, so it must not be called once the document is gone.
  samples.currentLoopFile = [this] { return currentFile_; };
  hooks.loadSample = [&samples](int channel, const std::string& storedName) {
    samples.LoadChannelSample(channel, storedName, false, false);
  };
}

// What a loaded loop sets in motion in the engine: the playing list, every channel's MIDI
// set-up, the tempo's clock and the "Loop patterns" switch.
void TLoopDocument::ApplyLoadedLoop() {
  TSequencer& sequencer = engine_.Sequencer();
  sequencer.SetPlaylistPosition(sequencer.SongPosition());
  for (int c = 0; c < engine_.Song().ChannelCount(); ++c) sequencer.SendChannelSetup(c);
  sequencer.SetTempo(engine_.Song().Tempo());
  // The file's setting is put on the button before LoopButtonClick runs, so the click acts on it.
  sequencer.SetLoopButtonDown(extras_.loopPatterns);
  sequencer.LoopButtonClick();
}

std::string TLoopDocument::DefaultLoopPath() const {
  return (std::filesystem::path(engine_.AppFolder()) / "Default" / "Default.txp").string();
}

std::string TLoopDocument::UntitledPath() const {
  return (std::filesystem::path(engine_.LoopsFolder()) / "untitled.txp").string();
}

// ---------------------------------------------------------------- the file

int TLoopDocument::ReadLoopFile(const std::string& fileName) {
  std::vector<uint8_t> data;
  // Reading fails before the song is reset, so a file that cannot be opened leaves the song
  // untouched; LoadLoop relies on that to keep the modified flag.
  if (!ReadWholeFile(fileName, data, lastError_, kMaxLoopFileSize)) return LoopCannotOpen;
  const int result = ReadLoopData(data.data(), data.size());
  lastError_ = result == LoopRead ? std::string() : "not a loop file, or a damaged one";
  return result;
}

int TLoopDocument::ReadLoopData(const uint8_t* data, size_t size) {
  TSong& song = engine_.Song();
  TAudioPause pause(song);  // the mix thread never sees a half-loaded song
  ResetLoop();
  extras_.fileVersion = 0;
  return ReadLoopImage(data, size, song, engine_.Playlist(), extras_, hooks.loadSample);
}

bool TLoopDocument::WriteLoopFile(const std::string& fileName) {
  extras_.loopPatterns = engine_.Sequencer().LoopButtonDown();
  TSong& song = engine_.Song();
  // Relative names keep naming the same files from the new folder.
  std::vector<std::pair<int, std::string>> previousNames;
  const std::filesystem::path target = LoopFolder(fileName);
  // Names are rebased only when they were read against a known folder and the target folder
  // differs; saving into the same folder writes them as they are.
  if (!sampleNamesFolder_.empty() && target != std::filesystem::path(sampleNamesFolder_)) {
    for (int c = 0; c < song.ChannelCount(); ++c) {
      std::string rebased = RebasedSampleName(song.Channel(c).sampleFileName, sampleNamesFolder_, target);
      if (rebased.empty()) continue;
      // The old names are kept so that a failed write puts them back, leaving the song naming
      // files from the folder it really lives in.
      previousNames.emplace_back(c, song.Channel(c).sampleFileName);
      song.Channel(c).sampleFileName = std::move(rebased);
    }
  }
  const std::vector<uint8_t> image = BuildLoopImage(song, engine_.Playlist(), extras_);
  if (!WriteFileReplacing(fileName, image.data(), image.size(), lastError_)) {
    for (auto& [c, name] : previousNames) song.Channel(c).sampleFileName = std::move(name);
    return false;
  }
  // The folder moves only after a successful write, matching the rebased names now in the song; an
  // empty value stays empty, so later saves do not rebase either.
  if (!sampleNamesFolder_.empty()) sampleNamesFolder_ = target.string();
  lastError_.clear();
  engine_.Song().SetModified(false);
  return true;
}

bool TLoopDocument::LoadLoop(const std::string& fileName) {
  TSong& song = engine_.Song();
  if (hooks.beforeLoad) hooks.beforeLoad();
  const bool wasModified = song.Modified();
  int result;
  {
    TAudioPause pause(song);
    const std::string previous = currentFile_;
    currentFile_ = fileName;  // the sample loader looks in the loop's folder
    result = ReadLoopFile(fileName);
    if (result != LoopRead) {
      currentFile_ = previous;
    } else {
      const int length = engine_.Playlist().SongLength();
      SetCurrentFile(fileName);
      sampleNamesFolder_ = LoopFolder(fileName).string();
      // The caption is empty only while the start-up loop loads, which stays silent.
      if (!caption_.empty() && hooks.showHint)
        hooks.showHint("Loop loaded... (" + std::to_string(length) + " patterns)");
    }
    if (result == LoopRead) ApplyLoadedLoop();
    if (hooks.afterLoad) hooks.afterLoad(result == LoopRead);
    if (result == LoopRead && extras_.info.showOnOpen && hooks.showLoopInfo) hooks.showLoopInfo();
  }
  // A file that could not be opened left the song as it was, edits included.
  song.SetModified(result == LoopCannotOpen && wasModified);
  // The error shows after the pause ends, so audio is not held paused while the dialog is open.
  if (result != LoopRead) engine_.Dialogs().ShowError(kLoopReadErrorText);
  return result == LoopRead;
}

void TLoopDocument::ResetLoop() {
  TSong& song = engine_.Song();
  TPlaylist& playlist = engine_.Playlist();
  {
    // One lock spans the whole reset, so a mixer taking the lock sees the old song or the fresh
    // one, not one half cleared.
    TSongLock lock(song.Lock());
    song.RemoveAllChannels();
    for (int i = 0; i < kMinChannels; ++i) song.AddChannel();
    playlist.Clear();
    playlist.SetLoopBackRow(0);
    extras_.info = TLoopInfo{};
    song.SetShuffle(0);
    song.ResetMainControls();
    song.SelectExclusive(0);
    engine_.Sequencer().SetPlaylistPosition(0);
  }
  if (hooks.afterReset) hooks.afterReset();
}

// ---------------------------------------------------------------- commands

void TLoopDocument::NewLoop() {
  // Cancel, including a Yes whose save failed, leaves the loop as it was.
  if (AskSaveChanges() == TDialogAnswer::Cancel) return;
  // An empty caption keeps LoadLoop's "Loop loaded" hint quiet for the default loop.
  caption_.clear();
  if (hooks.captionChanged) hooks.captionChanged(caption_);
  // With addToRecent_ off, loading the default loop adds nothing to the recent list or the open
  // dialog's name.
  addToRecent_ = false;
  std::error_code error;
  const std::string defaultLoop = DefaultLoopPath();
  if (std::filesystem::is_regular_file(defaultLoop, error)) {
    LoadLoop(defaultLoop);
  } else {
    {
      TSongLock lock(engine_.Song().Lock());
      ResetLoop();
    }
    if (hooks.relayout) hooks.relayout();
  }
  // The save target becomes untitled.txp in the loops folder without touching the caption, so
  // SaveClick goes through Save As.
  SetCurrentFile(UntitledPath());
  addToRecent_ = true;
  engine_.Song().SetModified(false);
}

bool TLoopDocument::OpenClick() {
  if (AskSaveChanges() == TDialogAnswer::Cancel) return false;
  TFileDialogOptions options;
  options.filter = kLoopFileFilter;
  options.defaultExtension = kLoopExtension;
  options.fileName = openDialogFileName_;
  // Once a file was chosen the dialog starts in that file's folder.
  if (openDialogFileName_.empty())
    options.initialFolder = engine_.LoopsFolder();
  const auto chosen = engine_.Dialogs().OpenFileName(options);
  if (!chosen) return false;
  openDialogFileName_ = *chosen;
  return LoadLoop(*chosen);
}

bool TLoopDocument::SaveClick() {
  // Any file named untitled.txp, in any folder and any letter case, goes through Save As.
  if (currentFile_.empty() || LowerCase(FileNamePart(currentFile_)) == "untitled.txp") return SaveAsClick();
  return SaveTo(currentFile_);
}

bool TLoopDocument::SaveAsClick() {
  TFileDialogOptions options;
  options.filter = kLoopFileFilter;
  options.defaultExtension = kLoopExtension;
  options.fileName = saveDialogFileName_;
  options.overwritePrompt = true;
  options.hideReadOnly = true;
  const auto chosen = engine_.Dialogs().SaveFileName(options);
  if (!chosen) return false;
  // A failed save leaves the loop attached to the file it really lives in.
  if (!SaveTo(*chosen)) return false;
  SetCurrentFile(*chosen);
  return true;
}

bool TLoopDocument::SaveTo(const std::string& fileName) {
  if (WriteLoopFile(fileName)) return true;
  engine_.Dialogs().ShowError(std::string(kLoopWriteErrorText) + "\r" + lastError_);
  return false;
}

TDialogAnswer TLoopDocument::AskSaveChanges() {
  if (!engine_.Song().Modified()) return TDialogAnswer::No;
  const TDialogAnswer answer = engine_.Dialogs().Ask("Save changes to " + FileNamePart(currentFile_) + "?",
                                                      TDialogButtons::YesNoCancel, TDialogIcon::Confirmation);
  // A Yes whose save fails or is cancelled in Save As becomes Cancel, so the caller keeps the
  // edits.
  if (answer == TDialogAnswer::Yes) return SaveClick() ? TDialogAnswer::Yes : TDialogAnswer::Cancel;
  // Any answer other than Yes or No counts as Cancel.
  return answer == TDialogAnswer::No ? TDialogAnswer::No : TDialogAnswer::Cancel;
}

void TLoopDocument::RenewCaption() {
  caption_ = extras_.info.title.empty() ? FileNamePart(currentFile_) : extras_.info.title;
  if (hooks.captionChanged) hooks.captionChanged(caption_);
}

void TLoopDocument::SetCurrentFile(const std::string& fileName) {
  currentFile_ = fileName;
  // While addToRecent_ is off, as during NewLoop, the caption, recent list and open dialog name
  // stay put; the save, MIDI and WAV names always follow.
  if (addToRecent_) {
    caption_ = extras_.info.title.empty() ? FileNamePart(fileName) : extras_.info.title;
    if (hooks.captionChanged) hooks.captionChanged(caption_);
    AddRecentFile(fileName);
    openDialogFileName_ = fileName;
  }
  saveDialogFileName_ = fileName;
  midiExportFileName_ = WithExtension(fileName, ".mid");
  wavRenderFileName_ = WithExtension(fileName, ".wav");
}

void TLoopDocument::RecentFileClick(int index) {
  if (index < 0 || index >= kRecentFileCount || recent_[static_cast<size_t>(index)].empty()) return;
  const std::string fileName = recent_[static_cast<size_t>(index)];  // loading reorders the list
  if (AskSaveChanges() == TDialogAnswer::Cancel) return;
  LoadLoop(fileName);
}

// ---------------------------------------------------------------- recent files

void TLoopDocument::AddRecentFile(const std::string& fileName) {
  // An equal entry among the first four leaves its place; the fifth falls off the end.
  auto last = recent_.end() - 1;
  // The search stops before the last slot, so a match there is handled as new. With A B C D E,
  // adding C gives C A B D E; adding X rotates E to the front and overwrites it, giving X A B C D.
  auto same = std::find(recent_.begin(), last, fileName);
  std::rotate(recent_.begin(), same == last ? last : same, same == last ? recent_.end() : same + 1);
  recent_.front() = fileName;
  if (hooks.recentFilesChanged) hooks.recentFilesChanged();
}

std::vector<TRecentMenuItem> TLoopDocument::RecentMenuItems() const {
  std::vector<TRecentMenuItem> items;
  for (int i = 0; i < kRecentFileCount; ++i) {
    const std::string& entry = recent_[static_cast<size_t>(i)];
    // Empty slots are skipped but keep their index, so slot 2 stays Alt+3 and its click index even
    // when slot 1 is empty.
    if (!entry.empty()) items.push_back({i, FileNamePart(entry), "Alt+" + std::to_string(i + 1)});
  }
  return items;
}

void TLoopDocument::LoadRecentFiles(const TSettingsStore& settings) {
  for (int i = 0; i < kRecentFileCount; ++i)
    recent_[static_cast<size_t>(i)] = settings.ReadString(kRecentKey + std::to_string(i), "");
  if (hooks.recentFilesChanged) hooks.recentFilesChanged();
}

void TLoopDocument::SaveRecentFiles(TSettingsStore& settings) const {
  for (int i = 0; i < kRecentFileCount; ++i) {
    const std::string key = kRecentKey + std::to_string(i);
    const std::string& entry = recent_[static_cast<size_t>(i)];
    // Empty slots remove their key, so an older entry does not come back on the next load.
    if (entry.empty())
      settings.Remove(key);
    else
      settings.WriteString(key, entry);
  }
}
