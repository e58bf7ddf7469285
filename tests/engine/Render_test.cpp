// Rendering to WAV files, checked through libsndfile and the bytes themselves.
#include "engine/Render.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/Engine.h"
#include "support/TestHost.h"

namespace {

namespace fs = std::filesystem;

TSampleData Constant(int64_t frames, int16_t value) {
  TSampleData s;
  // Both sides hold the value for the whole length, and all of it is played.
  s.frames = s.playLength = frames;
  s.data.assign(static_cast<size_t>(frames) * 2, value);
  return s;
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes;
  char c;
  while (in.get(c)) bytes.push_back(static_cast<uint8_t>(c));
  return bytes;
}

uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  // The top byte is widened to 32 bits before the shift by 24, so it does not go through a signed
  // int. The bytes are read little-endian.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// Left channel of the file through libsndfile, which must accept it.
std::vector<int16_t> ReadLeft(const fs::path& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
  if (!file) return {};
  EXPECT_EQ(info.samplerate, 44100);
  EXPECT_EQ(info.channels, 2);
  std::vector<int16_t> frames(static_cast<size_t>(info.frames) * 2);
  sf_readf_short(file, frames.data(), info.frames);
  sf_close(file);
  std::vector<int16_t> left;
  // Frames come back interleaved, so the left channel is every even index.
  for (size_t i = 0; i < frames.size(); i += 2) left.push_back(frames[i]);
  return left;
}

struct RenderFixture : ::testing::Test {
  TRecordingHost host;
  TScriptedDialogs dialogs;
  TEngine engine{host, dialogs};
  TSong& song = engine.Song();
  // The process id in the name keeps concurrent test processes from sharing a folder.
  fs::path folder = fs::temp_directory_path() / ("tamborix-render-" + std::to_string(getpid()));
  fs::path file = folder / "out.wav";

  void SetUp() override {
    fs::create_directories(folder);
    engine.CreateInitialSong();
    engine.Sequencer().SelectEditedPattern(1);
    // Sixteen steps at 5512 frames each give the 88192-frame pattern the tests expect.
    song.StoreTempo(120);  // 5512 frames per step
  }
  void TearDown() override { fs::remove_all(folder); }
  bool Render(int remainder) {
    bool finished = false, ok = false;
    // The remainder mode is set before starting. Wait blocks until the render is done, so the
    // finished flag is set by the time it is read.
    engine.Renderer().remainder = remainder;
    engine.Renderer().onFinished = [&](bool success, const std::string&) {
      finished = true;
      ok = success;
    };
    engine.RenderWav(file.string());
    engine.Renderer().Wait();
    EXPECT_TRUE(finished);
    return ok;
  }
};

TEST_F(RenderFixture, OnePatternIsSixteenStepsInCutAndWrapModes) {
  song.Channel(0).sample = Constant(3000, 1000);
  song.SetStep(0, 1, 0, 1);
  const TRenderPlan plan = engine.Renderer().StartRender(file.string(), false);
  engine.Renderer().Wait();
  EXPECT_EQ(plan.positions, 1);
  EXPECT_EQ(plan.lengthMs, 2000);
  // With 4032 frames per block, 88200 / 4032 truncates to 21.
  EXPECT_EQ(plan.gaugeMaximum, 88200 / 4032);
  for (int mode : {RemainderCut, RemainderWrap}) {
    ASSERT_TRUE(Render(mode));
    const auto bytes = ReadBytes(file);
    // The data-chunk size sits at byte 42 and the samples start at byte 46, at 4 bytes per frame.
    // The RIFF size at byte 4 counts everything after its first 8 bytes, and the LIST chunk
    // follows the data directly.
    EXPECT_EQ(Get32(bytes, 42), 88192u * 4) << "mode " << mode;
    EXPECT_EQ(Get32(bytes, 4), bytes.size() - 8);
    const size_t list = 46 + 88192 * 4;
    EXPECT_EQ(std::string(bytes.begin() + list, bytes.begin() + list + 4), "LIST");
    EXPECT_EQ(Get32(bytes, list + 4), bytes.size() - list - 8);
    EXPECT_EQ(ReadLeft(file).size(), 88192u);
  }
}

TEST_F(RenderFixture, WrapPutsTheTailAtTheStart) {
  // The sample starts at step 15 and lasts two steps, so one step runs past the pattern end. Wrap
  // mode folds that step onto frames 0 to 5511.
  song.Channel(0).sample = Constant(2 * 5512, 3000);  // two steps long
  song.SetStep(0, 1, 15, 1);
  ASSERT_TRUE(Render(RemainderWrap));
  const auto left = ReadLeft(file);
  ASSERT_EQ(left.size(), 88192u);
  EXPECT_NE(left[0], 0) << "the tail sounds at the start";
  EXPECT_NE(left[5511], 0);
  EXPECT_EQ(left[5512], 0) << "one step of tail";
  EXPECT_EQ(left[15 * 5512 - 1], 0);
  EXPECT_NE(left[15 * 5512], 0);
  EXPECT_NE(left.back(), 0) << "cut at the end of the file";

  ASSERT_TRUE(Render(RemainderCut));
  EXPECT_EQ(ReadLeft(file)[0], 0) << "cut mode has no pre-roll";
}

TEST_F(RenderFixture, LeaveGrowsTheFileUntilTheLastVoiceEnds) {
  song.Channel(0).sample = Constant(3 * 5512 + 7, 3000);
  song.SetStep(0, 1, 15, 1);
  ASSERT_TRUE(Render(RemainderLeave));
  const auto left = ReadLeft(file);
  // The file grows to the start of step 15 plus the full sample length, which is longer than one
  // pattern.
  EXPECT_EQ(left.size(), 15u * 5512 + 3 * 5512 + 7);
  EXPECT_NE(left.back(), 0);
}

TEST_F(RenderFixture, SongModeRendersEveryPositionAndTheTitleIsPadded) {
  song.Channel(0).sample = Constant(100, 1000);
  for (int bar : {1, 2, 3}) engine.Playlist().SetPlaylistCell(1, bar, true);
  song.SetStep(0, 1, 0, 1);
  engine.Sequencer().ToggleLoop();
  struct Case { std::string title; size_t listBytes; } cases[] = {
      // ICMT: 22 + 1 = 23 (odd, padded); ISFT: "Tamborix 1.3.66" 15 + 1 = 16.
      {"Beat", 4 + 8 + 24 + 8 + 6 + 8 + 16},   // INAM "Beat": 5, odd, padded to 6
      {"Beats", 4 + 8 + 24 + 8 + 6 + 8 + 16},  // INAM "Beats": 6, even
  };
  for (const auto& c : cases) {
    engine.Renderer().title = c.title;
    ASSERT_TRUE(Render(RemainderCut));
    const auto bytes = ReadBytes(file);
    // Three playlist positions, each one pattern of 88192 frames.
    EXPECT_EQ(Get32(bytes, 42), 3u * 88192 * 4);
    const size_t list = 46 + Get32(bytes, 42);
    EXPECT_EQ(Get32(bytes, list + 4), c.listBytes) << c.title;
    EXPECT_EQ(bytes.size(), list + 8 + c.listBytes);
    const std::string tail(bytes.begin() + static_cast<long>(list), bytes.end());
    EXPECT_NE(tail.find("Rendered with Tamborix"), std::string::npos);
    EXPECT_NE(tail.find("Tamborix 1.3.66"), std::string::npos);
  }
}

TEST_F(RenderFixture, CancelLeavesNoFileAndKeepsTheOneItWouldReplace) {
  song.Channel(0).sample = Constant(100, 1000);
  song.SetStep(0, 1, 0, 1);
  // Forty bars make the render long enough that the cancel lands mid-way.
  for (int bar = 1; bar <= 40; ++bar) engine.Playlist().SetPlaylistCell(1, bar, true);
  engine.Sequencer().ToggleLoop();
  int blocks = 0;
  engine.Renderer().onProgress = [&](int, int, int) {
    if (++blocks == 5) engine.Renderer().Cancel();
  };
  ASSERT_TRUE(Render(RemainderCut));
  EXPECT_TRUE(engine.Renderer().Cancelled());
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(blocks, 5) << "the render stops at the block after the cancel";
  EXPECT_TRUE(fs::is_empty(folder)) << "no temporary left behind";

  { std::ofstream(file) << "older render"; }
  blocks = 0;
  ASSERT_TRUE(Render(RemainderCut));
  EXPECT_EQ(ReadBytes(file).size(), 12u) << "the file it would have replaced is untouched";

  engine.Renderer().onProgress = nullptr;
  // With the loop toggled back off and no progress handler, the render runs to the end of one
  // pattern.
  engine.Sequencer().ToggleLoop();
  ASSERT_TRUE(Render(RemainderCut));
  EXPECT_FALSE(engine.Renderer().Cancelled());
  EXPECT_EQ(Get32(ReadBytes(file), 42), 88192u * 4) << "the next render replaces it";
}

TEST_F(RenderFixture, CancelIntoAFifoStillGivesTheLengthItsHeaderPromised) {
  song.Channel(0).sample = Constant(100000, 1000);  // sounds to the end
  song.SetStep(0, 1, 0, 1);
  const fs::path fifo = folder / "fifo";
  // A reader thread is needed, because opening a fifo for writing blocks until a reader opens the
  // other end.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::vector<uint8_t> bytes;
  std::thread reader([&] { bytes = ReadBytes(fifo); });
  int blocks = 0;
  engine.Renderer().onProgress = [&](int, int, int) {
    if (++blocks == 5) engine.Renderer().Cancel();
  };
  file = fifo;
  const bool ok = Render(RemainderCut);
  reader.join();
  ASSERT_TRUE(ok);
  ASSERT_GT(bytes.size(), 46u + 88192 * 4);
  EXPECT_EQ(Get32(bytes, 42), 88192u * 4) << "the header went out before the cancel";
  EXPECT_EQ(Get32(bytes, 4), bytes.size() - 8);
  // Reads a frame's left sample, little-endian, from offset 46 + 4 × frame.
  const auto sample = [&](size_t frame) { return static_cast<int16_t>(bytes[46 + frame * 4] | (bytes[47 + frame * 4] << 8)); };
  // Five blocks of 4032 frames went out before the cancel took effect. The sample is long enough
  // to sound to the end, so the zeros after that point are the silence written after the cancel.
  EXPECT_NE(sample(5 * 4032 - 1), 0);
  EXPECT_EQ(sample(5 * 4032), 0) << "silence after the cancel";
  EXPECT_EQ(sample(88191), 0);
}

TEST_F(RenderFixture, FileErrorIsReportedAndLeavesNoFile) {
  std::string error;
  engine.Renderer().onFinished = [&](bool, const std::string& e) { error = e; };
  engine.Renderer().StartRender((folder / "no" / "such" / "x.wav").string(), false);
  engine.Renderer().Wait();
  // The message must start the error text; rfind at position 0 checks for that prefix.
  EXPECT_EQ(error.rfind("Error while writing the WAV file.\n", 0), 0u) << error;
  // The missing directories are not created, and no temporary is left behind.
  EXPECT_FALSE(fs::exists(folder / "no"));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 0) << "no temporary left";
}

}  // namespace
