// Where dropped files go among the channel rows, and what dropping them does.
#include "frontend/DropPlan.h"

#include <gtest/gtest.h>

#include "engine/SampleLoader.h"
#include "model/SongModel.h"
#include "support/WaveFixtures.h"

namespace {

struct DropFixture : ::testing::Test {
  void SetUp() override {
    for (int i = 0; i < 4; ++i) song.AddChannel();
    // The loader's random source always returns 0 and its app folder is the temp folder, so each
    // load gives the same result.
    loader.appFolder = dir.Path();
    loader.random = [](int) { return 0; };
  }
  // A 44.1 kHz stereo PCM file whose left side holds these values.
  std::string MakeWave(const std::string& relative, const std::vector<int16_t>& left) {
    std::vector<int16_t> frames;
    // Each value is written twice, so both stereo sides match.
    for (int16_t v : left) frames.insert(frames.end(), {v, v});
    const std::string path = dir / relative;
    EXPECT_TRUE(WriteWave(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, frames));
    return path;
  }

  TTempDir dir;
  TSong song;
  TSampleVoiceHooks voices;  // no mixer: nothing plays
  // Declared after song and voices, which the loader takes when it is built.
  TSampleLoader loader{song, voices};
};

TEST(PlanDrop, PicksReplaceInsertOrAppendFromTheRowButtons) {
  // Two rolled-up rows share the first line; two open rows follow with a gap between them.
  const std::vector<TDropRow> rows = {
      {10, 0, 40, 10, true},
      {40, 0, 70, 10, true},
      {0, 12, 50, 30, false},
      {0, 35, 50, 55, false},
  };
  // Each row gives its button box as left, top, right, bottom and whether it is rolled up; an open
  // row also takes the full width of its band, as the hit at (200, 20) shows.
  const std::vector<std::string> three = {"a.wav", "b.wav", "c.wav"};
  struct {
    const char* name;
    int x, y;
    TDropKind kind;
    int row;
    bool press;
    int insertAt, insertCount;
  } const cases[] = {
      {"OnAnOpenRow", 200, 20, TDropKind::Replace, 2, true, 3, 2},
      {"OnTheNameButton", 20, 40, TDropKind::Replace, 3, true, 4, 2},
      {"InTheGapAboveARow", 200, 32, TDropKind::Insert, 3, false, 3, 3},
      {"BelowTheLastRow", 200, 80, TDropKind::Append, 4, false, 4, 0},
      {"OnARolledUpButton", 50, 5, TDropKind::Replace, 1, false, 2, 2},
      {"LeftOfTheRolledUpLine", 5, 5, TDropKind::Insert, 0, false, 0, 3},
      {"RightOfTheRolledUpLine", 100, 5, TDropKind::Insert, 2, false, 2, 3},
  };
  // A hit on a row replaces it and inserts the other two files after it, a gap or a point beside
  // the rolled-up line inserts all three there, and a point below the last row appends; here only
  // hits on open rows press the step grid.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TDropPlan plan = PlanDrop(three, c.x, c.y, rows);
    EXPECT_EQ(plan.kind, c.kind);
    EXPECT_EQ(plan.row, c.row);
    EXPECT_EQ(plan.pressStepGrid, c.press);
    EXPECT_EQ(plan.insertAt, c.insertAt);
    EXPECT_EQ(plan.insertCount, c.insertCount);
    // The planned channels run from the chosen row, one per file.
    EXPECT_EQ(plan.channels, (std::vector<int>{c.row, c.row + 1, c.row + 2}));
  }
  EXPECT_EQ(PlanDrop({"Song.txp", "a.wav"}, 200, 20, rows).kind, TDropKind::OpenLoop);
  EXPECT_EQ(PlanDrop({}, 200, 20, rows).kind, TDropKind::None);
}

TEST_F(DropFixture, DroppingThreeFilesOnARowReplacesItAndInsertsTwoAfterIt) {
  // Any sound format drops like a WAV file.
  ASSERT_TRUE(WriteWave(dir / "Samples/C.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, {3, -3, 3, -3, 3, -3}));
  const std::vector<std::string> files = {MakeWave("Samples/A.wav", {1}), MakeWave("Samples/B.wav", {2, 2}),
                                          dir / "Samples/C.flac"};
  song.Channel(2).name = "Old two";
  std::vector<std::string> pressed;
  TDropActions actions;
  actions.pressStepGrid = [&](int c, int x, int y) {
    pressed.push_back(std::to_string(c) + " " + std::to_string(x) + "," + std::to_string(y));
  };
  auto rowsOfSong = [&] {
    std::vector<TDropRow> rows;
    for (int r = 0; r < song.ChannelCount(); ++r) rows.push_back({0, r * 20, 50, r * 20 + 20, false});
    return rows;
  };

  // (120, 25) lies in row 1's band, y 20..40, so A replaces channel 1, B and C are inserted after
  // it, and the old channel 2 moves to 4.
  DropFiles(song, loader, files, 120, 25, rowsOfSong(), actions);
  ASSERT_EQ(song.ChannelCount(), 6);
  EXPECT_EQ(song.Channel(1).name, "A");
  EXPECT_EQ(song.Channel(2).name, "B");
  EXPECT_EQ(song.Channel(3).name, "C");
  EXPECT_EQ(song.Channel(4).name, "Old two");
  // The six stereo values written to C.flac make three frames.
  EXPECT_EQ(song.Channel(3).sample.frames, 3);
  // The step grid is pressed once, with the replaced row and the drop point.
  EXPECT_EQ(pressed, std::vector<std::string>{"1 120,25"});
  EXPECT_TRUE(song.Modified());

  DropFiles(song, loader, files, 120, 500, rowsOfSong(), actions);  // below the last row: appended
  ASSERT_EQ(song.ChannelCount(), 9);
  EXPECT_EQ(song.Channel(6).name, "A");
  EXPECT_EQ(song.Channel(8).name, "C");
}

TEST_F(DropFixture, DroppingALoopFileOpensItInstead) {
  std::string opened;
  TDropActions actions;
  actions.openLoop = [&](const std::string& name) { opened = name; };
  // The uppercase .TXP still counts as a loop file, and the WAV dropped with it is not loaded.
  DropFiles(song, loader, {"/x/Song.TXP", MakeWave("Samples/A.wav", {1})}, 0, 0, {{0, 0, 50, 20, false}}, actions);
  EXPECT_EQ(opened, "/x/Song.TXP");
  EXPECT_EQ(song.ChannelCount(), 4);
  EXPECT_TRUE(song.Channel(0).sampleFileName.empty());
}

}  // namespace
