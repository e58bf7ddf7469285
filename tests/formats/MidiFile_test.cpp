// The MIDI file export, byte for byte, and read back by an independent reader.
#include "formats/MidiFile.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "model/Playlist.h"
#include "model/SongModel.h"
#include "model/StepRules.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Each test starts from a TSong with kMinChannels channels and a playlist on it. The generator is
// seeded with 1 and passed to every export, so repeated runs give the same bytes.
struct MidiExportFixture : ::testing::Test {
  TSong song;
  TPlaylist playlist{song};
  std::mt19937 random{1};

  void SetUp() override {
    for (int c = 0; c < kMinChannels; ++c) song.AddChannel();
  }
  // Events below drops 29 bytes: the 14-byte MThd chunk, the 8-byte MTrk tag and length, and the
  // 7-byte tempo event (delta 0, FF 51 03 and three data bytes).
  Bytes Song(int bankMethod = 0) { return BuildMidiExport(song, playlist, true, 1, bankMethod, random); }
  // The track events after the tempo event.
  static Bytes Events(const Bytes& image) { return Bytes(image.begin() + 22 + 7, image.end()); }
};

TEST_F(MidiExportFixture, EmptySongIsHeaderTempoAndEndAfterOnePattern) {
  const Bytes image = Song();
  // MThd has length 6, format 0, one track and 120 ticks per quarter note; the track then holds 12
  // bytes.
  const Bytes expected = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 120, 'M', 'T', 'r', 'k', 0, 0, 0, 12,
                          0x00, 0xFF, 0x51, 0x03, 0x06, 0x8A, 0x1B,  // 140 BPM: 428571 us per quarter
                          0x83, 0x60, 0xFF, 0x2F, 0x00};              // 480 ticks later
  EXPECT_EQ(image, expected);
}

TEST_F(MidiExportFixture, SilentStepsBetweenNotesAddUpInOneDelta) {
  TChannel& ch = song.Channel(0);
  ch.drumNote = 36;
  song.SetStep(0, 1, 0, 1);
  song.SetStep(0, 1, 5, 1);
  // Deltas are MIDI variable-length numbers, seven bits per byte with the high bit on all but the
  // last: 0x81 0x08 is 136 and 0x82 0x3C is 316. A step is 30 ticks, so step 5 starts at tick 150,
  // 136 after the note-off at 14.
  const Bytes expected = {
      0x00, 0xB9, 10, 64, 0x00, 0x99, 36, 100,  // step 0
      0x0E, 0x89, 36, 100,                      // note off 14 ticks later, main volume x volume / 128
      0x81, 0x08, 0xB9, 10, 64, 0x00, 0x99, 36, 100,  // 16 + 4 x 30 = 136 ticks
      0x0E, 0x89, 36, 100,
      0x82, 0x3C, 0xFF, 0x2F, 0x00};  // 16 + 10 x 30 = 316 ticks to the end
  EXPECT_EQ(Events(Song()), expected);
}

TEST_F(MidiExportFixture, SetUpOfEveryChannelEvenMuted) {
  TChannel& ch = song.Channel(1);
  ch.on = false;
  ch.drumNote = 40;
  ch.midiChannel = 2;
  ch.midiBank = 5;
  ch.midiProgram = 7;
  ch.pan = 30;
  ch.controllers[91] = 40;
  song.SetStep(1, 1, 0, 1);
  // BankController0 sends the bank as controller 0; BankController32 below sends controller 0 with
  // 0 and the bank as controller 32. Both follow with the program change, pan as controller 10,
  // and the stored controller 91.
  const Bytes setUp0 = {0x00, 0xB2, 0, 5, 0x00, 0xC2, 7, 0x00, 0xB2, 10, 30, 0x00, 0xB2, 91, 40};
  const Bytes end = {0x83, 0x60, 0xFF, 0x2F, 0x00};
  Bytes expected = setUp0;
  expected.insert(expected.end(), end.begin(), end.end());
  EXPECT_EQ(Events(Song(BankController0)), expected) << "muted: set-up but no notes";
  const Bytes setUp32 = {0x00, 0xB2, 0, 0, 0x00, 0xB2, 32, 5, 0x00, 0xC2, 7, 0x00, 0xB2, 10, 30, 0x00, 0xB2, 91, 40};
  expected = setUp32;
  expected.insert(expected.end(), end.begin(), end.end());
  EXPECT_EQ(Events(Song(BankController32)), expected);
}

TEST_F(MidiExportFixture, MixOf127SendsEverythingToTheTarget) {
  song.Channel(0).drumNote = 36;
  song.Channel(1).drumNote = 38;
  song.Channel(0).mixTarget = 1;
  song.SetStep(0, 1, 0, 1);
  // 40 equals the target's drum note 38 moved by the source note lane, 62, less the untouched lane
  // value 60.
  song.SetLane(0, 1, LaneMix, 0, 127);
  song.SetLane(0, 1, LaneNote, 0, 62);
  const Bytes events = Events(Song());
  const Bytes expected = {0x00, 0xB9, 10, 64, 0x00, 0x99, 40, 100, 0x0E, 0x89, 40, 100};
  EXPECT_EQ(Bytes(events.begin(), events.begin() + 12), expected) << "the target's note, the source's note lane";
}

TEST_F(MidiExportFixture, SongWalkPlaysPlaylistRowsAndSilentBars) {
  song.Channel(0).drumNote = 36;
  song.SetStep(0, 2, 0, 1);
  // Rows 1 and 3 hold pattern 2 and row 2 holds nothing, so the song is three bars of 480 ticks.
  playlist.SetPlaylistCell(2, 1, true);
  playlist.SetPlaylistCell(2, 3, true);  // bar 1 silent
  const Bytes events = Events(Song());
  // Note at 0, note at bar 2 = 960 ticks; end at 1440, 466 ticks after the last note-off.
  const Bytes tail = {0x0E, 0x89, 36, 100, 0x83, 0x52, 0xFF, 0x2F, 0x00};
  EXPECT_EQ(Bytes(events.end() - 9, events.end()), tail);
  // 0x87 0x32 is 7 x 128 + 50 = 946.
  const Bytes second = {0x87, 0x32, 0xB9, 10, 64};  // 960 - 14 = 946 ticks after the first note-off
  EXPECT_EQ(Bytes(events.begin() + 12, events.begin() + 17), second);
}

TEST_F(MidiExportFixture, PatternExportAndTheIndependentReaderAgree) {
  for (int c = 0; c < 3; ++c) {
    song.Channel(c).drumNote = static_cast<int8_t>(36 + 2 * c);
    song.Channel(c).midiChannel = c;
    // Channel c plays every third step starting at step c, so channel 2 plays steps 2, 5, 8, 11
    // and 14.
    for (int s = c; s < 16; s += 3) song.SetStep(c, 4, s, 1);
  }
  song.SetLane(2, 4, LanePan, 2, 127);
  song.Channel(2).pan = 100;
  song.SetMainPitch(-1200);
  song.StoreTempo(97);
  const Bytes image = BuildMidiExport(song, playlist, false, 4, 0, random);
  const auto path = std::filesystem::temp_directory_path() / ("tamborix-export-" + std::to_string(getpid()) + ".mid");
  ASSERT_EQ(WriteMidiFile(path.string(), image), "");
  // The script reads the written file independently of the exporter; the checks below match its
  // text lines, each starting with the tick.
  const std::string command = std::string("/usr/bin/python3 ") + TAMBORIX_SOURCE_DIR + "/tests/tools/midi_dump.py " + path.string();
  std::string dump;
  // If popen fails, dump stays empty and every check on it fails.
  if (FILE* pipe = popen(command.c_str(), "r")) {
    std::array<char, 256> line{};
    while (fgets(line.data(), line.size(), pipe)) dump += line.data();
    EXPECT_EQ(pclose(pipe), 0) << dump;
  }
  std::filesystem::remove(path);
  EXPECT_NE(dump.find("type=0 tracks=1 ticks=120"), std::string::npos) << dump;
  // 618556 microseconds per quarter is 60000000 / 97, rounded down.
  EXPECT_NE(dump.find("0 MetaMessage('set_tempo', tempo=618556"), std::string::npos) << dump;
  // Main pitch -1200 lowers every note by 12: drum note 40 becomes 28 and 36 becomes 24.
  EXPECT_NE(dump.find("60 note_on channel=2 note=28 velocity=100"), std::string::npos) << "step 2, an octave down";
  EXPECT_NE(dump.find("60 control_change channel=2 control=10 value=127"), std::string::npos);
  EXPECT_NE(dump.find("464 note_off channel=0 note=24 velocity=100"), std::string::npos) << "step 15 + 14";
  EXPECT_NE(dump.find("480 MetaMessage('end_of_track'"), std::string::npos) << dump;
}

TEST_F(MidiExportFixture, WriteFailureNamesTheReasonAndKeepsTheOldFile) {
  const auto folder = std::filesystem::temp_directory_path() / ("tamborix-ro-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const auto target = folder / "old.mid";
  std::ofstream(target) << "old";
  // The folder is made read-only so that replacing old.mid fails. Permissions are restored before
  // any check, so remove_all can still clean up.
  std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const std::string error = WriteMidiFile(target.string(), Song());
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
  if (geteuid() != 0) {  // root writes anywhere
    EXPECT_EQ(error.rfind("Error while writing the MIDI file.\n", 0), 0u) << error;
    std::ifstream in(target);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "old");
  }
  // A path in a folder that does not exist also gives a non-empty error.
  EXPECT_NE(WriteMidiFile((folder / "missing" / "x.mid").string(), Song()), "");
  std::filesystem::remove_all(folder);
}

}  // namespace
