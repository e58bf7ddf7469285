// Writes the demo loop that New opens and the program starts with: the analogue kit in
// four patterns, chained in the playlist. Deterministic.
//   make_demo_loop OUT.txp
#include <cstdio>
#include <initializer_list>
#include <string>

#include "frontend/LoopDocument.h"
#include "formats/RichText.h"
#include "engine/Engine.h"

namespace {

enum Drum { Kick, Snare, Clap, ClosedHat, OpenHat, LowTom, HighTom, Rim, Cymbal, Cowbell, DrumCount };

struct TDrum {
  const char* name;
  int midiNote;
  uint32_t colour;  // 0x00BBGGRR
  int volume;       // a mix with headroom when everything hits at once
  int pan;
};

constexpr TDrum kDrums[DrumCount] = {
    {"Kick", 36, 0x004A6CF2, 84, 64},      {"Snare", 38, 0x0046B8F5, 70, 60},   {"Clap", 39, 0x0060D8E8, 58, 70},
    {"ClosedHat", 42, 0x0090E070, 62, 64}, {"OpenHat", 46, 0x00B0D050, 58, 76}, {"LowTom", 45, 0x00E0A050, 74, 44},
    {"HighTom", 50, 0x00F0B070, 70, 84},   {"Rim", 37, 0x00D080C0, 66, 44},     {"Cymbal", 49, 0x00C0C0C0, 52, 80},
    {"Cowbell", 56, 0x0070A0E0, 44, 84}};

class TDemo {
 public:
  explicit TDemo(TSong& song) : song_(song) {}
  void Steps(Drum d, int pattern, std::initializer_list<int> steps, int volume = 100) {
    for (int s : steps) {
      song_.SetStep(d, pattern, s, 1);
      song_.SetLane(d, pattern, LaneVolume, s, volume);
    }
  }
  void Lane(Drum d, int pattern, TLane lane, std::initializer_list<std::pair<int, int>> values) {
    for (const auto& [step, value] : values) song_.SetLane(d, pattern, lane, step, value);
  }

 private:
  TSong& song_;
};

void Hats(TDemo& demo, int pattern) {
  // Sixteenths with accents on the eighths and a slow swing from left to right.
  for (int s = 0; s < 16; ++s) {
    if (s == 14) continue;  // the open hat's place
    demo.Steps(ClosedHat, pattern, {s}, s % 2 == 0 ? 96 : 52);
    demo.Lane(ClosedHat, pattern, LanePan, {{s, 40 + s * 3}});
  }
  demo.Steps(OpenHat, pattern, {14}, 80);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo_loop OUT.txp\n");
    return 2;
  }
  TDirectHostLink host;
  TFixedDialogService dialogs(TDialogAnswer::Cancel);
  TEngine engine(host, dialogs);
  engine.CreateInitialSong();
  TLoopDocument document(engine);
  document.hooks.loadSample = nullptr;  // only the names go into the file
  TSong& song = engine.Song();
  while (song.ChannelCount() < DrumCount) song.AddChannel();

  for (int d = 0; d < DrumCount; ++d) {
    TChannel& ch = song.Channel(d);
    song.SetChannelName(d, kDrums[d].name);
    ch.colour = kDrums[d].colour;
    ch.volume = kDrums[d].volume;
    ch.pan = kDrums[d].pan;
    ch.drumNote = static_cast<int8_t>(kDrums[d].midiNote);
    ch.sampleFileName = std::string("\\Analog Kit\\") + kDrums[d].name + ".wav";
  }
  song.Channel(ClosedHat).sample.cutGroup = 1;  // a closed hat chokes the open one
  song.Channel(OpenHat).sample.cutByGroup = 1;
  // The rim shot answers itself, three echoes a dotted eighth apart, drifting right.
  TChannel& rim = song.Channel(Rim);
  rim.delayFeedback = 88;
  rim.echoes = 3;
  rim.delayTime = 48;
  rim.delayPan = 170;
  rim.delayCutoff = 150;
  rim.delayFollowsShuffle = true;

  TDemo demo(song);
  // 1: intro, kick and hats only.
  demo.Steps(Kick, 1, {0, 4, 8, 12});
  demo.Steps(ClosedHat, 1, {2, 6, 10}, 80);
  demo.Steps(OpenHat, 1, {14}, 70);
  demo.Steps(Rim, 1, {7}, 70);
  // 2: the groove.
  demo.Steps(Kick, 2, {0, 4, 8, 12});
  demo.Steps(Kick, 2, {11}, 64);
  demo.Steps(Snare, 2, {4, 12});
  demo.Steps(Clap, 2, {12}, 90);
  Hats(demo, 2);
  demo.Steps(Cowbell, 2, {3, 11}, 70);
  demo.Lane(Cowbell, 2, LanePitch, {{11, 140}});
  demo.Steps(Rim, 2, {7}, 64);
  // 3: the groove with a ghost snare and a tom fill whose notes fall.
  demo.Steps(Kick, 3, {0, 4, 8});
  demo.Steps(Snare, 3, {4});
  demo.Steps(Snare, 3, {10}, 42);
  demo.Lane(Snare, 3, LaneCutoff, {{10, 70}});
  Hats(demo, 3);
  demo.Steps(HighTom, 3, {12, 13});
  demo.Steps(LowTom, 3, {14, 15});
  demo.Lane(HighTom, 3, LaneNote, {{12, 62}, {13, 60}});
  demo.Lane(LowTom, 3, LaneNote, {{14, 61}, {15, 58}});
  // 4: the crash and a broken kick.
  demo.Steps(Cymbal, 4, {0});
  demo.Steps(Kick, 4, {0, 3, 6, 10});
  demo.Steps(Snare, 4, {4, 12});
  demo.Steps(Clap, 4, {12}, 90);
  for (int s = 0; s < 16; s += 2) demo.Steps(ClosedHat, 4, {s}, s % 4 == 0 ? 96 : 64);
  demo.Steps(Rim, 4, {7, 15}, 70);

  // Two bars of intro, then the groove; the song returns to bar 2.
  const int bars[] = {1, 1, 2, 2, 2, 3, 4, 2, 2, 3};
  TPlaylist& playlist = engine.Playlist();
  for (int bar = 0; bar < static_cast<int>(std::size(bars)); ++bar) playlist.SetPlaylistCell(bars[bar], bar + 1, true);
  playlist.SetLoopBackRow(2);

  engine.Sequencer().SetTempo(122);
  song.SetShuffle(20);
  song.StoreEditedPattern(2);
  engine.Sequencer().SetLoopButtonDown(true);
  song.SelectExclusive(0);
  document.Info().title = "Tamborix demo";
  document.Info().text = TRichText::FromPlainText(
      "Welcome to Tamborix.\n\nTen analogue drums in four patterns, chained in the playlist. "
      "Press space to play, L to switch between the edited pattern and the song.");
  if (!document.WriteLoopFile(argv[1])) {
    std::fprintf(stderr, "make_demo_loop: %s: %s\n", argv[1], document.LastError().c_str());
    return 1;
  }
  return 0;
}
