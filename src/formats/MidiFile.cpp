/*
 * Builds a Standard MIDI File image of the whole song or one pattern, then saves it.
 * BuildMidiExport writes the file header and a single track through TTrackWriter, which keeps an
 * absolute tick and turns it into delta times. For each step it sends pan and note-on for every
 * channel that is on, has a drum note and has that step set, going through random groups and
 * velocity splitting. After kNoteOffTicks it sends note-offs for those notes. The track length is
 * written as zero first and patched once all events are in.
 */
#include "formats/MidiFile.h"

#include "base/AtomicFile.h"
#include "model/Playlist.h"
#include "model/StepRules.h"

namespace {

// The track as it grows: events at absolute ticks, written with delta times.
class TTrackWriter {
 public:
  explicit TTrackWriter(std::vector<uint8_t>& out) : out_(out) {}
  void Advance(uint32_t ticks) { now_ += ticks; }
  // Advance only moves now_, so after Advance(14) two events get deltas 14 and 0.
  void Event(std::initializer_list<uint8_t> bytes) {
    AppendVariableLength(out_, now_ - last_);
    last_ = now_;
    out_.insert(out_.end(), bytes);
  }
  // A channel message with as many data bytes as its status takes.
  void Event(const TShortMessage& m) {
    // Only the status byte plus MidiDataBytes(status) of these three bytes are inserted.
    const uint8_t bytes[3] = {m.status, m.data1, m.data2};
    AppendVariableLength(out_, now_ - last_);
    last_ = now_;
    out_.insert(out_.end(), bytes, bytes + 1 + MidiDataBytes(m.status));
  }

 private:
  std::vector<uint8_t>& out_;
  uint32_t now_ = 0, last_ = 0;
};


// Holds what a note-off needs; velocity here becomes the note-off velocity.
struct TSoundingNote {
  uint8_t channel, key, velocity;
};

}  // namespace

// Splits value into 7-bit groups low first, then emits them high first with bit 7 set on all but
// the last. For example, 200 gives 0x81 0x48.
void AppendVariableLength(std::vector<uint8_t>& out, uint32_t value) {
  uint8_t groups[5];
  int count = 0;
  do {
    groups[count++] = static_cast<uint8_t>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (count > 1) out.push_back(static_cast<uint8_t>(groups[--count] | 0x80));
  out.push_back(groups[0]);
}

std::vector<uint8_t> BuildMidiExport(const TSong& song, const TPlaylist& playlist, bool wholeSong, int pattern,
                                     int bankMethod, std::mt19937& random) {
  // Format 0, one track, division kTicksPerQuarter; the four zero bytes after "MTrk" (offsets 18
  // to 21) are the track length patched below.
  std::vector<uint8_t> image = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, kTicksPerQuarter,
                                'M', 'T', 'r', 'k', 0, 0, 0, 0};
  TTrackWriter track(image);

  // Set Tempo takes microseconds per quarter note; tempo 120 gives 500000.
  const uint32_t microseconds = 60000000u / static_cast<uint32_t>(song.Tempo());
  track.Event({0xFF, 0x51, 0x03, static_cast<uint8_t>(microseconds >> 16), static_cast<uint8_t>(microseconds >> 8),
               static_cast<uint8_t>(microseconds)});
  for (int c = 0; c < song.ChannelCount(); ++c)
    for (const auto& m : ChannelSetupMessages(song.Channel(c), bankMethod)) track.Event(m);

  std::vector<TPatternList> lists;
  if (wholeSong) {
    const int length = playlist.SongLength();
    // Positions 0 to SongLength inclusive, hence length + 1 lists.
    lists.resize(static_cast<size_t>(length) + 1);
    for (int n = 0; n <= length; ++n) playlist.PatternsAtPosition(n, lists[static_cast<size_t>(n)]);
  } else {
    lists.resize(1);
    lists[0].Assign({pattern});
  }

  const int mainVolume = song.MainVolume();
  std::vector<TSoundingNote> sounding;
  for (const TPatternList& list : lists) {
    for (int step = 0; step < kStepsPerPattern; ++step) {
      sounding.clear();
      for (int i = list.Count() - 1; i >= 0; --i) {
        const int p = list[i];
        for (int c = 0; c < song.ChannelCount(); ++c) {
          const TChannel& source = song.Channel(c);
          if (!source.on || source.drumNote < 0 || !source.GetStep(p, step)) continue;
          auto play = [&](int channelIndex, int level) {
            const TChannel& target = song.Channel(ResolveRandomGroup(song, channelIndex, random));
            if (target.drumNote < 0) return;
            const auto m = static_cast<uint8_t>(target.midiChannel & 15);
            const auto velocity = static_cast<uint8_t>(MidiVelocity(target.volume, level, mainVolume));
            const auto key = static_cast<uint8_t>(
                MidiNoteNumber(source.Lane(p, LaneNote, step), target.drumNote, target.pitchable, song.MainPitch()));
            const auto pan = static_cast<uint8_t>(MidiPan(source.Lane(p, LanePan, step), target.pan));
            // Controller 10 (pan) is sent before each note-on.
            track.Event({static_cast<uint8_t>(0xB0 | m), 10, pan});
            track.Event({static_cast<uint8_t>(0x90 | m), key, velocity});
            sounding.push_back({m, key, static_cast<uint8_t>(mainVolume * target.volume / 128)});
          };
          SplitStepVelocity(source, c, source.Lane(p, LaneVolume, step), source.Lane(p, LaneMix, step), play);
        }
      }
      // Note-offs come 14 ticks in, then the step is filled out to 30 ticks.
      track.Advance(kNoteOffTicks);
      for (const auto& note : sounding) track.Event({static_cast<uint8_t>(0x80 | note.channel), note.key, note.velocity});
      track.Advance(kTicksPerStep - kNoteOffTicks);
    }
  }
  track.Event({0xFF, 0x2F, 0x00});

  // 22 bytes are the 14-byte header plus the 8-byte track chunk header; the length is stored
  // big-endian.
  const auto trackLength = static_cast<uint32_t>(image.size() - 22);
  for (int i = 0; i < 4; ++i) image[18 + static_cast<size_t>(i)] = static_cast<uint8_t>(trackLength >> (8 * (3 - i)));
  return image;
}

std::string WriteMidiFile(const std::string& path, const std::vector<uint8_t>& image) {
  TAtomicFile file;
  // Each call runs only if the previous one succeeded; success returns an empty string.
  if (file.Open(path, false) && file.Write(image.data(), image.size()) && file.Commit()) return {};
  return "Error while writing the MIDI file.\n" + file.Error();
}
