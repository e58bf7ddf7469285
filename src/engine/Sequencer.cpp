/*
 * Advances a sixteen-step clock and turns each step into MIDI output. The timer thread, the MIDI
 * input's clock or the mixer calls StepAdvance, which moves step_ and, at a pattern's end with the
 * loop down, the playlist row. Whenever the transport, the loop or the pattern changes, the
 * mixer's own clock (called ahead here) is kept in line with the playing patterns and position,
 * under the song lock. The toggles or setters set the start and loop flags first, and the click
 * handlers act on them. The user-interface thread learns of steps and transport changes through
 * posted messages and the notify callbacks.
 */
#include "engine/Sequencer.h"

#include "dsp/Mixer.h"
#include "devices/MidiIn.h"
#include "devices/MidiOut.h"
#include "base/DialogService.h"
#include "base/HostLink.h"
#include "model/StepRules.h"

TSequencer::TSequencer(TSong& song, TPlaylist& playlist, TMixer& mixer, TMidiOutput& midiOut, TMidiInput& midiIn,
                       THostLink& host, TDialogService& dialogs)
    : song_(song),
      playlist_(playlist),
      mixer_(mixer),
      midiOut_(midiOut),
      midiIn_(midiIn),
      host_(host),
      dialogs_(dialogs),
      loopTimer_(host) {
  // Until a loop or a pattern is chosen, the edited pattern plays.
  playingList_.Assign({song_.EditedPattern()});
  loopTimer_.SetHighestPriority(true);
  loopTimer_.SetInterval(song_.TimerInterval());
  loopTimer_.OnTimer = [this] { OnTimerTick(); };
  // Registers as the mixer's transport, so the mixer can call StepAdvance, LoopPatterns and
  // WavOnly; the destructor unregisters before anything else.
  mixer_.SetTransport(this);
}

TSequencer::~TSequencer() {
  mixer_.SetTransport(nullptr);
  loopTimer_.SetEnabled(false);
  midiIn_.Close();
}

void TSequencer::SetTempo(int bpm) {
  bpm = ClampInt(bpm, kMinTempo, kMaxTempo);
  // 15000/bpm is one sixteenth-note step in milliseconds (60000 per minute over four steps per
  // beat): 120 bpm gives 125.
  loopTimer_.SetInterval(15000 / bpm);
  {
    TSongLock lock(song_.Lock());
    song_.StoreTempo(bpm);
  }
  if (notify.tempoShown) notify.tempoShown(bpm);
  song_.SetModified();
}

// ------------------------------------------------------------------ the clock

void TSequencer::OnTimerTick() {
  // A tick already on its way when the clock stopped does nothing. It looks before taking
  // the song lock: a render started meanwhile holds the lock while it waits for this thread.
  if (!timerClockRunning_) return;
  {
    TSongLock lock(song_.Lock());
    if (!timerClockRunning_) return;
  }
  StepAdvance();
}

void TSequencer::StepAdvance() {
  {
    TSongLock lock(song_.Lock());
    // On the last step with the loop down, the next playlist row is chosen before the wrap, so
    // step 0 plays the new row's patterns.
    if (step_ == 15 && loopDown_) SetPlaylistPosition(songPosition_ + 1);
    // The mask wraps 15 to 0 and takes a rewound -1 to 0, so the first step after a start or
    // rewind is always 0.
    step_ = (step_ + 1) & 15;
  }
  TriggerStep();
}

void TSequencer::TriggerStep() {
  if (!wavMode_) {
    TSongLock lock(song_.Lock());
    // Patterns are sent from last to first, which leaves playingPattern_ on the list's first
    // entry: for {3, 5}, pattern 5 goes out, then 3, and 3 stays.
    for (int i = playingList_.Count() - 1; i >= 0; --i) {
      playingPattern_ = playingList_[i];
      for (int c = 0; c < song_.ChannelCount(); ++c) TriggerChannelMidi(c, step_);
    }
  }
  // A new position message is posted only once HandlePositionMessage has handled the previous one,
  // so a slow user-interface thread is not flooded.
  if (positionMessageHandled_.exchange(false)) host_.PostMessage(MsgPosition, 0);
}

void TSequencer::TriggerChannelMidi(int channel, int step) {
  const TChannel& ch = song_.Channel(channel);
  // A channel that is off, has a negative drum note, meets the rewound step -1 or has nothing set
  // at this step sends nothing.
  if (!ch.on || ch.drumNote < 0 || step < 0 || !ch.GetStep(playingPattern_, step)) return;
  const int velocity = ch.Lane(playingPattern_, LaneVolume, step);
  const int mix = ch.Lane(playingPattern_, LaneMix, step);
  SplitStepVelocity(ch, channel, velocity, mix,
                    [&](int target, int part) { SendChannelNote(target, part, channel, step); });
}

void TSequencer::SendChannelNote(int channelIndex, int velocity, int lanesChannel, int step) {
  // The sounding channel may differ from channelIndex, because ResolveRandomGroup picks it using
  // random_; the note and pan lanes still come from lanesChannel.
  const int index = ResolveRandomGroup(song_, channelIndex, random_);
  TChannel& d = song_.Channel(index);
  if (d.drumNote < 0) return;
  const TChannel& lanes = song_.Channel(lanesChannel);
  const auto midiChannel = static_cast<uint8_t>(d.midiChannel & 15);
  const auto vel = static_cast<uint8_t>(MidiVelocity(d.volume, velocity, song_.MainVolume()));
  // 255 marks that no note has been sent yet; otherwise the previous note gets a note-off (0x80)
  // before the new one starts.
  if (d.lastNoteSent != 255) midiOut_.PutShort(0x80 | midiChannel, d.lastNoteSent, vel);
  const auto note = static_cast<uint8_t>(
      MidiNoteNumber(lanes.Lane(playingPattern_, LaneNote, step), d.drumNote, d.pitchable, song_.MainPitch()));
  d.lastNoteSent = note;
  // Controller 10 is MIDI pan, sent before the note-on so the note starts at the step's pan.
  midiOut_.PutShort(0xB0 | midiChannel, 10,
                    static_cast<uint8_t>(MidiPan(lanes.Lane(playingPattern_, LanePan, step), d.pan)));
  midiOut_.PutShort(0x90 | midiChannel, note, vel);
  d.dots[static_cast<size_t>(step)].store(288, std::memory_order_relaxed);
  d.dots[kStepsPerPattern].store(320, std::memory_order_relaxed);
}

// ------------------------------------------------------------------ transport

void TSequencer::StartButtonClick(TSender sender) {
  // startDown_ already holds the new state: down starts playback and up stops it.
  if (startDown_)
    Start();
  else
    Stop(sender);
}

void TSequencer::ToggleStart(TSender sender) {
  startDown_ = !startDown_;
  StartButtonClick(sender);
}

void TSequencer::Start() {
  TSongLock lock(song_.Lock());
  TMixClock& ahead = mixer_.Clock();
  if (!loopDown_) {
    ahead.patterns.Assign({song_.EditedPattern()});
    ahead.currentPattern = song_.EditedPattern();
  } else {
    ahead.currentPattern = playlist_.PatternsAtPosition(ahead.songPosition, ahead.patterns);
  }
  // In WAV mode the mixer does the stepping; under MIDI sync playback starts at once and waits for
  // external clocks; otherwise the timer thread steps. Setting step_ to -1 makes the first advance
  // land on 0.
  if (wavMode_) {
    step_ = -1;
    mixer_.StartSequence(false);
  } else if (midiSync_) {
    MidiStart(true);
  } else {
    step_ = -1;
    timerClockRunning_ = true;
    loopTimer_.SetEnabled(true);
    mixer_.StartSequence(false);
  }
}

void TSequencer::Stop(TSender sender) {
  {
    TSongLock lock(song_.Lock());
    // Under MIDI sync the stop goes out as a transport message, and HandleTransportMessage later
    // clears the step and the LEDs.
    if (!wavMode_ && midiSync_) {
      MidiStop();
    } else {
      mixer_.Clock().playing = false;
      if (!wavMode_) {
        // This is cleared under the lock, so a tick already on its way returns when OnTimerTick
        // checks it.
        timerClockRunning_ = false;
        loopTimer_.SetEnabled(false);
      }
      step_ = -1;
      LedsOff();
    }
    // Only a left click on the start button rewinds both position counters; a pause keeps them.
    if (sender == TSender::StartButton) {
      SetPlaylistPosition(0);
      mixer_.Clock().songPosition = 0;
    }
  }
}

void TSequencer::LedsOff() {
  if (notify.ledPosition) notify.ledPosition(-1);
}

void TSequencer::LoopButtonClick() {
  TSongLock lock(song_.Lock());
  // loopDown_ already holds the new state; the sounding voices are cleared in either case.
  mixer_.ClearVoices();
  TMixClock& ahead = mixer_.Clock();
  if (loopDown_) {
    SetPlaylistPosition(0);
    step_ = -1;
    ahead.songPosition = 0;
    ahead.currentPattern = playlist_.PatternsAtPosition(0, ahead.patterns);
    ahead.step = -1;
  } else {
    // With the loop up, the edited pattern plays again, and position -1 marks that no playlist row
    // is playing.
    SelectEditedPattern(song_.EditedPattern());
    const int old = songPosition_;
    songPosition_ = -1;
    if (notify.songPositionChanged) notify.songPositionChanged(old, -1);
    ahead.songPosition = -1;
    ahead.currentPattern = song_.EditedPattern();
  }
}

void TSequencer::ToggleLoop() {
  loopDown_ = !loopDown_;
  LoopButtonClick();
}

void TSequencer::SetPlaylistPosition(int n) {
  TSongLock lock(song_.Lock());
  const int old = songPosition_;
  songPosition_ = playlist_.WrapPosition(n);
  // Only in loop mode does the row decide what plays; in pattern mode the playing list stays on
  // the edited pattern.
  if (loopDown_) {
    playingPattern_ = playlist_.PatternsAtPosition(songPosition_, playingList_);
    if (notify.ledCellsChanged) notify.ledCellsChanged();
  }
  if (old != songPosition_ && notify.songPositionChanged) notify.songPositionChanged(old, songPosition_);
}

void TSequencer::JumpToPosition(int n) {
  TSongLock lock(song_.Lock());
  SetPlaylistPosition(n);
  TMixClock& ahead = mixer_.Clock();
  ahead.songPosition = songPosition_;
  // In loop mode both clocks restart the new row from before step 0.
  if (loopDown_) {
    ahead.currentPattern = playingPattern_;
    ahead.patterns = playingList_;
    step_ = -1;
    ahead.step = -1;
  }
}

void TSequencer::SelectEditedPattern(int pattern) {
  pattern = ClampInt(pattern, kFirstPattern, kLastPattern);
  const int old = song_.EditedPattern();
  if (pattern != old) {
    song_.StoreEditedPattern(pattern);
    if (notify.editedPatternChanged) notify.editedPatternChanged(old, pattern);
  }
  {
    TSongLock lock(song_.Lock());
    // In loop mode the playlist decides what plays, so only the LED cells change; otherwise both
    // clocks switch to the new pattern at once.
    if (loopDown_) {
      if (notify.ledCellsChanged) notify.ledCellsChanged();
    } else {
      playingPattern_ = pattern;
      playingList_.Assign({pattern});
      mixer_.Clock().currentPattern = pattern;
      mixer_.Clock().patterns.Assign({pattern});
    }
  }
  if (notify.stepEditorRedraw) notify.stepEditorRedraw();
}

// ------------------------------------------------------------------ clock mode and sync

void TSequencer::StopForModeChange() {
  // Only a running transport is stopped, and as a pause with the MainWindow sender, so the
  // playlist position is kept.
  if (!startDown_) return;
  startDown_ = false;
  StartButtonClick(TSender::MainWindow);
}

void TSequencer::SetClockMode(TClockMode mode) {
  StopForModeChange();
  wavMode_ = mode == TClockMode::Wav;
  if (notify.clockModeChanged) notify.clockModeChanged();
}

void TSequencer::SyncOptionClick() {
  midiSync_ = !midiSync_;
  // Turning sync on stops playback and opens the input that delivers start and clock messages;
  // turning it off only closes that input.
  if (midiSync_) {
    StopForModeChange();
    OpenMidiInput();
  } else {
    CloseMidiInput();
  }
  if (notify.clockModeChanged) notify.clockModeChanged();
}

void TSequencer::MidiStart(bool rewind) {
  mixer_.StartSequence(true);
  if (rewind) step_ = -1;
  // After the increment the counter reads 6, and 6 % 6 == 0 advances at once; after that a step
  // follows every sixth clock.
  clockCounter_ = 5;  // the next clock advances a step at once
  mixer_.Clock().playing = true;
  host_.PostMessage(MsgTransport, 1);
}

void TSequencer::MidiStop() {
  mixer_.Clock().playing = false;
  host_.PostMessage(MsgTransport, 0);
}

void TSequencer::MidiSyncInput(uint32_t message) {
  if (!midiSync_) return;
  TSongLock lock(song_.Lock());
  switch (message) {
    case 248:  // timing clock: 24 per quarter note, so 6 per step
      ++clockCounter_;
      // Clocks are counted even while stopped, but only a playing clock advances the step.
      if (mixer_.Clock().playing && clockCounter_ % 6 == 0) StepAdvance();
      break;
    case 250:  // start
      // Start rewinds to before step 0; continue keeps the current step.
      MidiStart(true);
      break;
    case 251:  // continue
      MidiStart(false);
      break;
    case 252:  // stop
      MidiStop();
      break;
    default:
      break;
  }
}

void TSequencer::Panic() {
  // Sends controller 120 (All Sound Off) on all 16 MIDI channels, then clears the mixer's voices.
  for (uint8_t channel = 0; channel < 16; ++channel) midiOut_.PutShort(0xB0 | channel, 120, 0);
  mixer_.ClearVoices();
}

// ------------------------------------------------------------------ posted messages

void TSequencer::HandlePositionMessage() {
  // step_ is read without the song lock; setting the flag afterwards lets TriggerStep post the
  // next message.
  const int step = step_;
  if (notify.ledPosition) notify.ledPosition(step);
  positionMessageHandled_ = true;
}

void TSequencer::HandleTransportMessage(intptr_t playing) {
  startDown_ = playing == 1;
  if (notify.startButtonChanged) notify.startButtonChanged(startDown_);
  if (!startDown_) {
    TSongLock lock(song_.Lock());
    mixer_.Clock().playing = false;
    step_ = -1;
    LedsOff();
  }
}

// ------------------------------------------------------------------ devices

bool TSequencer::OpenMidiOutput() {
  midiOut_.Close();
  // With 3 system ports, index 0 gives SetDeviceID(-1), indices 1..3 give 0..2, and 4 is "-none-".
  const int noneEntry = midiOut_.DeviceCount() + 1;
  // "-none-", or any index outside the list, counts as success and leaves the port closed.
  if (outputSelection_ < 0 || outputSelection_ >= noneEntry) return true;  // "-none-"
  std::string error;
  try {
    midiOut_.SetDeviceID(outputSelection_ - 1);
    if (midiOut_.Open()) return true;
    error = midiOut_.LastErrorText();
  } catch (const EmidioutputError& e) {
    error = e.what();
  }
  // A failed open and a thrown error both end here: the error is shown and the device settings are
  // offered.
  dialogs_.ShowError(error);
  if (notify.showDeviceSettings) notify.showDeviceSettings(false);
  return false;
}

bool TSequencer::OpenMidiInput() {
  midiIn_.Close();
  // Input indices map straight to device IDs; the index equal to DeviceCount is "-none-".
  if (inputSelection_ < 0 || inputSelection_ >= midiIn_.DeviceCount()) return true;  // "-none-"
  std::string error;
  try {
    midiIn_.SetDeviceID(inputSelection_);
    // Incoming messages arrive on the input's thread through MidiSyncInput, which takes the song
    // lock itself.
    if (midiIn_.Open([this](uint32_t message) { MidiSyncInput(message); })) {
      midiIn_.Start();
      return true;
    }
    error = midiIn_.LastErrorText();
  } catch (const EMidiInputError& e) {
    error = e.what();
  }
  dialogs_.ShowError(error);
  if (notify.showDeviceSettings) notify.showDeviceSettings(true);
  return false;
}

void TSequencer::CloseMidiInput() {
  try {
    midiIn_.Close();
  } catch (const EMidiInputError& e) {
    dialogs_.ShowError(e.what());
  }
}

void TSequencer::SendChannelSetup(int channel, bool withControllers) {
  for (const auto& m : ChannelSetupMessages(song_.Channel(channel), bankMethod_, withControllers))
    midiOut_.PutShort(m.status, m.data1, m.data2);
}
