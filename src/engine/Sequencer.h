#pragma once
// The step clock the user sees, the transport and the MIDI output of steps.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include "dsp/Mixer.h"
#include "model/Playlist.h"
#include "model/SongModel.h"
#include "devices/ThreadTimer.h"

class TMidiOutput;
class TMidiInput;
class THostLink;
class TDialogService;

// Who clicked: a left click on the start button rewinds on stop; the space bar, a right
// click and the mode switches (the main window) pause.
enum class TSender { StartButton, MainWindow };

struct TSequencerNotifications {
  std::function<void(int step)> ledPosition;                    // every row's position LED; -1 = off
  std::function<void(int oldPosition, int newPosition)> songPositionChanged;  // playlist rows
  std::function<void(int oldPattern, int newPattern)> editedPatternChanged;   // playlist columns
  std::function<void()> ledCellsChanged;
  std::function<void()> stepEditorRedraw;
  std::function<void(bool down)> startButtonChanged;  // the transport message moved it
  std::function<void(int bpm)> tempoShown;
  std::function<void()> clockModeChanged;             // menu checks and enabled states
  std::function<void(bool midiPage)> showDeviceSettings;  // a device failed to open
};

constexpr std::array<int, 7> kTempoPresets = {120, 125, 130, 135, 140, 145, 150};

// Which clock moves the steps: the timer thread, which also sends MIDI, or the mixer.
enum class TClockMode { Midi, Wav };

class TSequencer : public TMixerTransport {
 public:
  TSequencer(TSong& song, TPlaylist& playlist, TMixer& mixer, TMidiOutput& midiOut, TMidiInput& midiIn,
             THostLink& host, TDialogService& dialogs);
  ~TSequencer() override;

  // Tempo
  void SetTempo(int bpm);

  // The clock
  void StepAdvance() override;
  bool LoopPatterns() const override { return loopDown_; }
  bool WavOnly() const override { return wavMode_; }
  void TriggerStep();
  void TriggerChannelMidi(int channel, int step);
  void SendChannelNote(int channelIndex, int velocity, int lanesChannel, int step);

  // Transport. The start and loop buttons' down states live here; the window shows them.
  bool StartButtonDown() const { return startDown_; }
  void SetStartButtonDown(bool down) { startDown_ = down; }
  void StartButtonClick(TSender sender);
  // The space bar, a right click on the start button: toggle and pause.
  void ToggleStart(TSender sender = TSender::MainWindow);
  bool LoopButtonDown() const { return loopDown_; }
  void SetLoopButtonDown(bool down) { loopDown_ = down; }
  void LoopButtonClick();
  void ToggleLoop();

  void SetPlaylistPosition(int n);
  void JumpToPosition(int n);
  void SelectEditedPattern(int pattern);

  // Clock mode: MIDI mode (the timer clock sends MIDI) or WAV mode (the mixer's clock).
  bool WavMode() const { return wavMode_; }
  void SetClockMode(TClockMode mode);  // stops playback first
  bool MidiSync() const { return midiSync_; }
  bool SyncOptionEnabled() const { return !wavMode_; }
  void SyncOptionClick();
  // The MIDI input's short messages, on its own thread.
  void MidiSyncInput(uint32_t message);

  void Panic();

  // Handlers of the posted messages, run on the user-interface thread.
  void HandlePositionMessage();
  void HandleTransportMessage(intptr_t playing);

  // Devices, chosen by their index in the settings lists: the output list is the
  // program's own port, the system's ports, then "-none-"; the input list is the
  // system's ports, then "-none-".
  int MidiOutputSelection() const { return outputSelection_; }
  void SetMidiOutputSelection(int index) { outputSelection_ = index; }
  int MidiInputSelection() const { return inputSelection_; }
  void SetMidiInputSelection(int index) { inputSelection_ = index; }
  bool OpenMidiOutput();
  bool OpenMidiInput();
  void CloseMidiInput();
  int BankSelectMethod() const { return bankMethod_; }
  void SetBankSelectMethod(int method) { bankMethod_ = method; }
  void SendChannelSetup(int channel, bool withControllers = true);

  // Read under the song lock.
  int Step() const { return step_; }
  int SongPosition() const { return songPosition_; }
  int PlayingPattern() const { return playingPattern_; }
  const TPatternList& PlayingList() const { return playingList_; }
  uint32_t MidiClockCounter() const { return clockCounter_; }
  const TThreadTimer& LoopTimer() const { return loopTimer_; }

  void SeedRandom(uint32_t seed) { random_.seed(seed); }
  std::mt19937& Random() { return random_; }

  TSequencerNotifications notify;

 private:
  void Start();
  void Stop(TSender sender);
  void LedsOff();
  void StopForModeChange();
  void OnTimerTick();
  void MidiStart(bool rewind);
  void MidiStop();

  TSong& song_;
  TPlaylist& playlist_;
  TMixer& mixer_;
  TMidiOutput& midiOut_;
  TMidiInput& midiIn_;
  THostLink& host_;
  TDialogService& dialogs_;
  TThreadTimer loopTimer_;

  // Guarded by the song lock.
  // Read by the position message without the song lock: a render holds the lock for its
  // whole length while it waits for the user-interface thread.
  std::atomic<int> step_{-1};
  int playingPattern_ = 1;
  TPatternList playingList_;
  int songPosition_ = 0;
  std::atomic<bool> timerClockRunning_{false};  // read by a late tick before it takes the lock
  uint32_t clockCounter_ = 0;
  std::mt19937 random_{0x7A3B0F1Du};

  std::atomic<bool> positionMessageHandled_{true};
  bool startDown_ = false;
  std::atomic<bool> loopDown_{false};  // read by the mix thread
  std::atomic<bool> wavMode_{false};
  std::atomic<bool> midiSync_{false};
  int outputSelection_ = 0;
  int inputSelection_ = 0;
  int bankMethod_ = 0;
};
