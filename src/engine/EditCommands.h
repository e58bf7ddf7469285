#pragma once
// The Edit and Channels menu commands on the edited pattern of the selected channels:
// the internal clipboard, shifting, random steps, humanize, selection, zipping and the
// choice of the edited pattern. Every command touches the edited pattern only.
#include <functional>
#include <random>
#include <vector>

#include "model/Humanize.h"
#include "model/SongModel.h"

class TSequencer;

enum class TEditCommand { Cut, Copy, Paste, SelectAll, ShiftLeft, ShiftRight, Random, Humanize, ZipSelected };

// What the windows do after a command. Any may be empty.
struct TEditNotifications {
  std::function<void(int channel)> rowChanged;      // repaint one step row
  std::function<void()> allRowsChanged;             // repaint every step row
  std::function<void()> stepEditorRedraw;           // the graph or keyboard editor, when visible
  std::function<void(bool enabled)> pasteEnabled;   // both Paste items
  std::function<void()> rowsLayout;                 // lay the rows out and re-lay the window
  std::function<void(int pattern)> patternShown;    // the pattern display and pad
};

// A clipboard record of a channel that was not selected at copy time carries this in its
// volume lane at step 0, a value the lane never holds; paste leaves that channel alone.
constexpr uint8_t kSkipRecordMark = 255;

class TEditCommands {
 public:
  TEditCommands(TSong& song, TSequencer& sequencer);

  // Draws for Random and Humanize; the default is seeded from the system.
  void SetRandomSource(TRandomSource random) { random_ = std::move(random); }

  // The first selected channel; else the first one not zipped; else channel 0.
  int AnchorChannel() const;

  void Cut();
  void Copy();
  void Paste();  // nothing before the first Cut or Copy
  bool PasteEnabled() const { return !clipboard_.empty(); }
  const std::vector<TPatternRecord>& Clipboard() const { return clipboard_; }

  void SelectAll();
  void SelectExclusive(int channel);
  void ShiftLeft() { Shift(-1); }
  void ShiftRight() { Shift(+1); }
  void Random();
  // With the settings the dialog left; the dialog runs this only after its OK button.
  void Humanize();
  void ZipSelected();

  // The pattern selector's change handler.
  void PatternSelectorChange(int value);

  void Run(TEditCommand command);
  // The row menu: its channel becomes the only selected one, then the command runs.
  void RunFromRowMenu(int channel, TEditCommand command);

  THumanizeSettings humanize;
  TEditNotifications notify;

 private:
  void CopyOrCut(bool cut);
  void Shift(int direction);
  void RowsChanged(const std::vector<int>& channels);

  TSong& song_;
  TSequencer& sequencer_;
  std::vector<TPatternRecord> clipboard_;  // record k belongs to channel anchor + k
  std::mt19937 generator_;
  TRandomSource random_;
};
