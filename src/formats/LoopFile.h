#pragma once
// The loop file (".txp"): a header chunk "TXhd" and a data chunk "TXdt" holding a stream of
// typed records. A record is an id byte whose range gives the payload: 0..63 one byte,
// 64..127 a 16-bit word, 128..191 a 32-bit value, 192..255 a base-128 length and that many
// bytes. All integers are little-endian.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/RichText.h"
#include "model/Playlist.h"
#include "model/SongModel.h"

enum TLoopRecord : uint8_t {
  // one byte
  RecOn = 0, RecVolume = 2, RecPan = 3, RecMidiChannel = 4, RecDrumNote = 5, RecProgram = 6,
  RecBank = 7, RecLoopPatterns = 9, RecShowInfo = 10, RecShuffle = 11, RecMainVolume = 12,
  RecStretch = 13, RecPitchable = 14, RecZipped = 15, RecDelayShuffled = 16,
  // 16-bit word
  RecChannel = 64, RecPattern = 65, RecTempo = 66, RecEditedPattern = 67, RecSteps = 68,
  RecFeedback = 69, RecFlags = 70, RecCutoff = 71, RecLaneVolume = 72, RecLanePan = 73,
  RecPreamp = 74, RecDecay = 75, RecAttack = 76, RecLaneNote = 77, RecLanePitch = 78,
  RecLaneMix = 79, RecMainPitch = 80, RecRandomMember = 81, RecMixTarget = 82, RecResonance = 83,
  RecLoopBackRow = 84, RecStereoDelay = 85, RecTimeWarp = 86, RecLaneResonance = 87, RecLaneCutoff = 88,
  // 32-bit
  RecColour = 128, RecPlaylistEntry = 129, RecOldDelay = 130, RecTremolo = 131,
  RecCutGroups = 132, RecWindowHeight = 133, RecMiddleNote = 135, RecMainFilter = 137,
  RecDelayFilter = 138,
  // variable length
  RecName = 192, RecTitle = 194, RecPlainInfo = 195, RecSample = 196, RecLink = 197,
  RecRichInfo = 198, RecVersion = 199, RecControllers = 208, RecDelay = 209,
};

// Flags of record 70.
constexpr uint16_t kFlagFadeLeftToRight = 1 << 0;
constexpr uint16_t kFlagReverse = 1 << 1;
constexpr uint16_t kFlagReverseStereo = 1 << 8;

// Files older than 1.3.61 keep cutoff and resonance on a 0..256 scale.
constexpr int64_t kFilterScaleVersion = 1003061;
// A channel index above this makes the file unreadable rather than allocating without bound.
constexpr int kMaxLoopChannelIndex = 1023;
// The program's version as record 199 carries it.
constexpr const char* kLoopVersionText = TAMBORIX_VERSION_TEXT;

enum TLoopReadResult : int { LoopRead = 0, LoopCannotOpen = 1, LoopNotALoop = 2 };

struct TLoopInfo {
  std::string title;
  std::string link;
  bool showOnOpen = false;  // "Show it on open"
  TRichText text;
};

// What a loop file holds beside the song model and the playlist.
struct TLoopExtras {
  TLoopInfo info;
  bool loopPatterns = false;  // the "Loop patterns" switch
  int64_t fileVersion = 0;    // of the last file read
  uint32_t windowHeight = 0;  // main-window height above its minimum
};

// The whole file image of the song.
std::vector<uint8_t> BuildLoopImage(const TSong& song, const TPlaylist& playlist, const TLoopExtras& extras);

// Reads a file image into a song that has just been reset. Returns LoopRead or LoopNotALoop
// (wrong magic, or a channel index above kMaxLoopChannelIndex: then nothing is applied).
// Record 196 stores the name on the channel and calls loadSample when it is set; a channel
// whose name the loader left empty (a sample not found) keeps the stored name.
int ReadLoopImage(const uint8_t* data, size_t size, TSong& song, TPlaylist& playlist, TLoopExtras& extras,
                  const std::function<void(int channel, const std::string& storedName)>& loadSample);

// Pieces of the format, for the writer, the reader and their tests.
void AppendVarLength(std::vector<uint8_t>& out, uint32_t length);
int ConvertOldCutoff(int value);                   // 0..256 scale -> 0..1024
int ConvertOldResonance(int value);
