/*
 * Pure functions that turn a channel's step data and settings into timed voices and MIDI short
 * messages. None of them keeps state, and the random group draws from the caller's generator.
 * StepTime feeds StepVoice, and EchoVoice builds echo 1 from that voice and each later echo from
 * the one before. Because of that chain, the echo pan, pitch, filter and volume changes compound
 * from echo to echo.
 */
#include "model/StepRules.h"

#include <algorithm>
#include <cmath>
#include <numbers>

int ResolveRandomGroup(const TSong& song, int channelIndex, std::mt19937& random) {
  const auto& group = song.Channel(channelIndex).randomGroup;
  // An empty or one-entry group plays the channel itself, and so does a picked member that lies
  // outside the song; entry 0, the channel itself, is one of the choices.
  if (group.size() <= 1) return channelIndex;
  std::uniform_int_distribution<size_t> pick(0, group.size() - 1);
  const int chosen = group[pick(random)];
  return (chosen >= 0 && chosen < song.ChannelCount()) ? chosen : channelIndex;
}

TStepTime StepTime(int step, int64_t unswungTime, int shuffle, int64_t stepLength) {
  // Swing is shuffle/256 of a step, added only to odd steps. At 140 bpm a step is 661500/140 =
  // 4725 frames, so shuffle 64 gives 64 * 4725 >> 8 = 1181 frames.
  const uint32_t swing = static_cast<uint32_t>(shuffle * stepLength) >> 8;
  return {step, unswungTime, (step & 1) ? unswungTime + swing : unswungTime, swing, stepLength};
}

int64_t PitchedLength(int64_t length, int cents) {
  if (cents == 0) return length;
  // Each 1200 cents halves the output length: 44100 frames at +1200 cents play for 22050.
  const long double ratio = std::pow(2.0L, static_cast<long double>(cents) * (1.0L / 1200.0L));
  return static_cast<int64_t>(static_cast<long double>(length) / ratio);
}

// Groups sit 512 apart, so echoes, which add one to the key each time, stay in their group's
// block: group 3 gives 1536 and its first echo 1537.
int32_t CutKey(int group) { return group * 512; }

TStepVoice StepVoice(const TChannel& channel, const TChannel& lanes, int pattern, const TStepTime& time,
                     int velocity, int mainPitchCents) {
  const int s = time.step;
  TStepVoice v;
  v.start = time.start;
  // Volume 100 at velocity 127 gives 100 * 127 * 65536 / 12700 = 65536, which is unity.
  v.volume = static_cast<int32_t>(static_cast<int64_t>(channel.volume) * velocity * 65536 / 12700);
  v.pan = std::clamp(lanes.Lane(pattern, LanePan, s) + channel.pan - 64, 0, 127);
  v.cents = 0;
  // A stretched sample lasts `stretch` steps and ignores every pitch source, so cents stay 0.
  if (channel.stretch != 0) {
    v.length = channel.stretch * time.stepLength;
  } else {
    // Pitch lane 120 and a note lane equal to the middle note are neutral. Pitch lane 130 with
    // note 62 over middle 60 gives 100 + 200 = 300 cents, plus the main pitch when the channel is
    // pitchable.
    v.cents = (channel.pitchable ? mainPitchCents : 0) + (lanes.Lane(pattern, LanePitch, s) - 120) * 10 +
              (lanes.Lane(pattern, LaneNote, s) - channel.middleNote) * 100;
    v.length = PitchedLength(channel.sample.playLength, v.cents);
  }
  const int resonanceLane = lanes.Lane(pattern, LaneResonance, s);
  const int cutoffLane = lanes.Lane(pattern, LaneCutoff, s);
  // A lane value of 0 leaves the filter off. Otherwise, for example, lane 128 gives resonance cos
  // 0 = 1 and cutoff 1 - cos 0 = 0.
  v.resonance = resonanceLane != 0 ? static_cast<float>(std::cos((128 - resonanceLane) * std::numbers::pi / 256)) : 0.0f;
  v.cutoff = cutoffLane != 0 ? static_cast<float>(1 - std::cos((128 - cutoffLane) * std::numbers::pi / 256)) : 1.0f;
  v.cutKey = CutKey(channel.sample.cutGroup);
  v.cutByKey = CutKey(channel.sample.cutByGroup);
  return v;
}

int EchoCount(const TChannel& channel) { return channel.delayFeedback > 0 ? channel.echoes : 0; }

TStepVoice EchoVoice(const TChannel& channel, const TStepVoice& previous, int echo, const TStepTime& time) {
  TStepVoice v = previous;
  // Feedback 64 halves the volume with each echo; 0x100000, sixteen times unity, caps the growth
  // when feedback is above 128.
  v.volume = static_cast<int32_t>(
      std::min<int64_t>(0x100000, static_cast<int64_t>(v.volume) * channel.delayFeedback / 128));
  // Pan and pitch offsets add to the previous echo's, so they move further with each echo.
  v.pan = std::clamp(v.pan + channel.delayPan - 128, 0, 127);
  if (channel.delayPitch != 120 && channel.stretch == 0) {
    v.cents += (channel.delayPitch - 120) * 10;
    v.length = PitchedLength(channel.sample.playLength, v.cents);
  }
  // The filter opens or closes by the delay's settings, 128 leaving it as it is. The
  // resonance is scaled in single precision first, as it always has been.
  if (const int d = channel.delayResonance; d != 128) {
    const float r = v.resonance;
    // Below 128 the resonance scales toward 0, and above 128 it moves toward 1: d = 192 on 0.5
    // gives 1 - 0.5 * 64/128 = 0.75.
    const double changed = d < 128 ? r * d / 128.0 : 1 - (1 - static_cast<double>(r)) * (256 - d) / 128.0;
    v.resonance = static_cast<float>(std::clamp(changed, 0.0, 1.0));
  }
  if (const int d = channel.delayCutoff; d != 128) {
    const double c = v.cutoff;
    // Above 128 the cutoff closes toward 0, and below 128 it opens toward 1: d = 64 on 0.5 gives 1
    // - 0.5 * 64/128 = 0.75.
    const double changed = d > 128 ? (256 - d) * c / 128.0 : 1 - (1 - c) * d / 128.0;
    v.cutoff = static_cast<float>(std::clamp(changed, 0.0, 1.0));
  }
  // Each echo's keys step one past the previous voice's, while a key of 0 stays 0.
  if (v.cutKey != 0) ++v.cutKey;
  if (v.cutByKey != 0) ++v.cutByKey;
  // Echoes that follow the shuffle take the swing of the step they land on.
  int64_t base = time.start;
  if (channel.delayFollowsShuffle)
    base = time.unswung + ((((echo * channel.delayTime) >> 4) + time.step) & 1 ? time.swing : 0);
  // delayTime counts sixteenths of a step: with 4725-frame steps and delay 48, echo 2 starts 2 *
  // 4725 * 48 >> 4 = 28350 frames after base.
  const uint32_t offset = static_cast<uint32_t>(echo * time.stepLength * channel.delayTime) >> 4;
  v.start = base + offset;
  return v;
}

TStepVoice PreviewVoice(const TChannel& channel, int64_t start, int64_t stepLength) {
  TStepVoice v{};
  v.start = start;
  v.length = channel.stretch != 0 ? channel.stretch * stepLength : channel.sample.playLength;
  // Volume 127 gives 65536, unity; no velocity or main volume is applied.
  v.volume = channel.volume * 65536 / 127;
  v.pan = channel.pan;
  v.cutoff = 1.0f;
  v.resonance = 0.0f;
  v.cutKey = v.cutByKey = -1;
  return v;
}

int MidiVelocity(int channelVolume, int input, int mainVolume) {
  // Volume 100, input 127 and main volume 128 give 100 * 127 * 128 / 12800 = 127.
  return std::min(127, channelVolume * input * mainVolume / 12800);
}

int MidiNoteNumber(int noteLane, int drumNote, bool pitchable, int mainPitchCents) {
  int note = noteLane + drumNote - 60;
  // Integer division truncates toward zero: +250 cents moves the note up 2 semitones, and -150
  // moves it down 1.
  if (pitchable) note += mainPitchCents / 100;
  return std::clamp(note, 0, 127);
}

int MidiPan(int panLane, int channelPan) { return std::clamp(panLane + channelPan - 64, 0, 127); }

std::vector<TShortMessage> ChannelSetupMessages(const TChannel& channel, int bankMethod, bool withControllers) {
  std::vector<TShortMessage> messages;
  const uint8_t control = static_cast<uint8_t>(0xB0 + (channel.midiChannel & 15));
  // The -1 meaning none casts to 255, so the < 128 tests below skip an unset bank, program or
  // controller.
  const auto bank = static_cast<uint8_t>(channel.midiBank);
  const auto program = static_cast<uint8_t>(channel.midiProgram);
  if (bank < 128) {
    // The controller 0 method sends the bank in one message; the other method sets controller 0 to
    // 0 and sends the bank in controller 32.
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
  // Bytes below 0x80 are counted as two data bytes.
  if (status < 0x80) return 2;
  if (status < 0xF0) {
    const uint8_t kind = status & 0xF0;
    // Program change and channel pressure carry one data byte, and the other channel messages
    // carry two.
    return (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
  }
  // Among system messages, 0xF1 and 0xF3 carry one byte, 0xF2 carries two, and the rest carry
  // none.
  switch (status) {
    case 0xF1: case 0xF3: return 1;
    case 0xF2: return 2;
    default: return 0;
  }
}
