#pragma once
// The open loop as a document: the loop file it came from, the values the file carries
// beside the song model (loop info, "Loop patterns"), the recent files, and the File
// menu's commands New, Open, Save and Save as. The owner of the engine owns one.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "formats/LoopFile.h"
#include "base/SettingsStore.h"
#include "base/DialogService.h"
#include "engine/Engine.h"

constexpr int kRecentFileCount = 5;
constexpr size_t kMaxLoopFileSize = size_t{512} << 20;

extern const char kLoopReadErrorText[];   // "Error while reading the TXP file.\rIt may be ..."
extern const char kLoopWriteErrorText[];  // "Error while writing the TXP file."
extern const char kLoopFileFilter[];      // "Tamborix file (*.txp)|*.txp"

// What the windows and the transport do around the document's steps. Any may be empty.
struct TLoopDocumentHooks {
  // Loads a channel's sample by its stored name (folder of the current loop, then the
  // samples folder), without renaming the channel; the engine's sample loader unless
  // replaced. Empty: only the name is kept.
  std::function<void(int channel, const std::string& storedName)> loadSample;
  // Before a load: the channel settings window shows channel 0, the channel area stops
  // repainting, the busy cursor shows.
  std::function<void()> beforeLoad;
  // After a load attempt, still inside its audio pause; the engine has already applied a
  // loaded loop (playing list, MIDI set-up, tempo, "Loop patterns"). When loaded: the main window
  // re-lays itself for the channel count and the settings window shows channel 0;
  // SetPlaylistPosition with the current position reloads the playing list; every channel's
  // volume knob, mute button and MIDI set-up (SendChannelSetup) follow the channel; SetTempo
  // applies the tempo; the main volume, pitch, resonance and cutoff sliders show their values;
  // LoopButtonClick applies "Loop patterns" (off: SelectEditedPattern of the edited pattern).
  // When not loaded, a damaged file may have left the song reset to four empty channels,
  // which the window shows. Either way the screen repaints again and the cursor returns.
  // The error box, when there is one, comes after the audio pause has ended.
  std::function<void(bool loaded)> afterLoad;
  // After ResetLoop: SetPlaylistPosition(0), "&Collect Samples..." disabled, the main
  // filter's running state cleared.
  std::function<void()> afterReset;
  std::function<void()> relayout;  // the main window re-lays itself for the channel count
  std::function<void(const std::string& text)> showHint;
  std::function<void(const std::string& caption)> captionChanged;
  std::function<void()> recentFilesChanged;  // RebuildRecentMenu
  std::function<void()> showLoopInfo;        // the loop info viewer, after a load
};

struct TRecentMenuItem {
  int index;            // 0..4 in the recent list
  std::string caption;  // the file name without folder
  std::string shortcut; // "Alt+1" ...
};

class TLoopDocument {
 public:
  explicit TLoopDocument(TEngine& engine);

  TLoopDocumentHooks hooks;

  TLoopExtras& Extras() { return extras_; }
  const TLoopExtras& Extras() const { return extras_; }
  TLoopInfo& Info() { return extras_.info; }

  // The loop file. ReadLoopFile returns LoopRead, LoopCannotOpen (the song untouched) or
  // LoopNotALoop (the song reset). WriteLoopFile replaces the file safely and clears the
  // modified flag; on failure the old file is intact, the flag stays and LastError says why.
  // Written into another folder than the loaded loop's, relative sample names that were
  // found beside the loaded loop are rewritten relative to the new folder.
  int ReadLoopFile(const std::string& fileName);
  int ReadLoopData(const uint8_t* data, size_t size);  // ResetLoop, then the image
  bool WriteLoopFile(const std::string& fileName);
  const std::string& LastError() const { return lastError_; }

  // Loads a loop as the main window does; reports a failure with the error box.
  bool LoadLoop(const std::string& fileName);
  // Four new channels, an empty playlist, no loop info, neutral main controls. Tempo, the
  // edited pattern and "Loop patterns" are kept.
  void ResetLoop();

  // File menu.
  void NewLoop();
  bool OpenClick();
  bool SaveClick();    // false when nothing was saved
  bool SaveAsClick();
  // Yes, No or Cancel; No when the song is not modified. Yes saves first, and a save that
  // fails or is cancelled answers Cancel, so the loop is never replaced unsaved.
  TDialogAnswer AskSaveChanges();
  void SetCurrentFile(const std::string& fileName);
  // After the loop info's title changed: the caption shows the title, or the file name
  // when the title is empty.
  void RenewCaption();
  void RecentFileClick(int index);

  const std::string& CurrentFile() const { return currentFile_; }
  const std::string& Caption() const { return caption_; }
  const std::array<std::string, kRecentFileCount>& RecentFiles() const { return recent_; }
  std::vector<TRecentMenuItem> RecentMenuItems() const;
  void LoadRecentFiles(const TSettingsStore& settings);
  void SaveRecentFiles(TSettingsStore& settings) const;

  // The file names other dialogs start with; they follow the current file.
  const std::string& OpenDialogFileName() const { return openDialogFileName_; }
  const std::string& SaveDialogFileName() const { return saveDialogFileName_; }
  const std::string& MidiExportFileName() const { return midiExportFileName_; }
  const std::string& WavRenderFileName() const { return wavRenderFileName_; }
  void SetWavRenderFileName(const std::string& fileName) { wavRenderFileName_ = fileName; }

  std::string DefaultLoopPath() const;   // Default/Default.txp in the application folder
  std::string UntitledPath() const;      // Loops/untitled.txp in the application folder

 private:
  void ApplyLoadedLoop();
  bool SaveTo(const std::string& fileName);
  void AddRecentFile(const std::string& fileName);

  TEngine& engine_;
  TLoopExtras extras_;
  std::string lastError_;
  std::string currentFile_;
  std::string sampleNamesFolder_;  // where the song's relative sample names were found
  std::string caption_;
  bool addToRecent_ = true;
  std::array<std::string, kRecentFileCount> recent_;
  std::string openDialogFileName_;
  std::string saveDialogFileName_ = "untitled";
  std::string midiExportFileName_ = "untitled";
  std::string wavRenderFileName_ = "untitled";
};
