/*
 * Tests the texts shown for samples: the open dialog's filter string, a channel's hint for a
 * sample that failed to load, and the grouping of failed samples by file name.
 */
#include "frontend/SampleTexts.h"

#include <gtest/gtest.h>

#include "model/SongModel.h"

namespace {

// The filter is description|patterns pairs joined by '|': one entry listing every format, then a
// wave-only entry last. Three bars therefore mean exactly two pairs.
TEST(SampleTexts, OpenDialogFilterOffersEveryFormatThenWaveFiles) {
  const std::string filter = SampleFileFilter();
  EXPECT_EQ(filter.rfind("Audio files (*.wav *.flac *.ogg ", 0), 0u) << filter;
  EXPECT_NE(filter.find(")|*.wav;*.flac;*.ogg;"), std::string::npos) << filter;
  EXPECT_NE(filter.find(";*.mp3;"), std::string::npos) << filter;
  const std::string tail = "|wave file (*.wav)|*.wav";
  EXPECT_EQ(filter.substr(filter.size() - tail.size()), tail);
  EXPECT_EQ(std::count(filter.begin(), filter.end(), '|'), 3) << "two description|patterns pairs";
}

// Channels 0 and 2 share one undecodable file, channel 1 loaded and channel 3's file is missing.
// The hint keeps only the part after the last backslash, and the missing list groups channels by
// file in order of first use.
TEST(SampleTexts, SelectedChannelsHintAndTheLoopsMissingSamples) {
  TSong song;
  for (int i = 0; i < 4; ++i) song.AddChannel();
  song.Channel(0).sampleFileName = "\\Kits\\Kick.flac";
  song.Channel(0).sampleProblem = TSampleProblem::CannotDecode;
  song.Channel(1).sampleFileName = "snare.wav";  // loaded
  song.Channel(2).sampleFileName = "\\Kits\\Kick.flac";
  song.Channel(2).sampleProblem = TSampleProblem::CannotDecode;
  song.Channel(3).sampleFileName = "gone.wav";
  song.Channel(3).sampleProblem = TSampleProblem::NotFound;

  EXPECT_EQ(ChannelSampleHint(song.Channel(0)), "Kick.flac not loaded: cannot be decoded");
  EXPECT_EQ(ChannelSampleHint(song.Channel(1)), "");
  const auto missing = MissingSamples(song);
  ASSERT_EQ(missing.size(), 2u);
  EXPECT_EQ(missing[0].name, "\\Kits\\Kick.flac");
  EXPECT_EQ(missing[0].channels, (std::vector<int>{0, 2}));
  EXPECT_EQ(missing[1].name, "gone.wav");
  EXPECT_EQ(missing[1].problem, TSampleProblem::NotFound);
}

}  // namespace
