/*
 * Checks the rules behind the channel settings window: note names and grid cells, the ranges typed
 * values must keep, the song edits for cut groups, random groups and echoes, the MIDI messages for
 * patch, bank, pan, controllers and previews, keyboard playback through voice hooks, and the
 * recent-sample and favourite-folder lists.
 */
#include "frontend/ChannelSettingsRules.h"

#include <gtest/gtest.h>

#include "base/SettingsStore.h"
#include "dsp/VoiceHooks.h"
#include "model/SongModel.h"

namespace {

TEST(ChannelSettingsTexts, NamesCaptionsAndGridCells) {
  // The letter comes from note % 12 and the octave from note / 12: 127 is 10 * 12 + 7, so G10, and
  // 37 is 3 * 12 + 1, so C#3.
  EXPECT_EQ(NoteName(60), "C5");
  EXPECT_EQ(NoteName(0), "C0");
  EXPECT_EQ(NoteName(127), "G10");
  EXPECT_EQ(DrumNoteLabel(-1), "Note (none)");
  EXPECT_EQ(DrumNoteLabel(37), "Note (C#3)");
  EXPECT_EQ(MiddleNoteLabel(60), "Middle Note (C5)");
  EXPECT_EQ(ChannelSettingsCaption(""), "Channel settings");
  EXPECT_EQ(ChannelSettingsCaption("Kick"), "Kick - Channel settings");
  // A grid cell holds note % 8 first and note / 8 second: 42 is 5 * 8 + 2, giving {2, 5}, and
  // NoteAtGridCell turns that back into 42; -1, the no-note value, lands in the first cell.
  EXPECT_EQ(NoteGridCell(-1), (TNoteGridCell{0, 0}));
  EXPECT_EQ(NoteGridCell(127), (TNoteGridCell{7, 15}));
  EXPECT_EQ(NoteGridCell(42), (TNoteGridCell{2, 5}));
  EXPECT_EQ(NoteAtGridCell(2, 5), 42);
}

TEST(ChannelSettingsValues, EchoesClampStretchAndNoteRefuse) {
  struct Case { int typed, echoes; bool stretch, note; };
  // From the table: echoes clamp to 1..9, a stretch is accepted for 0..128, and a drum note for
  // -1..127, where -1 is the no-note value DrumNoteLabel shows as none.
  for (const Case& c : {Case{0, 1, true, true}, Case{-5, 1, false, false}, Case{-1, 1, false, true},
                        Case{12, 9, true, true}, Case{9, 9, true, true}, Case{128, 9, true, false},
                        Case{129, 9, false, false}}) {
    EXPECT_EQ(ClampEchoes(c.typed), c.echoes) << c.typed;
    EXPECT_EQ(StretchAccepted(c.typed), c.stretch) << c.typed;
    EXPECT_EQ(DrumNoteAccepted(c.typed), c.note) << c.typed;
  }
  EXPECT_EQ(NeighbourChannel(3, 4, +1), 0);
  EXPECT_EQ(NeighbourChannel(0, 4, -1), 3);
  EXPECT_EQ(NeighbourChannel(1, 4, +1), 2);
}

TEST(ChannelSettingsSong, CutItselfRandomGroupAndEchoes) {
  TSong song;
  for (int i = 0; i < 4; ++i) song.AddChannel();
  EXPECT_EQ(FreeCutGroup(song, 0), 1);
  song.Channel(1).sample.cutGroup = 1;
  song.Channel(2).sample.cutByGroup = 2;
  song.Channel(0).sample.cutGroup = 3;  // its own groups do not count
  // The free cut group is the lowest not used by any other channel as cut group or cut-by group: 1
  // and 2 are taken, so 3.
  EXPECT_EQ(FreeCutGroup(song, 0), 3);
  StoreCutGroup(song, 0, 150);
  EXPECT_EQ(song.Channel(0).sample.cutGroup, 99);

  // The channel's own index moves to the front of its random group and the others keep their
  // order.
  StoreRandomGroup(song, 2, {0, 2, 3});
  EXPECT_EQ(song.Channel(2).randomGroup, (std::vector<int32_t>{2, 0, 3}));
  StoreEchoes(song, 1, 12);
  EXPECT_EQ(song.Channel(1).echoes, 9);
  StoreEchoes(song, 1, 0);
  EXPECT_EQ(song.Channel(1).echoes, 1);
}

TEST(ChannelSettingsMidi, BankProgramPanInOrderForBothMethods) {
  TChannel ch;
  ch.midiChannel = 2;
  ch.midiBank = 5;
  ch.midiProgram = 33;
  ch.pan = 20;
  // The high half of each status byte is the message kind and the low half the MIDI channel, 2;
  // with BankController0 the bank goes as controller 0, then the program change, then pan as
  // controller 10.
  EXPECT_EQ(PatchBankPanMessages(ch, BankController0),
            (std::vector<TShortMessage>{{0xB2, 0, 5}, {0xC2, 33, 0}, {0xB2, 10, 20}}));
  // With BankController32, controller 0 goes out as zero and the bank as controller 32.
  EXPECT_EQ(PatchBankPanMessages(ch, BankController32),
            (std::vector<TShortMessage>{{0xB2, 0, 0}, {0xB2, 32, 5}, {0xC2, 33, 0}, {0xB2, 10, 20}}));
  ch.midiBank = kNone;
  ch.pan = 64;
  ch.controllers.fill(kNone);
  ch.controllers[7] = 100;  // presets never go out with a pan, patch or bank change
  EXPECT_EQ(PatchBankPanMessages(ch, BankController0), (std::vector<TShortMessage>{{0xC2, 33, 0}}));
  EXPECT_EQ(ControllerPresetMessages(2, 7, 100), (std::vector<TShortMessage>{{0xB2, 7, 100}}));
  EXPECT_TRUE(ControllerPresetMessages(2, 7, -1).empty());
}

TEST(ChannelSettingsMidi, GridPreviewEndsThePreviousNoteFirst) {
  TNotePreview last;
  // last remembers the previewed note, so the next preview first sends a note-off for it on its
  // own channel, then the new note-on at velocity 127.
  EXPECT_EQ(NotePreviewMessages(last, 9, 36), (std::vector<TShortMessage>{{0x99, 36, 127}}));
  EXPECT_EQ(NotePreviewMessages(last, 3, 38), (std::vector<TShortMessage>{{0x89, 36, 0}, {0x93, 38, 127}}));
}

// Records the volume, length and pan of each preview voice started and ignores the other
// arguments.
struct RecordingVoices : TSampleVoiceHooks {
  void StartPreviewVoice(const TSampleData&, int32_t volume, double, double, int64_t length, int32_t, int32_t,
                         int32_t pan) override {
    started.push_back({volume, length, pan});
  }
  struct Start { int32_t volume; int64_t length; int32_t pan; };
  std::vector<Start> started;
};

TEST(ChannelSettingsKeyboard, PlaysTheSamplePitchedFromTheMiddleNote) {
  TSong song;
  for (int i = 0; i < 4; ++i) song.AddChannel();
  RecordingVoices voices;
  EXPECT_FALSE(PlayChannelNote(song, voices, 0, 60, 127));  // no sample
  TChannel& ch = song.Channel(0);
  ch.sample.data.assign(2000, 0);
  ch.sample.frames = ch.sample.playLength = 1000;
  ch.pan = 30;
  ch.middleNote = 60;
  ASSERT_TRUE(PlayChannelNote(song, voices, 0, 72, 127));  // an octave up: half as long
  ASSERT_TRUE(PlayChannelNote(song, voices, 0, 60, 127));
  ASSERT_EQ(voices.started.size(), 2u);
  EXPECT_EQ(voices.started[0].length, 500);
  EXPECT_EQ(voices.started[0].volume, 65536);
  EXPECT_EQ(voices.started[0].pan, 30);
  EXPECT_EQ(voices.started[1].length, 1000);
}

TEST(RecentSamples, SeventhFileRemovesTheSixthAndTheOldestStays) {
  TRecentSamples recent;
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(recent.Add("/s/f" + std::to_string(i) + ".wav"), 0);
  EXPECT_EQ(recent.Add("/s/f3.wav"), 3);  // known: only selected, order kept
  EXPECT_EQ(recent.Paths().front(), "/s/f6.wav");
  EXPECT_EQ(recent.Add("/s/f7.wav"), 0);
  // The seventh path goes first and f2 leaves, while f1 keeps the last place; Names gives file
  // names without their folder.
  EXPECT_EQ(recent.Names(), (std::vector<std::string>{"f7.wav", "f6.wav", "f5.wav", "f4.wav", "f3.wav", "f1.wav"}));
}

TEST(FavouriteFolders, SetChooseAndPersist) {
  auto exists = [](const std::string& f) { return f.find("gone") == std::string::npos; };
  TFavouriteFolders favourites;
  EXPECT_FALSE(favourites.Set("/gone", exists));
  // Trailing separators are stripped on storing, and the eleventh folder pushes out the oldest,
  // /f0.
  for (int i = 0; i < 11; ++i) ASSERT_TRUE(favourites.Set("/f" + std::to_string(i) + "/", exists));
  ASSERT_EQ(favourites.Folders().size(), 10u);  // at most ten, the oldest dropped
  EXPECT_EQ(favourites.Folders().front(), "/f10");
  EXPECT_EQ(favourites.Folders().back(), "/f1");
  EXPECT_FALSE(favourites.CanSet("/F5/"));  // ignoring case and the trailing separator
  ASSERT_TRUE(favourites.Set("/F5", exists));  // the equal entry moves instead of doubling
  EXPECT_EQ(favourites.Folders().size(), 10u);
  EXPECT_EQ(favourites.Folders().front(), "/F5");

  EXPECT_EQ(favourites.Choose(3, exists), "/f8");  // /F5, /f10, /f9, /f8, ...
  EXPECT_EQ(favourites.Folders().front(), "/f8");
  favourites.FolderChanged("/f9");
  EXPECT_EQ(favourites.Folders()[static_cast<size_t>(favourites.Selected())], "/f9");

  TMemorySettingsStore store;
  favourites.Save(store);
  // Save writes the count and one key per index under TX FAVORITES, newest first.
  EXPECT_EQ(store.values.at("TX FAVORITES/Count"), "10");
  EXPECT_EQ(store.values.at("TX FAVORITES/0"), "/f8");
  TFavouriteFolders read;
  read.Load(store);
  EXPECT_EQ(read.Folders(), favourites.Folders());

  TFavouriteFolders gone;
  gone.Set("/here", exists);
  TMemorySettingsStore withGone;
  withGone.values = {{"TX FAVORITES/Count", "2"}, {"TX FAVORITES/0", "/here"}, {"TX FAVORITES/1", "/gone"}};
  gone.Load(withGone);
  EXPECT_EQ(gone.Choose(1, exists), "");  // a folder that no longer exists does nothing
  EXPECT_EQ(gone.Folders().front(), "/here");
}

}  // namespace
