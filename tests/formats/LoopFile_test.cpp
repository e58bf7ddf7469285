/*
 * Tests the loop file format in both directions. BuildLoopImage turns a song, its playlist and the
 * document extras into bytes, and TLoopDocument::ReadLoopData turns bytes back into that state,
 * returning LoopRead or LoopNotALoop. Each test starts from a fresh engine holding its initial
 * song and changes it. It then compares an image byte for byte, or feeds the reader records built
 * with TLoopBytes. In the expected images a 22-byte prefix of header and data chunk tags and
 * lengths comes first, then records whose code sets their size: below 64 one byte, below 128 a
 * word, below 192 four bytes, and above that a base-128 length.
 */
#include "formats/LoopFile.h"
#include "base/TextUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "frontend/LoopDocument.h"
#include "support/LoopBytes.h"
#include "engine/Engine.h"
#include "support/TestHost.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Members are built in declaration order, so host and dialogs must stay above engine, which is
// built from them. Engine must stay above doc, song and playlist, which take it or its parts. song
// and playlist are bound once to the engine's objects, so each test sees whatever the last read
// left in them.
struct LoopFixture : ::testing::Test {
  TRecordingHost host;
  TScriptedDialogs dialogs;
  TEngine engine{host, dialogs};
  TLoopDocument doc{engine};
  TSong& song = engine.Song();
  TPlaylist& playlist = engine.Playlist();

  // Every test starts from the initial song; later checks rely on its four channels, e.g. the
  // channel count going back to 4 after a rejected file.
  void SetUp() override { engine.CreateInitialSong(); }
  // Serializes the same three parts the reader fills back in, so an image can be passed straight
  // to Read.
  Bytes Image() const { return BuildLoopImage(song, playlist, doc.Extras()); }
  int Read(const Bytes& file) { return doc.ReadLoopData(file.data(), file.size()); }
  // Wraps the built records in a complete file, with header and data chunk, before reading.
  int Read(const TLoopBytes& records) { return Read(records.File()); }
};

void Append(Bytes& out, std::initializer_list<uint8_t> bytes) { out.insert(out.end(), bytes); }

// Where a byte sequence starts in an image, searching from an offset.
size_t Find(const Bytes& image, const Bytes& needle, size_t from = 0) {
  // The offset must not exceed the image size; an absent needle gives npos rather than the size,
  // so callers can check against npos.
  auto it = std::search(image.begin() + static_cast<std::ptrdiff_t>(from), image.end(), needle.begin(), needle.end());
  return it == image.end() ? std::string::npos : static_cast<size_t>(it - image.begin());
}

// The fixed part of a channel block of a new channel.
Bytes DefaultChannelBlock(uint8_t index) {
  // The index appears twice: as the word after code 64 that opens the block, and as the word after
  // code 82 that ends its fixed part, where any step data begins. A new channel has no step data,
  // so these bytes are its whole block.
  Bytes b;
  // Byte and word records mixed: 64 with the index word, then byte records 2, 3, 5, 6, 7 and 4,
  // each a code followed by one value.
  Append(b, {64, index, 0, 2, 100, 3, 64, 5, 255, 6, 255, 7, 255, 4, 9});
  Append(b, {192, 1, 0});                    // empty name: a lone NUL
  Append(b, {128, 0xC8, 0xC8, 0xBA, 0x00});  // colour 12241096
  Append(b, {0, 1});                         // on
  // 209 is variable-size: its length byte 20 is followed by twenty bytes, five little-endian
  // 32-bit values.
  Append(b, {209, 20, 0, 0, 0, 0, 64, 0, 0, 0, 120, 0, 0, 0, 4, 0, 0, 0, 48, 0, 0, 0});
  // 138 is a four-byte code, so 128, 0, 128, 0 is its value; 16 and 0 that follow form a byte
  // record.
  Append(b, {138, 128, 0, 128, 0, 16, 0});
  // Eight word records in a row, each a code from 64 to 127 followed by a little-endian value.
  Append(b, {69, 128, 0, 86, 0, 1, 71, 0, 0, 83, 0, 0, 74, 0, 0, 75, 0, 0, 76, 0, 0, 85, 0, 8});
  Append(b, {131, 0, 0, 128, 0, 135, 60, 0, 0, 0, 132, 0, 0, 0, 0, 70, 0, 0, 13, 0, 14, 1});
  Append(b, {82, index, 0});
  return b;
}

TEST_F(LoopFixture, NewSongWritesHeaderSongRecordsAndChannelBlocksInOrder) {
  const Bytes image = Image();
  // The 22-byte prefix: "TXhd", a little-endian header length of 6, six header bytes, "TXdt", and
  // four length bytes left at zero until the total is known below.
  Bytes expected = {'T', 'X', 'h', 'd', 6, 0, 0, 0, 0, 0, 4, 0, 16, 0, 'T', 'X', 'd', 't', 0, 0, 0, 0};
  // 199 is variable-size: its length of 7 covers the six characters of the version text and its
  // NUL, the text read back later as file version 1003066.
  Append(expected, {199, 7, '1', '.', '3', '.', '6', '6', 0});
  Append(expected, {66, 140, 0, 67, 1, 0, 9, 0, 10, 0});
  Append(expected, {194, 1, 0});  // empty title
  const std::string rtf = WriteRtf(TRichText{});
  // The rich text length must stay below 128 so that one length byte encodes it, as the two pushes
  // below assume.
  ASSERT_LT(rtf.size(), 128u);
  expected.push_back(198);
  expected.push_back(static_cast<uint8_t>(rtf.size()));
  expected.insert(expected.end(), rtf.begin(), rtf.end());
  // no 197: the link is empty
  Append(expected, {11, 0, 12, 128, 80, 0, 0, 137, 0xE0, 0x03, 0xF0, 0x03});
  // Channels follow in index order, one block for each of the four initial channels.
  for (uint8_t c = 0; c < 4; ++c) {
    const Bytes block = DefaultChannelBlock(c);
    expected.insert(expected.end(), block.begin(), block.end());
  }
  // The playlist is empty, so only its closing records follow: 84 with loop-back row 0, and 133
  // with window height 0.
  Append(expected, {84, 0, 0, 133, 0, 0, 0, 0});
  // The data length counts every byte after the 22-byte prefix and is stored low byte first in
  // bytes 18 to 21; a length of 300 would become 44, 1, 0, 0.
  const uint32_t length = static_cast<uint32_t>(expected.size() - 22);
  for (int b = 0; b < 4; ++b) expected[18 + b] = static_cast<uint8_t>(length >> (8 * b));
  EXPECT_EQ(image, expected);
}

TEST_F(LoopFixture, VariableRecordsCarryBase128Lengths) {
  // Each case sets channel 0's name to length - 1 characters, so with its NUL the text is exactly
  // length bytes. The length is seven bits per byte, low group first, with the top bit set on
  // every byte but the last: 200 is 0xC8 (72 plus 0x80), then 0x01 (1 x 128).
  struct Case { uint32_t length; Bytes encoded; } cases[] = {
      {127, {0x7F}}, {128, {0x80, 0x01}}, {200, {0xC8, 0x01}}, {16384, {0x80, 0x80, 0x01}}};
  for (const auto& c : cases) {
    song.SetChannelName(0, std::string(c.length - 1, 'n'));  // the NUL makes up the length
    const Bytes image = Image();
    // Channel 0's block comes first, so the first 4, 9, 192 in the image is its MIDI channel byte
    // followed by the name code.
    const size_t at = Find(image, {4, 9, 192});  // the name follows the MIDI channel
    ASSERT_NE(at, std::string::npos);
    // The length bytes begin right after the 192 code, three bytes past the match.
    const Bytes encoded(image.begin() + static_cast<std::ptrdiff_t>(at + 3),
                        image.begin() + static_cast<std::ptrdiff_t>(at + 3 + c.encoded.size()));
    EXPECT_EQ(encoded, c.encoded) << c.length;
    EXPECT_EQ(image[at + 3 + c.encoded.size()], 'n');
    EXPECT_EQ(image[at + 3 + c.encoded.size() + c.length - 1], 0) << "text ends with its NUL";
  }
  Bytes direct;
  // 0x0FFFFFFF is 28 one bits, four full groups of seven: three bytes 0xFF carrying the
  // continuation bit, then 0x7F.
  AppendVarLength(direct, 0x0FFFFFFF);
  EXPECT_EQ(direct, (Bytes{0xFF, 0xFF, 0xFF, 0x7F}));
}

TEST_F(LoopFixture, StepDataHoldsOnlyPatternsWithStepsAndLanesOffTheirDefault) {
  TChannel& ch = song.Channel(1);
  // 0x8001 turns on steps 0 and 15 of pattern 3; on disk it is the little-endian word 0x01, 0x80
  // after code 68, which follows the pattern number after code 65.
  ch.SetStepMask(3, 0x8001);
  ch.SetLane(3, LaneNote, 0, 61);
  ch.SetLane(3, LanePan, 0, 64);        // the default: not written
  ch.SetLane(3, LaneVolume, 15, 127);
  ch.SetLane(3, LanePan, 15, 0);
  ch.SetLane(3, LaneVolume, 7, 50);     // a step that is off still keeps its lane
  ch.SetLane(5, LaneCutoff, 2, 99);     // pattern 5 has no steps: lost on save
  // Pattern 999 has a mask but no lanes off their default, so it yields only its pattern and steps
  // records, with 999 written as 0xE7, 0x03.
  ch.SetStepMask(999, 0x0002);

  const Bytes image = Image();
  // Channel 1's step data lies between the word after its code 82 and the code 64 that opens
  // channel 2.
  const size_t start = Find(image, {82, 1, 0}) + 3;
  const size_t end = Find(image, {64, 2, 0}, start);
  const Bytes steps(image.begin() + static_cast<std::ptrdiff_t>(start), image.begin() + static_cast<std::ptrdiff_t>(end));
  // Lane records are words: the low byte is the step and the high byte the value. They come step
  // by step, and within step 15 volume (72) comes before pan (73).
  const Bytes expected = {65, 3, 0,    68, 0x01, 0x80,  // pattern 3, steps 0 and 15
                          77, 0, 61,                    // step 0: note
                          72, 7, 50,                    // step 7: volume
                          72, 15, 127, 73, 15, 0,       // step 15: volume, then pan
                          65, 0xE7, 0x03, 68, 0x02, 0x00};
  EXPECT_EQ(steps, expected);
  // Channels without steps go straight from their 82 record to the next channel's 64; for the last
  // channel, 3, it is the playlist's loop-back record 84.
  for (uint8_t c : {0, 2, 3}) {
    const size_t at = Find(image, {82, c, 0});
    EXPECT_EQ(image[at + 3], c == 3 ? 84 : 64) << "channel " << int(c) << " writes no step data";
  }

  // The image is read back over the same song, which still holds cutoff 99 in pattern 5; a result
  // of 0 shows the old value is not kept.
  ASSERT_EQ(Read(image), LoopRead);
  EXPECT_EQ(song.Channel(1).Lane(5, LaneCutoff, 2), 0) << "the lanes of a pattern without steps are not kept";
  EXPECT_EQ(song.Channel(1).Lane(3, LaneVolume, 7), 50);
}

TEST_F(LoopFixture, PlaylistIsWrittenRowByRowThenLoopBackAndWindowHeight) {
  // SetPlaylistCell takes a pattern and a 1-based row. Each cell becomes a four-byte record 129:
  // the low word is the 0-based row and the high word the pattern, so (999, 512) is written 0xFF,
  // 0x01, 0xE7, 0x03.
  playlist.SetPlaylistCell(3, 1, true);
  // Patterns 3 and 1 share row 1; the expected tail keeps the order they were added, 3 before 1,
  // unsorted.
  playlist.SetPlaylistCell(1, 1, true);
  playlist.SetPlaylistCell(7, 3, true);
  playlist.SetPlaylistCell(999, 512, true);
  playlist.SetLoopBackRow(2);
  doc.Extras().windowHeight = 120;
  const Bytes image = Image();
  // After the cells, 84 carries loop-back row 2 as a word and 133 the window height 120 as four
  // bytes.
  const Bytes tail = {129, 0, 0, 3, 0,    129, 0, 0, 1, 0,  129, 2, 0, 7, 0, 129, 0xFF, 0x01, 0xE7, 0x03,
                      84,  2, 0, 133, 120, 0, 0, 0};
  ASSERT_GE(image.size(), tail.size());
  // The tail is matched against the very end of the image, so nothing may follow the window height
  // record.
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), image.end() - static_cast<std::ptrdiff_t>(tail.size())));
}

// ---------------------------------------------------------------- round trip

void ChangeEverything(TEngine& engine, TLoopDocument& doc) {
  // Moves stored values away from their defaults so a round trip catches any field the writer or
  // reader drops. It covers song settings, two extra channels, loop info with rich text, playlist
  // cells and channel 2, set at or near the limits the reader clamps to, such as timeWarp 512 and
  // stereoDelay 4096.
  TSong& song = engine.Song();
  song.StoreTempo(173);
  song.StoreEditedPattern(42);
  song.SetShuffle(77);
  song.SetMainVolume(90);
  song.SetMainPitch(-1150);
  song.SetMainResonancePosition(500);
  song.SetMainCutoffPosition(12);
  song.AddChannel();
  song.AddChannel();  // six channels
  TLoopExtras& x = doc.Extras();
  x.loopPatterns = true;
  x.windowHeight = 333;
  x.info.title = "Night drive";
  x.info.link = "https://example.org/loops";
  x.info.showOnOpen = true;
  TRichText text;
  // Braces and a trailing backslash are characters RTF output must escape, so the round trip also
  // checks the escaping.
  TTextRun bold{{}, "Fat kick {first}\\", {}, 0, 0};
  bold.format.bold = true;
  bold.format.colour = 0x000080FF;
  TTextRun picture;
  picture.png = TinyPng();
  // Two paragraphs: a bold coloured run followed by a picture, then a run holding a UTF-8 é and a
  // tab.
  text.paragraphs = {{{bold, picture}}, {{TTextRun{{}, "caf\xc3\xa9\tline", {}, 0, 0}}}};
  x.info.text = text;

  TChannel& ch = song.Channel(2);
  song.SetChannelName(2, "Snare \xc3\xa9");
  ch.volume = 127;
  ch.pan = 3;
  ch.midiChannel = 15;
  ch.drumNote = 38;
  ch.midiProgram = 5;
  ch.midiBank = 0;
  ch.controllers[7] = 100;
  ch.controllers[127] = 0;
  ch.colour = 0x00123456;
  ch.on = false;
  ch.delayFeedback = 200;
  ch.delayPan = 0;
  ch.delayPitch = 240;
  ch.echoes = 9;
  ch.delayTime = 256;
  ch.delayResonance = 10;
  ch.delayCutoff = 250;
  ch.delayFollowsShuffle = true;
  ch.feedback = 0;
  ch.timeWarp = 512;
  ch.cutoff = 1020;
  ch.resonance = 7;
  ch.preamp = 256;
  ch.decay = 1024;
  ch.attack = 3;
  ch.stereoDelay = 4096;
  ch.tremoloDepth = 256;
  ch.tremoloRate = 1;
  ch.middleNote = 72;
  ch.sample.cutGroup = 99;
  ch.sample.cutByGroup = 4;
  ch.fadeLeftToRight = true;
  ch.reverseSample = true;
  ch.reverseStereo = true;
  ch.stretch = 128;
  ch.pitchable = false;
  ch.mixTarget = 5;
  ch.randomGroup = {2, 0, 5};
  ch.sampleFileName = "\\Drums\\snare 1.wav";
  // Lane l of pattern 7 gets value 3 + l at step l + 2, a different value and step per lane, so
  // any two lanes swapped fail the comparison.
  for (int lane = 0; lane < kLaneCount; ++lane) ch.SetLane(7, static_cast<TLane>(lane), lane + 2, 3 + lane);
  ch.SetStepMask(7, 0xFFFF);
  // 999 is the highest pattern number the reader keeps, as the clamping of 1200 to 999 shows
  // below.
  ch.SetStepMask(999, 0x8000);
  song.SetZipped(4, true);
  // Patterns 7 and 999 share row 1 and pattern 2 goes into row 512; they read back as bars 0 and
  // 511.
  engine.Playlist().SetPlaylistCell(7, 1, true);
  engine.Playlist().SetPlaylistCell(999, 1, true);
  engine.Playlist().SetPlaylistCell(2, 512, true);
  engine.Playlist().SetLoopBackRow(300);
}

TEST_F(LoopFixture, EveryAttributeSurvivesWriteAndRead) {
  ChangeEverything(engine, doc);
  const Bytes image = Image();

  // A second engine with its own host and dialogs reads the image, so nothing checked below can
  // come from the first engine.
  TRecordingHost host2;
  TScriptedDialogs dialogs2;
  TEngine other{host2, dialogs2};
  other.CreateInitialSong();
  TLoopDocument otherDoc{other};
  ASSERT_EQ(otherDoc.ReadLoopData(image.data(), image.size()), LoopRead);

  const TSong& a = song;
  const TSong& b = other.Song();
  EXPECT_EQ(b.Tempo(), 173);
  EXPECT_EQ(b.EditedPattern(), 42);
  EXPECT_EQ(b.Shuffle(), 77);
  EXPECT_EQ(b.MainVolume(), 90);
  EXPECT_EQ(b.MainPitch(), -1150);
  EXPECT_EQ(b.MainResonancePosition(), 500);
  EXPECT_EQ(b.MainCutoffPosition(), 12);
  const TLoopExtras& x = otherDoc.Extras();
  // 1003066 is "1.3.66" as VersionNumber weighs it: 1 x 1000000 + 3 x 1000 + 66.
  EXPECT_EQ(x.fileVersion, 1003066);
  EXPECT_TRUE(x.loopPatterns);
  EXPECT_EQ(x.windowHeight, 333u);
  EXPECT_EQ(x.info.title, "Night drive");
  EXPECT_EQ(x.info.link, "https://example.org/loops");
  EXPECT_TRUE(x.info.showOnOpen);
  // The text read back is compared with the normalised form of what was written, not with the
  // original runs.
  EXPECT_EQ(x.info.text, doc.Extras().info.text.Normalised());
  EXPECT_EQ(other.Playlist().Bar(0), (std::vector<int16_t>{7, 999}));
  EXPECT_EQ(other.Playlist().Bar(511), (std::vector<int16_t>{2}));
  EXPECT_EQ(other.Playlist().LoopBackRow(), 300);

  ASSERT_EQ(b.ChannelCount(), 6);
  for (int c = 0; c < 6; ++c) {
    SCOPED_TRACE("channel " + std::to_string(c));
    const TChannel& p = a.Channel(c);
    const TChannel& q = b.Channel(c);
    EXPECT_EQ(q.name, p.name);
    EXPECT_EQ(q.volume, p.volume);
    EXPECT_EQ(q.pan, p.pan);
    EXPECT_EQ(q.midiChannel, p.midiChannel);
    EXPECT_EQ(q.drumNote, p.drumNote);
    EXPECT_EQ(q.midiProgram, p.midiProgram);
    EXPECT_EQ(q.midiBank, p.midiBank);
    EXPECT_EQ(q.controllers, p.controllers);
    EXPECT_EQ(q.colour, p.colour);
    EXPECT_EQ(q.on, p.on);
    EXPECT_EQ(q.zipped, p.zipped);
    EXPECT_EQ(q.delayFeedback, p.delayFeedback);
    EXPECT_EQ(q.delayPan, p.delayPan);
    EXPECT_EQ(q.delayPitch, p.delayPitch);
    EXPECT_EQ(q.echoes, p.echoes);
    EXPECT_EQ(q.delayTime, p.delayTime);
    EXPECT_EQ(q.delayResonance, p.delayResonance);
    EXPECT_EQ(q.delayCutoff, p.delayCutoff);
    EXPECT_EQ(q.delayFollowsShuffle, p.delayFollowsShuffle);
    EXPECT_EQ(q.feedback, p.feedback);
    EXPECT_EQ(q.timeWarp, p.timeWarp);
    EXPECT_EQ(q.cutoff, p.cutoff);
    EXPECT_EQ(q.resonance, p.resonance);
    EXPECT_EQ(q.preamp, p.preamp);
    EXPECT_EQ(q.decay, p.decay);
    EXPECT_EQ(q.attack, p.attack);
    EXPECT_EQ(q.stereoDelay, p.stereoDelay);
    EXPECT_EQ(q.tremoloDepth, p.tremoloDepth);
    EXPECT_EQ(q.tremoloRate, p.tremoloRate);
    EXPECT_EQ(q.middleNote, p.middleNote);
    EXPECT_EQ(q.sample.cutGroup, p.sample.cutGroup);
    EXPECT_EQ(q.sample.cutByGroup, p.sample.cutByGroup);
    EXPECT_EQ(q.fadeLeftToRight, p.fadeLeftToRight);
    EXPECT_EQ(q.reverseSample, p.reverseSample);
    EXPECT_EQ(q.reverseStereo, p.reverseStereo);
    EXPECT_EQ(q.stretch, p.stretch);
    EXPECT_EQ(q.pitchable, p.pitchable);
    EXPECT_EQ(q.mixTarget, p.mixTarget);
    EXPECT_EQ(q.randomGroup, p.randomGroup);
    EXPECT_EQ(q.sampleFileName, p.sampleFileName);
    // memcmp compares every byte of each pattern record, steps and lanes alike, for all patterns.
    for (int pattern = 0; pattern < kPatternCount; ++pattern)
      ASSERT_EQ(std::memcmp(&q.Record(pattern), &p.Record(pattern), sizeof(TPatternRecord)), 0) << "pattern " << pattern;
  }
  // Writing the read state again must reproduce the image exactly.
  EXPECT_EQ(BuildLoopImage(b, other.Playlist(), x), image) << "a second write gives the same bytes";
}

// ---------------------------------------------------------------- reading

TEST_F(LoopFixture, ReaderCreatesChannelsUpToTheBlockIndexAndClampsPatternNumbers) {
  // A channel record selects the channel that later records apply to. Index 7 on a four-channel
  // song creates channels 4 to 7. Pattern 1200 lies above the highest pattern and lands on 999,
  // and the note-lane word puts value 70 at step 4.
  ASSERT_EQ(Read(TLoopBytes()
                     .Word(RecChannel, 7).Byte(RecVolume, 33)
                     .Word(RecPattern, 1200).Word(RecSteps, 0x00F0)
                     .Word(RecLaneNote, 4 | (70 << 8))),
            LoopRead);
  ASSERT_EQ(song.ChannelCount(), 8);
  EXPECT_EQ(song.Channel(7).volume, 33);
  // Channel 6 was created but never addressed, so it keeps the new-channel volume 100.
  EXPECT_EQ(song.Channel(6).volume, 100);
  EXPECT_EQ(song.Channel(7).StepMask(999), 0x00F0);
  EXPECT_EQ(song.Channel(7).Lane(999, LaneNote, 4), 70);
  // A created channel's mix target is its own index, 5 for channel 5.
  EXPECT_EQ(song.Channel(5).mixTarget, 5);
}

TEST_F(LoopFixture, UnknownRecordsOfEverySizeClassArePassedOver) {
  // Each unknown code stands for one size class: 1 a byte, 100 a word, 150 four bytes, and 250 and
  // 200 a base-128 length with 300 and 0 bytes. The known record after each lands right only if
  // exactly that many bytes are skipped.
  ASSERT_EQ(Read(TLoopBytes()
                     .Byte(1, 0xFF).Word(RecTempo, 99)
                     .Word(100, 0xFFFF).Byte(RecShuffle, 12)
                     .Dword(150, 0xFFFFFFFF).Word(RecChannel, 1)
                     .Var(250, std::string(300, '\x40')).Byte(RecVolume, 21)
                     .Var(200, "").Byte(RecPan, 5)),
            LoopRead);
  EXPECT_EQ(song.Tempo(), 99);
  EXPECT_EQ(song.Shuffle(), 12);
  EXPECT_EQ(song.Channel(1).volume, 21);
  EXPECT_EQ(song.Channel(1).pan, 5);
  // Channel 0 keeps volume 100 because the volume record comes after the switch to channel 1.
  EXPECT_EQ(song.Channel(0).volume, 100);
}

TEST_F(LoopFixture, FilesBefore1_3_61ConvertCutoffAndResonance) {
  // Without a version record, or below 1.3.61, stored cutoff and resonance are converted: 256
  // becomes 1020 for both, and 128 becomes 278 and 341. From 1.3.61 on, the stored value is taken
  // as is but capped at 1020, so 1100 becomes 1020.
  struct Case { const char* version; int stored; int cutoff; int resonance; } cases[] = {
      {nullptr, 0, 0, 0},       {nullptr, 256, 1020, 1020}, {nullptr, 128, 278, 341},
      {"1.3.60", 256, 1020, 1020}, {"1.3.61", 256, 256, 256},  {"1.3.61", 1100, 1020, 1020},
      {nullptr, 60000, 0, 1020},  // beyond the old scale: still a number, never NaN
  };
  // All cases read into the same document. The last case has no version record, follows two 1.3.61
  // cases and still converts, so a version does not carry over between reads.
  for (const auto& c : cases) {
    TLoopBytes records;
    if (c.version) records.Text(RecVersion, c.version);
    records.Word(RecChannel, 0).Word(RecCutoff, static_cast<uint16_t>(c.stored)).Word(RecResonance, static_cast<uint16_t>(c.stored));
    ASSERT_EQ(Read(records), LoopRead);
    EXPECT_EQ(song.Channel(0).cutoff, c.cutoff) << (c.version ? c.version : "no version") << " " << c.stored;
    EXPECT_EQ(song.Channel(0).resonance, c.resonance) << (c.version ? c.version : "no version") << " " << c.stored;
  }
}

TEST(LoopVersionText, PartsCountZeroWhenMissingOrNotNumbers) {
  struct Case { const char* text; int64_t version; } cases[] = {
      {"1.3.66", 1003066}, {"1.3", 1003000}, {"", 0},           {"x.3.66", 3066},
      {"1.3.6a", 1003000}, {"2.0.1.9", 2000001}, {"1..5", 1000005}, {"99999999999999.1.1", 1000000000001001}};
  for (const auto& c : cases) EXPECT_EQ(VersionNumber(c.text), c.version) << c.text;
}

TEST_F(LoopFixture, OlderRecordsDelayAndPlainInfo) {
  // RecOldDelay is four bytes: the low word is the echo count and the high word a value that gives
  // delay time 50 here, with feedback 96 for three echoes. The plain info's CR LF reads back as
  // one line feed.
  ASSERT_EQ(Read(TLoopBytes()
                     .Text(RecPlainInfo, "First line\r\nSecond")
                     .Word(RecChannel, 1).Dword(RecOldDelay, 3 | (400u << 16))
                     .Word(RecChannel, 2).Dword(RecOldDelay, 0 | (400u << 16))),
            LoopRead);
  EXPECT_EQ(song.Channel(1).echoes, 3);
  EXPECT_EQ(song.Channel(1).delayFeedback, 96);  // (128 div 4) x 3
  EXPECT_EQ(song.Channel(1).delayTime, 50);
  // Channel 2's record has a count of 0, so its delay time stays at the new-channel value 48.
  EXPECT_EQ(song.Channel(2).delayTime, 48) << "a zero count leaves the delay alone";
  EXPECT_EQ(doc.Extras().info.text.PlainText(), "First line\nSecond");

  ASSERT_EQ(Read(TLoopBytes().Var(RecRichInfo, "not rich \xe9")), LoopRead);
  EXPECT_EQ(doc.Extras().info.text.PlainText(), "not rich \xc3\xa9") << "plain text in 198, read as Windows-1252";
  // Text that starts as RTF is parsed: the {\b ...} group becomes a bold run, and the plain text
  // drops the markup.
  ASSERT_EQ(Read(TLoopBytes().Var(RecRichInfo, "{\\rtf1 {\\b Big} news}")), LoopRead);
  ASSERT_EQ(doc.Extras().info.text.paragraphs.size(), 1u);
  EXPECT_TRUE(doc.Extras().info.text.paragraphs[0].runs[0].format.bold);
  EXPECT_EQ(doc.Extras().info.text.PlainText(), "Big news");
}

TEST_F(LoopFixture, ValuesMissingFromTheFileKeepThoseInForce) {
  // Tempo, edited pattern and loopPatterns keep their values when the file has no record for them,
  // while the loop info, here the title, is reset on every read.
  song.StoreTempo(99);
  song.StoreEditedPattern(12);
  doc.Extras().loopPatterns = true;
  doc.Extras().info.title = "old";
  ASSERT_EQ(Read(TLoopBytes().Byte(RecShuffle, 3)), LoopRead);
  EXPECT_EQ(song.Tempo(), 99);
  EXPECT_EQ(song.EditedPattern(), 12);
  EXPECT_TRUE(doc.Extras().loopPatterns);
  EXPECT_EQ(doc.Extras().info.title, "") << "the loop info is reset";
  ASSERT_EQ(Read(TLoopBytes().Word(RecTempo, 120).Word(RecEditedPattern, 4).Byte(RecLoopPatterns, 2)), LoopRead);
  EXPECT_EQ(song.Tempo(), 120);
  EXPECT_EQ(song.EditedPattern(), 4);
  EXPECT_FALSE(doc.Extras().loopPatterns) << "only the value 1 switches it on";
}

// ---------------------------------------------------------------- hostile files

TEST_F(LoopFixture, HostileIndicesAreIgnoredOrMended) {
  // Step 16 lies past the last step, 15, and 255 is no step either, so neither changes a lane of
  // pattern 2. MIDI channel 0x1B keeps its low four bits, 11. Pattern 0 is silent: its steps and
  // lanes are ignored on every channel. Playlist entries naming pattern 0, 1000 or 65535 are
  // dropped, row 600 lands on 511, and the repeated entry appears once.
  ASSERT_EQ(Read(TLoopBytes()
                     .Word(RecChannel, 1)
                     .Word(RecPattern, 2).Word(RecSteps, 1)
                     .Word(RecLaneVolume, 16 | (7 << 8))      // step 16: no such step
                     .Word(RecLanePan, 0xFF | (1 << 8))
                     .Byte(RecMidiChannel, 0x1B)              // masked to 11
                     .Word(RecMixTarget, 50)                  // no channel 50
                     .Word(RecRandomMember, 2).Word(RecRandomMember, 40).Word(RecRandomMember, 3)
                     .Word(RecChannel, 2).Word(RecMixTarget, 5).Word(RecRandomMember, 5)  // 5 exists later
                     .Word(RecChannel, 5)
                     .Word(RecPattern, 0).Word(RecSteps, 0xFFFF)      // the silent pattern stays silent
                     .Word(RecLaneNote, 0 | (1 << 8))
                     .Dword(RecPlaylistEntry, 0 | (0u << 16))        // pattern 0
                     .Dword(RecPlaylistEntry, 0 | (1000u << 16))     // pattern 1000
                     .Dword(RecPlaylistEntry, 0 | (65535u << 16))
                     .Dword(RecPlaylistEntry, 600 | (5u << 16))      // row 600: the last row
                     .Dword(RecPlaylistEntry, 600 | (5u << 16))),    // a bar holds a pattern once
            LoopRead);
  const TChannel& ch = song.Channel(1);
  for (int lane = 0; lane < kLaneCount; ++lane)
    for (int s = 0; s < 16; ++s)
      EXPECT_EQ(ch.Lane(2, static_cast<TLane>(lane), s), kLaneTable[lane].defaultValue);
  EXPECT_EQ(ch.midiChannel, 11);
  // Mix target 50 names no channel and falls back to channel 1's own index.
  EXPECT_EQ(ch.mixTarget, 1);
  // The group holds the channel's own index together with its valid members, with 40 dropped, in
  // ascending order.
  EXPECT_EQ(ch.randomGroup, (std::vector<int32_t>{1, 2, 3}));
  // Channel 5 did not exist yet when channel 2 named it; references are checked after the last
  // record.
  EXPECT_EQ(song.Channel(2).mixTarget, 5) << "references are checked once all channels exist";
  EXPECT_EQ(song.Channel(2).randomGroup, (std::vector<int32_t>{2, 5}));
  for (int c = 0; c < song.ChannelCount(); ++c) {
    EXPECT_EQ(song.Channel(c).StepMask(0), 0);
    // 60 is the note lane in an untouched pattern, so the record setting 1 at step 0 of pattern 0
    // was not applied.
    EXPECT_EQ(song.Channel(c).Lane(0, LaneNote, 0), 60);
    EXPECT_EQ(song.Channel(c).StepMask(1), 0);
  }
  for (int bar = 0; bar < 511; ++bar) EXPECT_TRUE(playlist.Bar(bar).empty()) << bar;
  EXPECT_EQ(playlist.Bar(511), (std::vector<int16_t>{5}));
}

TEST_F(LoopFixture, OutOfRangeValuesAreClampedToTheirRanges) {
  // A tempo of 9000 comes out as 500, edited pattern 0 as 1, and loop-back row 9999 as 511. The
  // main pitch word 0x8000, read as signed -32768, comes out as -1200.
  ASSERT_EQ(Read(TLoopBytes()
                     .Word(RecTempo, 9000).Word(RecEditedPattern, 0).Byte(RecMainVolume, 255)
                     .Word(RecMainPitch, 0x8000).Dword(RecMainFilter, 0xFFFFFFFF).Word(RecLoopBackRow, 9999)
                     .Word(RecChannel, 0)
                     .Byte(RecVolume, 255).Byte(RecPan, 200).Byte(RecDrumNote, 200).Byte(RecStretch, 255)
                     .Word(RecTimeWarp, 9999).Word(RecStereoDelay, 0xFFFF)
                     .Dword(RecCutGroups, 0xFFFFFFFF).Dword(RecMiddleNote, 0x80000000)
                     .Var(RecDelay, std::string("\xff\xff\xff\x7f\x00\x00\x00\x80\xff\xff\xff\xff\x00\x00\x00\x00", 16))
                     .Var(RecControllers, "\x05\x90")),
            LoopRead);
  EXPECT_EQ(song.Tempo(), 500);
  EXPECT_EQ(song.EditedPattern(), 1);
  EXPECT_EQ(song.MainVolume(), 128);
  EXPECT_EQ(song.MainPitch(), -1200) << "main pitch is signed on disk";
  EXPECT_EQ(song.MainResonancePosition(), 992);
  EXPECT_EQ(song.MainCutoffPosition(), 1008);
  EXPECT_EQ(playlist.LoopBackRow(), 511);
  const TChannel& ch = song.Channel(0);
  EXPECT_EQ(ch.volume, 127);
  EXPECT_EQ(ch.pan, 127);
  // 200 gives -1, not a value capped at the top of the note range.
  EXPECT_EQ(ch.drumNote, -1);
  EXPECT_EQ(ch.stretch, 128);
  EXPECT_EQ(ch.timeWarp, 512);
  EXPECT_EQ(ch.stereoDelay, 4096);
  EXPECT_EQ(ch.sample.cutGroup, 99);
  EXPECT_EQ(ch.sample.cutByGroup, 99);
  EXPECT_EQ(ch.middleNote, 0);
  EXPECT_EQ(ch.delayFeedback, 256);
  EXPECT_EQ(ch.delayPan, 0);
  EXPECT_EQ(ch.delayPitch, 0);
  EXPECT_EQ(ch.echoes, 1);
  EXPECT_EQ(ch.delayTime, 48) << "a short record changes only the values it holds";
  EXPECT_EQ(ch.controllers[0], 5);
  EXPECT_EQ(ch.controllers[1], -1);
  EXPECT_EQ(ch.controllers[2], -1);
}

TEST_F(LoopFixture, ChannelIndexAbove1023MakesTheFileUnreadableBeforeAnythingChanges) {
  // Index 1024 makes the reader reject the file before applying anything: the tempo record and
  // channel 12 before it leave no trace.
  song.StoreTempo(131);
  EXPECT_EQ(Read(TLoopBytes().Word(RecTempo, 90).Word(RecChannel, 12).Word(RecChannel, 1024).Byte(RecVolume, 1)),
            LoopNotALoop);
  EXPECT_EQ(song.ChannelCount(), 4);
  EXPECT_EQ(song.Tempo(), 131);
  // 1023 is the highest accepted index and gives 1024 channels.
  ASSERT_EQ(Read(TLoopBytes().Word(RecChannel, 1023)), LoopRead);
  EXPECT_EQ(song.ChannelCount(), 1024);
}

TEST_F(LoopFixture, WrongMagicOrBrokenChunksResetTheSong) {
  const Bytes good = TLoopBytes().Word(RecChannel, 5).File();
  const auto changed = [&good](size_t at, uint8_t value) {
    Bytes file = good;
    file.at(at) = value;
    return file;
  };
  // Byte 3 is the last letter of the header tag and byte 17 that of the data tag; bytes 4 to 7 are
  // the header length, low byte first.
  const Bytes cases[] = {changed(3, 'x'),     // "TXhx"
                         changed(17, 'x'),    // "TXdx"
                         changed(4, 0xF0),    // the data chunk would start past the end
                         changed(7, 0x7F),    // a huge header length
                         TLoopBytes().File(-8),
                         Bytes(good.begin(), good.begin() + 21),
                         Bytes{'T', 'X', 'h', 'd'},
                         Bytes{}};
  for (const Bytes& file : cases) {
    // A channel and a title are added before each read, so the expected 4 channels and empty title
    // show the failed read reset the song and the loop info.
    song.AddChannel();
    doc.Extras().info.title = "before";
    EXPECT_EQ(Read(file), LoopNotALoop);
    EXPECT_EQ(song.ChannelCount(), 4);
    EXPECT_EQ(doc.Extras().info.title, "");
  }
  // A longer header is passed over by its length.
  TLoopBytes records;
  records.Byte(RecShuffle, 9);
  // The four header bytes past the usual six are skipped by the declared length, so the shuffle
  // record is still found.
  EXPECT_EQ(Read(records.File(10)), LoopRead);
  EXPECT_EQ(song.Shuffle(), 9);
}

TEST_F(LoopFixture, NoRecordReachesPastTheStream) {
  // The declared length covers the tempo only; what follows in the file is not read.
  TLoopBytes records;
  // File(6, 3) declares a data length of 3, exactly the tempo record; the shuffle byte after it
  // lies outside the stream.
  records.Word(RecTempo, 77).Byte(RecShuffle, 20);
  EXPECT_EQ(Read(records.File(6, 3)), LoopRead);
  EXPECT_EQ(song.Tempo(), 77);
  // Shuffle stays 0, its value in the initial song.
  EXPECT_EQ(song.Shuffle(), 0);

  // A declared length beyond the file ends at the file; a length running past it stops there.
  TLoopBytes cut;
  // The title's length bytes 0x90, 0x4E decode to 16 + 78 x 128 = 10000, far past the file. The
  // data length 0xFFFFFFFF is cut to the file, so the shuffle before the title is read and the
  // title is not.
  cut.Byte(RecShuffle, 20).Raw({RecTitle, 0x90, 0x4E, 'a', 'b'});
  EXPECT_EQ(Read(cut.File(6, 0xFFFFFFFF)), LoopRead);
  EXPECT_EQ(song.Shuffle(), 20);
  EXPECT_EQ(doc.Extras().info.title, "");

  TLoopBytes endless;  // a length whose bytes never end
  // Six bytes carrying the continuation bit and then 0x01 give a length far beyond the file, so
  // the title is not read.
  endless.Raw({RecTitle, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 'a'});
  EXPECT_EQ(Read(endless), LoopRead);
  EXPECT_EQ(doc.Extras().info.title, "");

  TLoopBytes unterminated;  // a text without its NUL is taken whole
  unterminated.Var(RecTitle, "abc");
  EXPECT_EQ(Read(unterminated), LoopRead);
  EXPECT_EQ(doc.Extras().info.title, "abc");
}

TEST_F(LoopFixture, EveryTruncationOfARealFileReadsWhatIsThere) {
  ChangeEverything(engine, doc);
  const Bytes image = Image();
  // Prefixes grow one byte at a time up to 400, then by 37. Below the 22-byte prefix a file is not
  // a loop, and every longer prefix reads.
  for (size_t size = 0; size < image.size(); size += (size < 400 ? 1 : 37)) {
    const Bytes cut(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_EQ(Read(cut), size < 22 ? LoopNotALoop : LoopRead) << size;
  }
}

TEST_F(LoopFixture, SampleRecordsCallTheLoaderAndKeepNamesItCannotFind) {
  std::vector<std::pair<int, std::string>> calls;
  // The hook receives the channel index and the name in record order. It stores only "\\found.wav"
  // itself, so channel 2 checks that the reader keeps a name the loader did not take.
  doc.hooks.loadSample = [&](int channel, const std::string& name) {
    calls.emplace_back(channel, name);
    if (name == "\\found.wav") song.Channel(channel).sampleFileName = "\\found.wav";  // the loader stores it
  };
  ASSERT_EQ(Read(TLoopBytes()
                     .Word(RecChannel, 1).Text(RecSample, "\\found.wav")
                     .Word(RecChannel, 2).Text(RecSample, "/gone/missing.wav")),
            LoopRead);
  EXPECT_EQ(calls, (std::vector<std::pair<int, std::string>>{{1, "\\found.wav"}, {2, "/gone/missing.wav"}}));
  EXPECT_EQ(song.Channel(2).sampleFileName, "/gone/missing.wav");

  // With no hook set, the reader stores the sample name itself.
  doc.hooks.loadSample = nullptr;
  ASSERT_EQ(Read(TLoopBytes().Word(RecChannel, 3).Text(RecSample, "\\kit\\hat.wav")), LoopRead);
  EXPECT_EQ(song.Channel(3).sampleFileName, "\\kit\\hat.wav");
  EXPECT_EQ(song.Channel(3).name, "") << "the reader never renames a channel after its sample";
}

}  // namespace
