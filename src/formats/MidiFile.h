#pragma once
// Standard MIDI File export of a loop: format 0, one track, 120 ticks per quarter note,
// a step every 30 ticks.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

class TSong;
class TPlaylist;

constexpr int kTicksPerQuarter = 120;
constexpr int kTicksPerStep = 30;
constexpr int kNoteOffTicks = 14;

// The whole song as the playlist plays it, or one pattern alone.
std::vector<uint8_t> BuildMidiExport(const TSong& song, const TPlaylist& playlist, bool wholeSong, int pattern,
                                     int bankMethod, std::mt19937& random);

// Writes the image beside the target and renames it over it. Returns an empty string on
// success, else "Error while writing the MIDI file." and the system's reason.
std::string WriteMidiFile(const std::string& path, const std::vector<uint8_t>& image);

void AppendVariableLength(std::vector<uint8_t>& out, uint32_t value);
