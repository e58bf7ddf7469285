/*
 * Tests the sample loader against a fresh folder of generated sound files. It covers how stored
 * names are resolved to files, how a file becomes a channel's decoded and processed sample, how
 * decoded files are shared and released, and how previews and sample collection behave. TRecorder
 * stands in for both the audio pause and the voice mixer, logging every request in call order and
 * checking that voice changes happen under the song lock. The fixture points the loader's folder,
 * random source, loop file and window callbacks at its own fields, so each test reads its results
 * from the recorder log, the hints and collectEnabled.
 */
#include "engine/SampleLoader.h"
#include "base/Colour.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>

#include "support/WaveFixtures.h"
#include "model/SongModel.h"

namespace {

namespace fs = std::filesystem;
using Values = std::vector<int16_t>;

// Records, in one log, what the audio pause, the voice mixer and the windows are asked to do.
class TRecorder : public TAudioPauseHooks, public TSampleVoiceHooks {
 public:
  explicit TRecorder(TSong& song) : song_(song) {}
  void StopOutputBuffer() override { log.push_back("stop"); }
  void RestartOutputBuffer() override { log.push_back("restart"); }
  void DropAllVoices() override { log.push_back("drop"); }
  void RemoveSampleVoices(const TSampleData& sample) override {
    // Logs the frame count of the sample whose voices go, with " paused" added only while the
    // song's audio pause depth is above zero, so a test can tell whether the removal fell inside a
    // stop/restart pair.
    log.push_back("remove " + std::to_string(sample.frames) + (song_.AudioPauseDepth() > 0 ? " paused" : ""));
    EXPECT_TRUE(SongLockHeld());
  }
  void StartPreviewVoice(const TSampleData& sample, int32_t volume, double cutoff, double resonance, int64_t length,
                         int32_t cutKey, int32_t cutByKey, int32_t pan) override {
    log.push_back("start");
    EXPECT_TRUE(SongLockHeld());
    // Keeps every argument so preview tests can check each value, and can check that the sample
    // pointer is the loader's own preview sample.
    previewStarts.push_back({&sample, volume, cutoff, resonance, length, cutKey, cutByKey, pan});
  }
  // Reports whether anyone holds the song lock, the calling thread included. The try_lock runs on
  // a separate thread, which cannot succeed while the lock is held. When that thread does get the
  // lock, it releases it at once.
  bool SongLockHeld() {
    return !std::async(std::launch::async, [this] {
              const bool free = song_.Lock().try_lock();
              if (free) song_.Lock().unlock();
              return free;
            }).get();
  }

  // One StartPreviewVoice call, field for field; the sample is kept by address.
  struct TPreviewStart {
    const TSampleData* sample;
    int32_t volume;
    double cutoff, resonance;
    int64_t length;
    int32_t cutKey, cutByKey, pan;
  };
  std::vector<std::string> log;
  std::vector<TPreviewStart> previewStarts;

 private:
  // Read for the audio pause depth and the song lock. The fixture declares the song before the
  // recorder, so the song outlives it.
  TSong& song_;
};

class SampleLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Four channels, indices 0 to 3, the most any test here uses.
    for (int i = 0; i < 4; ++i) song.AddChannel();
    // Routes the song's stop and restart of audio output into the recorder log.
    song.SetAudioPauseHooks(&recorder);
    loader.appFolder = dir.Path();
    // Every random choice is 0, so a named channel gets hue 0, as the colour check in the naming
    // test expects.
    loader.random = [](int) { return 0; };
    // Read on each call, so a test may set loopFile after SetUp; that file's folder is used for
    // relative names and for searching.
    loader.currentLoopFile = [this] { return loopFile; };
    loader.ui.showHint = [this](const std::string& text) { hints.push_back(text); };
    // Window callbacks write into the same log as the recorder, so their order against stop,
    // restart and voice removal can be checked.
    loader.ui.refreshSettingsWindow = [this](int c) { recorder.log.push_back("refresh " + std::to_string(c)); };
    loader.ui.updateMainWindow = [this] { recorder.log.push_back("update"); };
    loader.ui.collectSamplesEnabled = [this](bool enabled) { collectEnabled = enabled; };
  }

  // A 44.1 kHz stereo PCM file with the given left side and the negated right side.
  std::string MakeWave(const std::string& relative, const Values& left) {
    Values frames;
    for (int16_t v : left) {
      frames.push_back(v);
      frames.push_back(static_cast<int16_t>(-v));
    }
    const std::string path = dir / relative;
    EXPECT_TRUE(WriteWave(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, frames));
    return path;
  }

  // New for each test; appFolder points here, so the Samples folder the tests write into is
  // dir/Samples.
  TTempDir dir;
  TSong song;
  TRecorder recorder{song};
  // Built after song and recorder, which it refers to.
  TSampleLoader loader{song, recorder};
  std::vector<std::string> hints;
  std::string loopFile;
  // Empty until the loader first reports whether Collect Samples may be used; tests check the
  // latest report.
  std::optional<bool> collectEnabled;
};

// ---------------------------------------------------------------- LocateSample

TEST_F(SampleLoaderTest, LocateTakesALeadingBackslashAsTheSamplesFolder) {
  // A name starting with a backslash is taken relative to the Samples folder, with backslashes as
  // separators: \Kits\Kick.wav is Samples/Kits/Kick.wav.
  const std::string kick = MakeWave("Samples/Kits/Kick.wav", {1});
  EXPECT_EQ(loader.LocateSample("\\Kits\\Kick.wav"), kick);
  EXPECT_EQ(loader.LocateSample(kick), kick);
  EXPECT_EQ(loader.LocateSample(""), "");
  EXPECT_TRUE(hints.empty()) << "files that are where they are said to be are not searched for";
}

TEST_F(SampleLoaderTest, LocateSearchesTheLoopFolderThenTheSamplesFolderThenItsTree) {
  loopFile = dir / "Loops/Song.txp";
  const std::string inLoopFolder = MakeWave("Loops/Snare.WAV", {1});
  const std::string inSamples = MakeWave("Samples/Snare.WAV", {1});
  const std::string inTree = MakeWave("Samples/Acoustic/Old/Snare.WAV", {1});
  // A different file name in the tree, which must not be taken as a match.
  MakeWave("Samples/Acoustic/Other.wav", {1});

  const std::string stored = "C:\\Music\\Snare.WAV";  // saved on another machine
  EXPECT_EQ(loader.LocateSample(stored), inLoopFolder);
  // The search hint uses the bare file name in lower case.
  EXPECT_EQ(hints.back(), "Locating: snare.wav");
  fs::remove(inLoopFolder);
  EXPECT_EQ(loader.LocateSample(stored), inSamples);
  fs::remove(inSamples);
  EXPECT_EQ(loader.LocateSample(stored), inTree);
  fs::remove(inTree);
  hints.clear();
  // With every copy gone the result is empty, and only the locating hint is shown, once.
  EXPECT_EQ(loader.LocateSample(stored), "");
  EXPECT_EQ(hints, std::vector<std::string>{"Locating: snare.wav"});
}

TEST_F(SampleLoaderTest, LocateSurvivesLinksThatLoopBackIntoTheTree) {
  fs::create_directories(dir / "Samples/A");
  // Samples/A/Back links back to Samples, so a walk that follows links blindly would never end.
  fs::create_directory_symlink(dir / "Samples", dir / "Samples/A/Back");
  const std::string deep = MakeWave("Samples/A/B/Hat.wav", {1});
  EXPECT_EQ(loader.LocateSample("\\Hat.wav"), deep);
  // A name found nowhere must still end the search and return empty.
  EXPECT_EQ(loader.LocateSample("\\Missing.wav"), "");
}

TEST_F(SampleLoaderTest, RelativeNamesBelongToTheLoopFolderNotTheCurrentFolder) {
  loopFile = dir / "Loops/Song.txp";
  MakeWave("Loops/Kick.wav", {2});
  MakeWave("Loops/Kit/Snare.wav", {3});
  MakeWave("Shell/Kick.wav", {1});
  MakeWave("Shell/Kit/Snare.wav", {1});
  const fs::path before = fs::current_path();
  // The shell folder holds decoys with data 1, so data 2 and 3 show that the loop folder was used.
  fs::current_path(dir / "Shell");
  loader.LoadChannelSample(0, "Kick.wav", false, false);
  // Backslashes in a relative name are folder separators, so this resolves to Loops/Kit/Snare.wav.
  loader.LoadChannelSample(1, "Kit\\Snare.wav", false, false);
  fs::remove(dir / "Loops/Kick.wav");
  song.Channel(2).sampleFileName.clear();
  loader.LoadChannelSample(2, "Kick.wav", false, false);  // only in the current folder: not taken
  // Restores the working folder so later tests are not affected.
  fs::current_path(before);

  EXPECT_EQ(Side(song.Channel(0).sample, 0), Values{2});
  EXPECT_EQ(Side(song.Channel(1).sample, 0), Values{3});
  // Found as written: the names stay as the loop had them, so a resave changes nothing.
  EXPECT_EQ(song.Channel(0).sampleFileName, "Kick.wav");
  EXPECT_EQ(song.Channel(1).sampleFileName, "Kit\\Snare.wav");
  EXPECT_EQ(song.Channel(2).sampleProblem, TSampleProblem::NotFound);
  EXPECT_EQ(song.Channel(2).sampleFileName, "Kick.wav");
}

// ---------------------------------------------------------------- LoadChannelSample

TEST_F(SampleLoaderTest, LoadNamesTheChannelAndStoresTheNameRelativeToTheSamplesFolder) {
  // Four frames, the last one silent: the trailing zero frame stays in frames but is left out of
  // playLength, giving 4 and 3.
  const std::string kick = MakeWave("Samples/Kits/Kick.wav", {100, 200, 300, 0});
  loader.LoadChannelSample(1, kick, true, true);
  const TChannel& ch = song.Channel(1);
  // Interleaved left and right: each left value is followed by its negation, as MakeWave writes
  // it.
  EXPECT_EQ(ch.sample.data, (Values{100, -100, 200, -200, 300, -300, 0, 0}));
  EXPECT_EQ(ch.sample.frames, 4);
  EXPECT_EQ(ch.sample.playLength, 3);
  // Stored relative to the Samples folder with a leading backslash, the form LocateSample reads
  // back.
  EXPECT_EQ(ch.sampleFileName, "\\Kits\\Kick.wav");
  EXPECT_EQ(ch.name, "Kick");
  // Hue 0 comes from the fixed random source set in SetUp.
  EXPECT_EQ(ch.colour, HLSToColour(0, 0.87, 0.6));
  EXPECT_EQ(collectEnabled, true);
  EXPECT_TRUE(loader.EffectSample().Empty()) << "the effect sample is empty between operations";
}

TEST_F(SampleLoaderTest, LoadReplacesTheSampleInsideOneAudioPause) {
  // This load only gives the channel an old sample of 3 frames to replace.
  loader.LoadChannelSample(0, MakeWave("Samples/A.wav", {1, 2, 3}), false, true);
  recorder.log.clear();
  loader.LoadChannelSample(0, MakeWave("Samples/B.wav", {4, 5}), false, true);
  // The voices of the old sample (3 frames) go before its data does, and the install of
  // a sample of another length asks again.
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"stop", "remove 3 paused", "remove 2 paused", "restart", "refresh 0",
                                                    "update"}));
  EXPECT_EQ(song.Channel(0).sample.data, (Values{4, -4, 5, -5}));
}

TEST_F(SampleLoaderTest, LoadBakesTheChannelEffects) {
  // Both effects are baked in at load: {1, 2, 3} reversed is {3, 2, 1}, and preamp 16 doubles each
  // value to {6, 4, 2}.
  song.Channel(2).reverseSample = true;
  song.Channel(2).preamp = 16;
  loader.LoadChannelSample(2, MakeWave("Samples/Ramp.wav", {1, 2, 3}), false, false);
  EXPECT_EQ(Side(song.Channel(2).sample, 0), (Values{6, 4, 2}));
}

TEST_F(SampleLoaderTest, LoadIgnoresOtherExtensionsAndTheCurrentName) {
  const std::string kick = MakeWave("Samples/Kick.wav", {1});
  loader.LoadChannelSample(0, kick, true, true);
  recorder.log.clear();
  loader.LoadChannelSample(0, "\\Kick.wav", true, true);  // the name it stored
  // A .mid name and a name without an extension are not sound files; none of these three calls
  // touches the voices or the stored name.
  loader.LoadChannelSample(0, dir / "Samples/Kick.mid", true, true);
  loader.LoadChannelSample(0, dir / "Samples/Kick", true, true);
  EXPECT_TRUE(recorder.log.empty());
  EXPECT_EQ(song.Channel(0).sampleFileName, "\\Kick.wav");
  loader.LoadChannelSample(1, dir / "Samples/UPPER.WAV", false, false);  // any case of ".wav" is a WAV
  // UPPER.WAV is never written, so it is not found and its name is kept exactly as given, full
  // path included.
  EXPECT_EQ(song.Channel(1).sampleFileName, dir / "Samples/UPPER.WAV");
  // A loop naming another kind of file keeps the name and says why nothing plays.
  loader.LoadChannelSample(2, "Kick.mid", false, false);
  EXPECT_EQ(song.Channel(2).sampleFileName, "Kick.mid");
  EXPECT_EQ(song.Channel(2).sampleProblem, TSampleProblem::Unsupported);
}

TEST_F(SampleLoaderTest, OtherSoundFormatsLoadLikeWaveFiles) {
  const Values left = {100, -200, 300, -400, 500};
  const std::string wav = MakeWave("Samples/Twin.wav", left);
  Values frames;
  for (int16_t v : left) frames.insert(frames.end(), {v, static_cast<int16_t>(-v)});
  // The same interleaved frames written as FLAC and as AIFF; both must decode to the WAV's data.
  ASSERT_TRUE(WriteWave(dir / "Samples/Kick.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, frames));
  ASSERT_TRUE(WriteWave(dir / "Samples/Kick.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 44100, 2, frames));
  loader.LoadChannelSample(0, wav, true, true);
  loader.LoadChannelSample(1, dir / "Samples/Kick.flac", true, true);
  loader.LoadChannelSample(2, dir / "Samples/Kick.aiff", true, true);
  for (int c = 1; c <= 2; ++c) {
    EXPECT_EQ(song.Channel(c).sample.data, song.Channel(0).sample.data) << c;
    EXPECT_EQ(song.Channel(c).sampleProblem, TSampleProblem::None);
  }
  // Names in other formats are stored relative to the Samples folder just as WAV names are, and
  // the stem names the channel.
  EXPECT_EQ(song.Channel(1).sampleFileName, "\\Kick.flac");
  EXPECT_EQ(song.Channel(1).name, "Kick");
}

TEST_F(SampleLoaderTest, ChannelsNamingOneFileShareItsDecodedData) {
  const std::string loop = MakeWave("Samples/Loop.wav", {1000, 2000});
  song.Channel(1).preamp = 16;
  // Channel 0 loads by full path and channel 1 by the stored relative form; both resolve to the
  // same file.
  loader.LoadChannelSample(0, loop, false, false);
  loader.LoadChannelSample(1, "\\Loop.wav", false, false);
  ASSERT_TRUE(song.Channel(0).rawSample);
  // One decoded copy is shared by pointer, and the cache holds one entry.
  EXPECT_EQ(song.Channel(0).rawSample, song.Channel(1).rawSample);
  EXPECT_EQ(loader.Cache().HeldCount(), 1u);
  // Each channel keeps its own processed sample.
  EXPECT_EQ(Side(song.Channel(0).sample, 0), (Values{1000, 2000}));
  EXPECT_EQ(Side(song.Channel(1).sample, 0), (Values{2000, 4000}));

  // A file written again is read again.
  MakeWave("Samples/Loop.wav", {7, 7, 7});
  // Cleared so channel 2 loads afresh; the new read yields 3 frames in a new decoded object, while
  // channels 0 and 1 keep the old one.
  song.Channel(2).sampleFileName.clear();
  loader.LoadChannelSample(2, loop, false, false);
  EXPECT_NE(song.Channel(2).rawSample, song.Channel(0).rawSample);
  EXPECT_EQ(song.Channel(2).sample.frames, 3);

  // An empty name clears each channel; once no channel refers to either decoded copy, the cache
  // holds none.
  for (int c = 0; c < 3; ++c) loader.LoadChannelSample(c, "", false, false);
  EXPECT_EQ(loader.Cache().HeldCount(), 0u) << "no channel uses them any more";
}

TEST_F(SampleLoaderTest, SampleLongerThanTheLimitIsRefusedWithAHint) {
  // Ten minutes and a second of 8-bit mono at 4 kHz; the zeros are a hole in the file.
  const uint32_t bytes = 4000 * 601;
  // A header-only WAV image: a fmt chunk, then a data chunk id whose 4-byte size is appended by
  // hand.
  auto image = TRiffImage().Chunk("fmt ", FormatBody(1, 1, 4000, 1, 8)).Raw({'d', 'a', 't', 'a'}).Bytes();
  // The data size is 4000 x 601 = 2,404,000 bytes, little-endian; at one byte a frame and 4000
  // frames a second, that is 601 seconds.
  for (int i = 0; i < 4; ++i) image.push_back(static_cast<uint8_t>(bytes >> (8 * i)));
  // The RIFF size counts everything after its first 8 bytes: the header bytes past those 8, plus
  // the data.
  const uint32_t riff = static_cast<uint32_t>(image.size()) - 8 + bytes;
  // Patches that size into bytes 4 to 7, little-endian.
  for (int i = 0; i < 4; ++i) image[static_cast<size_t>(4 + i)] = static_cast<uint8_t>(riff >> (8 * i));
  WriteBytes(dir / "Samples/Long.wav", image);
  // Grows the file to its stated length without writing the data.
  fs::resize_file(dir / "Samples/Long.wav", image.size() + bytes);

  loader.LoadChannelSample(0, "\\Long.wav", false, false);
  EXPECT_TRUE(song.Channel(0).sample.Empty());
  EXPECT_EQ(song.Channel(0).sampleProblem, TSampleProblem::TooLong);
  // 601 seconds is past the ten-minute limit the hint names.
  EXPECT_EQ(hints.back(), "Long.wav not loaded: longer than 10 minutes");
}

TEST_F(SampleLoaderTest, MissingFileKeepsItsNameAndIsTriedAgain) {
  loader.LoadChannelSample(3, "\\Kits\\Gone.wav", false, false);
  const TChannel& ch = song.Channel(3);
  EXPECT_TRUE(ch.sample.Empty());
  EXPECT_EQ(ch.sampleFileName, "\\Kits\\Gone.wav") << "the reference must survive the next save";
  EXPECT_EQ(ch.sampleProblem, TSampleProblem::NotFound);
  // Two hints: one from the search, then the reason the load failed.
  EXPECT_EQ(hints, (std::vector<std::string>{"Locating: gone.wav", "Gone.wav not loaded: not found"}));
  // Collect Samples stays enabled because the channel still has a name.
  EXPECT_EQ(collectEnabled, true);

  MakeWave("Samples/Kits/Gone.wav", {7});
  // Loading the same name again is not skipped after a failed load; the file now exists and loads.
  loader.LoadChannelSample(3, "\\Kits\\Gone.wav", false, false);
  EXPECT_EQ(ch.sample.frames, 1);
  EXPECT_EQ(ch.sampleProblem, TSampleProblem::None);
}

TEST_F(SampleLoaderTest, UnreadableFileKeepsItsNameAndSaysSo) {
  // A RIFF tag followed by three bytes, too short to be any readable format.
  WriteBytes(dir / "Samples/Broken.wav", {'R', 'I', 'F', 'F', 1, 2, 3});
  // A good sample goes in first, to show that a failed load empties the channel rather than
  // keeping the old sample.
  loader.LoadChannelSample(0, MakeWave("Samples/Good.wav", {5}), false, false);
  loader.LoadChannelSample(0, dir / "Samples/Broken.wav", false, false);
  EXPECT_TRUE(song.Channel(0).sample.Empty());
  // The name is stored relative to the Samples folder even though the file failed to load.
  EXPECT_EQ(song.Channel(0).sampleFileName, "\\Broken.wav");
  EXPECT_EQ(song.Channel(0).sampleProblem, TSampleProblem::Unsupported);
  EXPECT_EQ(hints.back(), "Broken.wav not loaded: not a WAV file or a sound format we read");
}

TEST_F(SampleLoaderTest, NamingFollowsTheCallerAndTheSetting) {
  const uint32_t colour = song.Channel(0).colour;
  // With both flags false the name stays empty.
  loader.LoadChannelSample(0, MakeWave("Samples/Loop Reader.wav", {1}), false, false);
  EXPECT_EQ(song.Channel(0).name, "");
  loader.settings.adjustChannelName = false;
  // Both flags are true but adjustChannelName is off, so neither name nor colour changes.
  loader.LoadChannelSample(0, MakeWave("Samples/Settings Off.wav", {1}), true, true);
  EXPECT_EQ(song.Channel(0).name, "");
  EXPECT_EQ(song.Channel(0).colour, colour);
  loader.settings.adjustChannelName = true;
  // Answers 180 to a request for one of 361 values and -1 to any other; the expected colour shows
  // that the hue came from the 361 request.
  loader.random = [](int count) { return count == 361 ? 180 : -1; };
  loader.LoadChannelSample(0, MakeWave("Samples/Named.wav", {1}), true, true);
  EXPECT_EQ(song.Channel(0).name, "Named");
  EXPECT_EQ(song.Channel(0).colour, 0x00F2F2CAu);  // hue 180 degrees: a light cyan
}

TEST_F(SampleLoaderTest, FileOutsideTheSamplesFolderKeepsItsFullPath) {
  // Elsewhere lies outside dir/Samples, so there is no relative form to store.
  const std::string path = MakeWave("Elsewhere/Clap.wav", {1});
  loader.LoadChannelSample(0, path, false, false);
  EXPECT_EQ(song.Channel(0).sampleFileName, path);
}

TEST_F(SampleLoaderTest, ClearingTheLastNameDisablesCollectSamples) {
  loader.LoadChannelSample(2, MakeWave("Samples/One.wav", {1}), false, false);
  EXPECT_EQ(collectEnabled, true);
  // Loading an empty name clears the name and the sample; with no named channel left, Collect
  // Samples is reported disabled.
  loader.LoadChannelSample(2, "", false, false);
  EXPECT_EQ(song.Channel(2).sampleFileName, "");
  EXPECT_TRUE(song.Channel(2).sample.Empty());
  EXPECT_EQ(collectEnabled, false);
}

// ---------------------------------------------------------------- reprocessing and previews

TEST_F(SampleLoaderTest, ReprocessStartsFromTheRawSampleEachTime) {
  loader.LoadChannelSample(0, MakeWave("Samples/Raw.wav", {1000, 1000}), false, false);
  TChannel& ch = song.Channel(0);
  ch.preamp = 16;
  recorder.log.clear();
  loader.ReprocessChannelSample(0);
  // Run twice: applying the preamp to already processed data would give 4000, not 2000.
  loader.ReprocessChannelSample(0);
  EXPECT_EQ(Side(ch.sample, 0), (Values{2000, 2000}));
  ASSERT_TRUE(ch.rawSample);
  EXPECT_EQ(Side(*ch.rawSample, 0), (Values{1000, 1000})) << "the shared decoded file stays as read";
  // Same length: voices may go on playing the new data.
  EXPECT_EQ(std::count(recorder.log.begin(), recorder.log.end(), "remove 2"), 0);

  // The stereo delay lengthens the sample from 2 to 4 frames; that new length removes voices, and
  // the call ends with a main window update.
  ch.stereoDelay = 2050;
  loader.ReprocessChannelSample(0);
  EXPECT_EQ(ch.sample.frames, 4);
  EXPECT_EQ(recorder.log.back(), "update");
  EXPECT_EQ(std::count(recorder.log.begin(), recorder.log.end(), "remove 4"), 1) << "a new length drops the voices";
}

TEST_F(SampleLoaderTest, PreviewPlaysTheWholeFileOnce) {
  const std::string path = MakeWave("Samples/Tail.wav", {500, 0, 0});
  // The whole file plays: the trailing zero frames that a channel load leaves out of playLength
  // stay in a preview.
  loader.PreviewFile(path);
  ASSERT_EQ(recorder.previewStarts.size(), 1u);
  const auto& start = recorder.previewStarts[0];
  // The voice is given the loader's own preview sample.
  EXPECT_EQ(start.sample, &loader.PreviewSample());
  EXPECT_EQ(start.volume, 51603);
  EXPECT_EQ(start.cutoff, 1.0);
  EXPECT_EQ(start.resonance, 0.0);
  EXPECT_EQ(start.length, 3) << "previews are not trimmed";
  // -1 for both cut keys, and pan 64, the middle of 0 to 127.
  EXPECT_EQ(start.cutKey, -1);
  EXPECT_EQ(start.cutByKey, -1);
  EXPECT_EQ(start.pan, 64);

  recorder.log.clear();
  // A missing file removes the previous preview's voices (3 frames) outside any audio pause, and
  // empties the preview sample and name.
  loader.PreviewFile(dir / "Samples/Missing.wav");
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"remove 3"}));
  EXPECT_TRUE(loader.PreviewSample().Empty());
  EXPECT_EQ(loader.PreviewName(), "");
}

TEST_F(SampleLoaderTest, OpenDialogPreviewsSmallNewWavFilesOnly) {
  const std::string small = MakeWave("Samples/Small.wav", {1, 2});
  // 131072 stereo 16-bit frames at 4 bytes each give 524288 bytes of data.
  const std::string large = MakeWave("Samples/Large.wav", Values(131072, 1));  // 524288 bytes of data
  // Valid WAV bytes under a .txt name; the test expects this file to be refused.
  WriteBytes(dir / "Samples/Small.txt", ReadBytes(small));
  EXPECT_FALSE(loader.PreviewFromOpenDialog(large));
  EXPECT_FALSE(loader.PreviewFromOpenDialog(dir / "Samples/Small.txt"));
  EXPECT_TRUE(loader.PreviewFromOpenDialog(small));
  EXPECT_FALSE(loader.PreviewFromOpenDialog(small)) << "the same file is not previewed twice in a row";
  ASSERT_TRUE(WriteWave(dir / "Samples/Small.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 1, SineFrames(4410, 1, 44100, 440, 0.5)));
  EXPECT_TRUE(loader.PreviewFromOpenDialog(dir / "Samples/Small.ogg")) << "any sound format";
  loader.settings.previewWAV = false;
  // With previewWAV off nothing is previewed, so only Small.wav and Small.ogg started voices.
  EXPECT_FALSE(loader.PreviewFromOpenDialog(MakeWave("Samples/Other.wav", {1})));
  EXPECT_EQ(recorder.previewStarts.size(), 2u);
}

// ---------------------------------------------------------------- collecting

TEST_F(SampleLoaderTest, CollectCopiesEachFoundSampleOnceWithoutOverwriting) {
  loopFile = dir / "Loops/Song.txp";
  MakeWave("Samples/Kits/Kick.wav", {1});
  const std::string snare = MakeWave("Elsewhere/Snare.wav", {2});
  // Kick is named twice, Gone does not exist and Snare lies outside the Samples folder, giving
  // three distinct names.
  song.Channel(0).sampleFileName = "\\Kits\\Kick.wav";
  song.Channel(1).sampleFileName = "\\Kits\\Kick.wav";
  song.Channel(2).sampleFileName = "\\Gone.wav";
  song.Channel(3).sampleFileName = snare;
  const std::string target = dir / "Shared";
  // A file already in the target under Snare's name must be left as it is.
  WriteBytes(target + "/Snare.wav", {'m', 'i', 'n', 'e'});

  EXPECT_EQ(loader.DistinctSampleNameCount(), 3);
  // The folder of the current loop file, with a trailing separator.
  EXPECT_EQ(loader.CollectSamplesStartFolder(), dir / "Loops/");
  // Only Kick is copied: Snare's target already exists and Gone is not found, so the count is 1.
  EXPECT_EQ(loader.CollectSamples(target), 1);
  EXPECT_EQ(ReadBytes(target + "/Kick.wav"), ReadBytes(dir / "Samples/Kits/Kick.wav"));
  EXPECT_EQ(ReadBytes(target + "/Snare.wav"), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));
  EXPECT_FALSE(fs::exists(target + "/Gone.wav"));

  recorder.log.clear();
  // An empty target folder, as from a cancelled dialog, copies nothing and makes no audio request.
  EXPECT_EQ(loader.CollectSamples(""), 0);
  EXPECT_TRUE(recorder.log.empty()) << "a cancelled dialog copies nothing";
}

}  // namespace
