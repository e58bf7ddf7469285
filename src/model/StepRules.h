#pragma once
// The rules that turn a step into triggers, voices and MIDI messages. Playback, the MIDI
// file export and the WAV render all use these, so they sound and play alike.
#include <cstdint>
#include <random>
#include <vector>

#include "model/SongModel.h"

// A step of channel c with velocity v (its volume lane) and mix m (its mix lane): the
// channel itself gets v, or, when it mixes into another channel, the target gets
// m * v / 127 and the channel keeps the rest.
template <class Trigger>
void SplitStepVelocity(const TChannel& channel, int channelIndex, int velocity, int mix, Trigger&& trigger) {
  if (channel.mixTarget == channelIndex || mix == 0) {
    trigger(channelIndex, velocity);
    return;
  }
  const int part = mix * velocity / 127;
  trigger(channel.mixTarget, part);
  if (part < velocity) trigger(channelIndex, velocity - part);
}

// A channel with a random group plays one of its members, picked uniformly.
int ResolveRandomGroup(const TSong& song, int channelIndex, std::mt19937& random);

// MIDI velocity of a note: volume x input x main volume / 12800, at most 127.
int MidiVelocity(int channelVolume, int input, int mainVolume);
// The note a channel sends for a step: the note lane moves the drum note; a pitchable
// channel follows the main pitch in whole semitones. Kept within 0..127.
int MidiNoteNumber(int noteLane, int drumNote, bool pitchable, int mainPitchCents);
// The pan controller value of a step.
int MidiPan(int panLane, int channelPan);

// ---------------------------------------------------------------- step -> voice

// When a step sounds: odd steps come later by the swing, shuffle / 256 of a step.
struct TStepTime {
  int step;            // 0..15
  int64_t unswung;     // frames, on the step clock
  int64_t start;       // frames, with the swing
  uint32_t swing;      // frames
  int64_t stepLength;  // frames
};
TStepTime StepTime(int step, int64_t unswungTime, int shuffle, int64_t stepLength);

// One voice a step starts: the first, or one of its echoes.
struct TStepVoice {
  int64_t start;     // frames
  int64_t length;    // output frames at the voice's pitch
  int32_t volume;    // 65536 = unity
  int pan;           // 0..127, 64 = centre
  int cents;         // pitch change; the echoes add to it
  float cutoff;      // filter coefficient, 1 = open
  float resonance;   // 0 = none
  int32_t cutKey;    // cuts the voices cut by this key; 0 = none
  int32_t cutByKey;  // cut by voices of this key; 0 = never
};

// Output frames of a sample of `length` frames played `cents` higher.
int64_t PitchedLength(int64_t length, int cents);
// A cut group (1..99, 0 = none) as a voice key; each echo takes the next key.
int32_t CutKey(int group);
// The voice of a step of `lanes` (the channel whose step it is) that sounds `channel`
// (itself, its mix target, or a member of a random group) at a velocity 0..127.
TStepVoice StepVoice(const TChannel& channel, const TChannel& lanes, int pattern, const TStepTime& time,
                     int velocity, int mainPitchCents);
// Echoes of a step voice: none unless the delay has feedback.
int EchoCount(const TChannel& channel);
// Echo `echo` (1..EchoCount) made from the one before it (the step voice for echo 1).
TStepVoice EchoVoice(const TChannel& channel, const TStepVoice& previous, int echo, const TStepTime& time);
// A channel's sample played at once from `start`, with neither filter nor cut group.
TStepVoice PreviewVoice(const TChannel& channel, int64_t start, int64_t stepLength);

// ---------------------------------------------------------------- step -> MIDI

struct TShortMessage {
  uint8_t status, data1, data2;
  bool operator==(const TShortMessage&) const = default;
};

enum TBankSelectMethod : int { BankController0 = 0, BankController32 = 1 };

// A channel's set-up on its MIDI channel: bank, program, pan (when not centred), then
// every controller preset. Without controllers, only the first three.
std::vector<TShortMessage> ChannelSetupMessages(const TChannel& channel, int bankMethod, bool withControllers = true);

// Number of data bytes that follow a status byte in a short MIDI message.
int MidiDataBytes(uint8_t status);
