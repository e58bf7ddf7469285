/*
 * Checks confirmed deletion of selected channels on a full engine whose dialogs answer from a
 * script. Cancel returns false and leaves the song alone, Ok deletes, and a row index passed in
 * decides which row goes.
 */
#include "frontend/ChannelCommands.h"

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "support/TestHost.h"

namespace {

struct SongFixture : ::testing::Test {
  TRecordingHost host;
  TScriptedDialogs dialogs;
  // The engine takes host and dialogs when it is built, so they are declared above it; song then
  // binds to the engine's song, which SetUp creates.
  TEngine engine{host, dialogs};
  TSong& song = engine.Song();
  void SetUp() override { engine.CreateInitialSong(); }
  void Grow(int count) {
    while (song.ChannelCount() < count) song.AddChannel();
  }
};

TEST_F(SongFixture, DeleteSelectedAsksAndKeepsFourChannels) {
  Grow(6);
  for (int c = 0; c < 6; ++c) song.Channel(c).selected = true;
  song.SetChannelName(0, "keep0");
  song.SetChannelName(3, "keep3");

  dialogs.answers = {TDialogAnswer::Cancel};
  EXPECT_FALSE(ConfirmDeleteSelected(song, dialogs));
  EXPECT_EQ(song.ChannelCount(), 6);
  EXPECT_EQ(dialogs.asked.back(), "The selected channels are about to be deleted...");

  dialogs.answers = {TDialogAnswer::Ok};
  EXPECT_TRUE(ConfirmDeleteSelected(song, dialogs));
  ASSERT_EQ(song.ChannelCount(), 4);
  EXPECT_EQ(song.Channel(0).name, "keep0");
  EXPECT_EQ(song.Channel(3).name, "keep3");
}

TEST_F(SongFixture, RowMenuDeleteSelectsTheMenuChannelFirst) {
  Grow(6);
  song.Channel(5).selected = true;
  song.SetChannelName(4, "gone");
  dialogs.answers = {TDialogAnswer::Ok};
  ConfirmDeleteSelected(song, dialogs, 4);
  // Channel 5 was selected too, yet only one channel goes, and it is the menu row 4.
  ASSERT_EQ(song.ChannelCount(), 5);
  for (int c = 0; c < 5; ++c) EXPECT_NE(song.Channel(c).name, "gone");
}

}  // namespace
