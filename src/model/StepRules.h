#pragma once
// The rules that turn a step into triggers and MIDI messages. Playback, the MIDI file
// export and the WAV render all use these, so they sound and play alike.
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
