/*
 * Checks how a playlist of 512 bars turns play positions into the patterns a song plays, and how
 * cells, bars and the edited pattern get into it. Each test builds a song with the minimum number
 * of channels and a playlist bound to it, then drives the playlist and reads bars back through Bar
 * and PatternsAtPosition. Grid rows count from 1 and bars from 0, so row r is bar r - 1. The last
 * test runs a reader that holds the song lock against a writer that moves bars.
 */
#include "model/Playlist.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "model/SongModel.h"

namespace {

struct PlaylistFixture : ::testing::Test {
  TSong song;
  // The song is declared first, so it is built before the playlist that is given it.
  TPlaylist playlist{song};
  void SetUp() override {
    for (int c = 0; c < kMinChannels; ++c) song.AddChannel();
    song.SetModified(false);  // a new loop is not modified
  }
  // Fill takes bars counted from 0 and adds 1 to get grid rows: Fill(5, {2, 9}) sets row 6.
  void Fill(int bar, std::initializer_list<int> patterns) {
    for (int p : patterns) playlist.SetPlaylistCell(p, bar + 1, true);
  }
  // Besides returning the patterns, At checks that the value PatternsAtPosition returns is the
  // first of them.
  std::vector<int> At(int n) {
    TPatternList list;
    const int first = playlist.PatternsAtPosition(n, list);
    EXPECT_EQ(first, list[0]);
    return {list.begin(), list.end()};
  }
};

TEST_F(PlaylistFixture, EmptyPlaylistWalksPatternsInTurnThenLoopsBack) {
  // With no cells set, position n plays pattern n + 1; patterns 1 to 3 hold steps, so the song
  // length is 2, the last position.
  for (int p : {1, 2, 3}) song.SetStep(0, p, 0, 1);
  EXPECT_TRUE(playlist.PlaylistIsEmpty());
  EXPECT_EQ(At(0), std::vector<int>{1});
  EXPECT_EQ(At(2), std::vector<int>{3});
  EXPECT_EQ(playlist.SongLength(), 2);
  // Positions played in turn: each next position is wrapped.
  std::vector<int> played;
  int position = 0;
  for (int i = 0; i < 7; ++i) {
    played.push_back(At(position)[0]);
    // Wrapping position 3 gives 0, which makes the 1, 2, 3 repeat.
    position = playlist.WrapPosition(position + 1);
  }
  EXPECT_EQ(played, (std::vector<int>{1, 2, 3, 1, 2, 3, 1}));
}

TEST_F(PlaylistFixture, SongLengthWithEmptyPatternOneStillCountsPatternOne) {
  EXPECT_EQ(playlist.SongLength(), 0);
  song.SetStep(2, 2, 5, 1);
  EXPECT_EQ(playlist.SongLength(), 1) << "patterns 1..2; lanes alone never count";
  song.SetLane(1, 3, LaneVolume, 0, 5);
  EXPECT_EQ(playlist.SongLength(), 1);
}

TEST_F(PlaylistFixture, SilentBarsPlayPatternZero) {
  Fill(0, {4});
  // Bar 5 is the last filled bar, so it sets the length; bars 1 to 4 between play pattern 0 and
  // are not wrapped away.
  Fill(5, {2, 9});
  EXPECT_EQ(At(0), std::vector<int>{4});
  for (int bar = 1; bar <= 4; ++bar) {
    EXPECT_EQ(At(bar), std::vector<int>{0});
    EXPECT_EQ(playlist.WrapPosition(bar), bar) << "a later bar still holds a pattern";
  }
  EXPECT_EQ(At(5), (std::vector<int>{2, 9})) << "in the order they were added";
  EXPECT_EQ(playlist.SongLength(), 5);
}

TEST_F(PlaylistFixture, RunningOffTheEndReturnsToTheLoopBackRow) {
  Fill(0, {1});
  Fill(7, {3});
  playlist.SetLoopBackRow(2);
  // The song ends at bar 7, so any later position, 8 or 600, wraps to the loop-back value 2.
  EXPECT_EQ(playlist.WrapPosition(7), 7);
  EXPECT_EQ(playlist.WrapPosition(8), 2);
  EXPECT_EQ(playlist.WrapPosition(600), 2);
}

TEST_F(PlaylistFixture, SongLengthIgnoresBarZeroAlone) {
  Fill(0, {1});
  // Bar 0 alone gives length 0, as an empty playlist does; bar 511, the last, gives 511.
  EXPECT_EQ(playlist.SongLength(), 0);
  Fill(511, {1});
  EXPECT_EQ(playlist.SongLength(), 511);
}

TEST_F(PlaylistFixture, CellsHoldEachPatternOnce) {
  playlist.SetPlaylistCell(5, 1, true);
  playlist.SetPlaylistCell(5, 1, true);
  playlist.SetPlaylistCell(3, 1, true);
  EXPECT_EQ(playlist.Bar(0), (std::vector<int16_t>{5, 3}));
  playlist.SetPlaylistCell(5, 1, false);
  EXPECT_EQ(playlist.Bar(0), (std::vector<int16_t>{3}));
  EXPECT_FALSE(song.Modified()) << "setting a cell does not mark the loop modified";
  // Pattern 0, pattern 1000, row 0 and row 513 are all outside the accepted ranges.
  playlist.SetPlaylistCell(0, 1, true);
  playlist.SetPlaylistCell(1000, 1, true);
  playlist.SetPlaylistCell(1, 0, true);
  playlist.SetPlaylistCell(1, 513, true);
  EXPECT_EQ(playlist.Bar(0), (std::vector<int16_t>{3})) << "out-of-range cells are refused";
}

TEST_F(PlaylistFixture, InsertAndDeleteBarAtTheEnds) {
  Fill(0, {1});
  Fill(1, {2});
  Fill(511, {9});
  playlist.InsertBar(1);  // grid row 1 = bar 0
  EXPECT_TRUE(playlist.Bar(0).empty());
  EXPECT_EQ(playlist.Bar(1), std::vector<int16_t>{1});
  EXPECT_EQ(playlist.Bar(2), std::vector<int16_t>{2});
  EXPECT_TRUE(playlist.Bar(511).empty()) << "bar 511 falls off the end";

  // Deleting row 1 pulls every bar up by one: the first call removes the inserted empty bar, the
  // second the bar holding 1.
  playlist.DeleteBar(1);
  EXPECT_EQ(playlist.Bar(0), std::vector<int16_t>{1});
  playlist.DeleteBar(1);
  EXPECT_EQ(playlist.Bar(0), std::vector<int16_t>{2});
  EXPECT_TRUE(playlist.Bar(511).empty());

  Fill(511, {7});
  // Row 512 is bar 511: deleting it clears that bar, and inserting there leaves earlier bars
  // alone.
  playlist.DeleteBar(512);
  EXPECT_TRUE(playlist.Bar(511).empty());
  playlist.InsertBar(512);
  EXPECT_EQ(playlist.Bar(0), std::vector<int16_t>{2});
}

TEST_F(PlaylistFixture, InsertPatternWithWindowHiddenAppendsAfterTheSong) {
  song.StoreEditedPattern(6);
  playlist.InsertPatternInPlaylist(false);
  EXPECT_EQ(playlist.Bar(0), std::vector<int16_t>{6}) << "empty playlist: bar 0";

  for (int bar = 1; bar <= 3; ++bar) Fill(bar, {1});
  song.StoreEditedPattern(8);
  // Bars 0 to 3 are filled, length 3, so pattern 8 goes to bar 4; the next call sees length 4 and
  // uses bar 5.
  playlist.InsertPatternInPlaylist(false);
  EXPECT_EQ(playlist.Bar(4), std::vector<int16_t>{8});
  playlist.InsertPatternInPlaylist(false);
  EXPECT_EQ(playlist.Bar(5), std::vector<int16_t>{8});
}

TEST_F(PlaylistFixture, InsertPatternWithWindowShownAddsAtTheCursorAndStepsDown) {
  Fill(9, {1});
  song.StoreEditedPattern(4);
  playlist.SetCursorRow(3);
  // Cursor row 3 is bar 2; the pattern goes there and the cursor moves down one row.
  playlist.InsertPatternInPlaylist(true);
  EXPECT_EQ(playlist.Bar(2), std::vector<int16_t>{4});
  EXPECT_EQ(playlist.CursorRow(), 4);
  playlist.SetCursorRow(511);
  playlist.InsertPatternInPlaylist(true);
  EXPECT_EQ(playlist.CursorRow(), 511) << "the cursor stays from row 511 on";
}

TEST_F(PlaylistFixture, BarsMoveUnderTheSongLockWhileTheMixerReads) {
  std::atomic<bool> done{false};
  // The reader holds the song lock for each pass over positions 0 to 7, while the writer below
  // takes no lock of its own; the test checks only that both finish.
  std::thread reader([&] {
    TPatternList list;
    while (!done) {
      TSongLock lock(song.Lock());
      for (int n = 0; n < 8; ++n) playlist.PatternsAtPosition(n, list);
    }
  });
  for (int i = 0; i < 2000; ++i) {
    // Patterns 1 to 50 on rows 1 to 8, set for eight turns and cleared for the next eight, with a
    // bar inserted every 100 turns and one deleted every 150.
    playlist.SetPlaylistCell(1 + i % 50, 1 + i % 8, (i / 8) % 2 == 0);
    if (i % 100 == 0) playlist.InsertBar(2);
    if (i % 150 == 0) playlist.DeleteBar(3);
  }
  done = true;
  reader.join();
}

}  // namespace
