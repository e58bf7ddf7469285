#pragma once
// Comparing what a program played into the JACK server with the offline render of the
// same loop, and the small noise samples such loops use.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <vector>

#include "engine/Engine.h"
#include "frontend/LoopDocument.h"
#include "support/TestHost.h"

namespace played {

// A stereo 16-bit WAV file of white noise.
inline void WriteNoise(const std::filesystem::path& path, int frames, uint32_t seed, int amplitude) {
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr);
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> value(-amplitude, amplitude);
  std::vector<int16_t> data(static_cast<size_t>(frames) * 2);
  for (auto& v : data) v = static_cast<int16_t>(value(random));
  sf_writef_short(file, data.data(), frames);
  sf_close(file);
}

// Interleaved 16-bit samples of a WAV file.
inline std::vector<int16_t> ReadFrames(const std::filesystem::path& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  EXPECT_NE(file, nullptr);
  if (!file) return {};
  std::vector<int16_t> data(static_cast<size_t>(info.frames) * 2);
  sf_readf_short(file, data.data(), info.frames);
  sf_close(file);
  return data;
}

// Writes the loop that `fill` makes from a new song; its samples are not loaded.
inline void WriteLoopMadeBy(const std::filesystem::path& loop, const std::function<void(TEngine&)>& fill) {
  TRecordingHost host;
  TScriptedDialogs dialogs;
  TEngine engine(host, dialogs);
  engine.CreateInitialSong();
  TLoopDocument document(engine);
  document.hooks.loadSample = nullptr;
  fill(engine);
  ASSERT_TRUE(document.WriteLoopFile(loop.string())) << document.LastError();
}

// A loop of two channels of noise that ends well inside its steps (the integer mixing
// path only), with drum notes, on pattern 1 at 120 BPM with "Loop patterns" off; its
// samples a.wav and b.wav beside it. songBars > 0 adds a song of that many bars of pattern 1.
inline void WriteNoiseLoop(const std::filesystem::path& loop, int songBars = 0) {
  const auto folder = loop.parent_path();
  WriteNoise(folder / "a.wav", 3000, 1, 9000);
  WriteNoise(folder / "b.wav", 2000, 2, 7000);
  WriteLoopMadeBy(loop, [&](TEngine& engine) {
    TSong& song = engine.Song();
    song.Channel(0).sampleFileName = "a.wav";
    song.Channel(1).sampleFileName = "b.wav";
    song.Channel(0).drumNote = 36;
    song.Channel(1).drumNote = 38;
    song.Channel(1).pan = 20;
    for (int s : {0, 4, 8, 11, 12}) song.SetStep(0, 1, s, 1);
    for (int s : {4, 12, 14}) song.SetStep(1, 1, s, 1);
    song.SetLane(1, 1, LaneVolume, 14, 60);
    for (int bar = 0; bar < songBars; ++bar) engine.Playlist().SetPlaylistCell(1, bar + 1, true);
    engine.Sequencer().SetTempo(120);
    song.StoreEditedPattern(1);
  });
}

// JACK's float samples back to the 16-bit values the program wrote.
inline std::vector<int16_t> ToInt16(const std::vector<float>& floats) {
  std::vector<int16_t> samples(floats.size());
  for (size_t i = 0; i < floats.size(); ++i) samples[i] = static_cast<int16_t>(std::lround(floats[i] * 32768.0f));
  return samples;
}

struct TRepetitions {
  size_t compared = 0;      // places where the render's beginning was heard, compared in full
  size_t bestMismatch = 0;  // samples that differ at the best of them
};

// The loop repeats: wherever the render's first 256 frames were heard, compare a whole
// repetition from there. Other steps that play the same sample start the same way, so
// every such place is tried. A shared machine may starve the mix thread now and then, so
// each repetition is either exact or spoiled by a late pass; one clean one must match
// exactly.
inline TRepetitions CompareRepetitions(const std::vector<int16_t>& render, const std::vector<int16_t>& played) {
  const size_t window = 2 * 256;
  TRepetitions result{0, render.size()};
  for (size_t i = 0; i + render.size() <= played.size(); i += 2) {
    if (!std::equal(render.begin(), render.begin() + window, played.begin() + static_cast<long>(i))) continue;
    size_t mismatches = 0;
    for (size_t k = 0; k < render.size() && mismatches < result.bestMismatch; ++k) mismatches += render[k] != played[i + k];
    result.bestMismatch = std::min(result.bestMismatch, mismatches);
    ++result.compared;
  }
  return result;
}

}  // namespace played
