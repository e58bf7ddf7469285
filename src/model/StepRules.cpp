#include "model/StepRules.h"

#include <algorithm>

int ResolveRandomGroup(const TSong& song, int channelIndex, std::mt19937& random) {
  const auto& group = song.Channel(channelIndex).randomGroup;
  if (group.size() <= 1) return channelIndex;
  std::uniform_int_distribution<size_t> pick(0, group.size() - 1);
  const int chosen = group[pick(random)];
  return (chosen >= 0 && chosen < song.ChannelCount()) ? chosen : channelIndex;
}

int MidiVelocity(int channelVolume, int input, int mainVolume) {
  return std::min(127, channelVolume * input * mainVolume / 12800);
}

int MidiNoteNumber(int noteLane, int drumNote, bool pitchable, int mainPitchCents) {
  int note = noteLane + drumNote - 60;
  if (pitchable) note += mainPitchCents / 100;
  return std::clamp(note, 0, 127);
}

int MidiPan(int panLane, int channelPan) { return std::clamp(panLane + channelPan - 64, 0, 127); }

std::vector<TShortMessage> ChannelSetupMessages(const TChannel& channel, int bankMethod, bool withControllers) {
  std::vector<TShortMessage> messages;
  const uint8_t control = static_cast<uint8_t>(0xB0 + (channel.midiChannel & 15));
  const auto bank = static_cast<uint8_t>(channel.midiBank);
  const auto program = static_cast<uint8_t>(channel.midiProgram);
  if (bank < 128) {
    if (bankMethod == BankController0) {
      messages.push_back({control, 0, bank});
    } else {
      messages.push_back({control, 0, 0});
      messages.push_back({control, 32, bank});
    }
  }
  if (program < 128) messages.push_back({static_cast<uint8_t>(0xC0 + (channel.midiChannel & 15)), program, 0});
  if (channel.pan != 64) messages.push_back({control, 10, static_cast<uint8_t>(channel.pan)});
  if (withControllers)
    for (int c = 0; c < 128; ++c) {
      const auto preset = static_cast<uint8_t>(channel.controllers[static_cast<size_t>(c)]);
      if (preset < 128) messages.push_back({control, static_cast<uint8_t>(c), preset});
    }
  return messages;
}

int MidiDataBytes(uint8_t status) {
  if (status < 0x80) return 2;
  if (status < 0xF0) {
    const uint8_t kind = status & 0xF0;
    return (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
  }
  switch (status) {
    case 0xF1: case 0xF3: return 1;
    case 0xF2: return 2;
    default: return 0;
  }
}
