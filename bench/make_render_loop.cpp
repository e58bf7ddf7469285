// Writes the render benchmark's loop and samples into a folder: four channels (kick,
// snare, closed hat, clap; samples of 60 to 300 ms) and 512 bars of one pattern at 140 BPM.
// With --filter every step also sets cutoff and resonance lanes (some pitched, some with
// echoes whose cutoff moves), so most voices take the filter path.
//   make_render_loop FOLDER [--filter]   -> FOLDER/song.txp and its samples
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "frontend/LoopDocument.h"
#include "engine/Engine.h"

namespace {

// A decaying tone with some noise, 16-bit stereo.
void WriteSample(const std::string& path, double ms, double hz, double noise) {
  const int frames = static_cast<int>(44100 * ms / 1000);
  std::vector<int16_t> data;
  uint32_t seed = 12345;
  for (int i = 0; i < frames; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const double n = (static_cast<double>(seed >> 8) / (1 << 24)) * 2 - 1;
    const double v = (std::sin(2 * M_PI * hz * i / 44100) * (1 - noise) + n * noise) * std::exp(-4.0 * i / frames);
    data.push_back(static_cast<int16_t>(v * 20000));
    data.push_back(static_cast<int16_t>(v * 20000));
  }
  const uint32_t bytes = static_cast<uint32_t>(data.size() * 2);
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(2);
  u32(44100);
  u32(176400);
  u16(4);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  out.write(reinterpret_cast<const char*>(data.data()), bytes);
}

}  // namespace

int main(int argc, char** argv) {
  const bool filter = argc == 3 && std::string(argv[2]) == "--filter";
  if (argc != 2 && !filter) {
    std::fprintf(stderr, "usage: make_render_loop FOLDER [--filter]\n");
    return 2;
  }
  const std::string folder = argv[1];
  struct { const char* name; double ms, hz, noise; std::vector<int> steps; } channels[] = {
      {"kick", 300, 55, 0.05, {0, 4, 8, 12}},
      {"snare", 200, 190, 0.6, {4, 12}},
      {"hat", 60, 8000, 0.9, {0, 2, 4, 6, 8, 10, 12, 14}},
      {"clap", 150, 1200, 0.8, {12, 14}},
  };
  TDirectHostLink host;
  TFixedDialogService dialogs(TDialogAnswer::Cancel);
  TEngine engine(host, dialogs);
  engine.CreateInitialSong();
  TLoopDocument document(engine);
  document.hooks.loadSample = nullptr;
  TSong& song = engine.Song();
  for (int c = 0; c < 4; ++c) {
    WriteSample(folder + "/" + channels[c].name + ".wav", channels[c].ms, channels[c].hz, channels[c].noise);
    song.Channel(c).sampleFileName = std::string(channels[c].name) + ".wav";
    for (int s : channels[c].steps) {
      song.SetStep(c, 1, s, 1);
      if (!filter) continue;
      song.SetLane(c, 1, LaneCutoff, s, 20 + (37 * s + 23 * c) % 100);
      song.SetLane(c, 1, LaneResonance, s, (c + s) % 3 == 0 ? 0 : 40 + (11 * s) % 80);
      if (c == 1 || c == 3) song.SetLane(c, 1, LanePitch, s, 100 + 5 * s);
    }
    if (filter && c != 0) {
      TChannel& ch = song.Channel(c);
      ch.delayFeedback = 100;
      ch.echoes = 2 + c;
      ch.delayTime = 24 + 16 * c;
      ch.delayCutoff = c == 2 ? 170 : 90;
      ch.delayResonance = 150;
    }
  }
  for (int bar = 0; bar < kPlaylistBars; ++bar) engine.Playlist().SetPlaylistCell(1, bar + 1, true);
  engine.Sequencer().SetTempo(140);
  engine.Sequencer().SetLoopButtonDown(true);
  if (!document.WriteLoopFile(folder + "/song.txp")) {
    std::fprintf(stderr, "make_render_loop: %s\n", document.LastError().c_str());
    return 1;
  }
  return 0;
}
