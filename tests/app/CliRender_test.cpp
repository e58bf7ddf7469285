// tamborix-cli render as a program: formats and rates read back by libsndfile, stems that
// sum to the mix, devices, FIFOs, pipes, refusals and interruption.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/Engine.h"
#include "frontend/LoopDocument.h"
#include "support/TestHost.h"
#include "support/WaveFixtures.h"

namespace {

namespace fs = std::filesystem;

// 300 gives 2205 frames a step at 44100 Hz, so one 16-step pattern is 16 × 2205 = 35280 frames,
// 0.8 seconds.
constexpr int kTempo = 300;            // 2205 frames a step
constexpr int64_t kPatternFrames = 16 * 2205;

// exitCode stays -1 when the program did not end by exiting, e.g. when it was killed by a signal.
struct TRun {
  int exitCode = -1;
  std::string err;
};

// Single-quotes a word for /bin/sh; each quote inside becomes '\'' (close, escaped quote, reopen),
// so it's becomes 'it'\''s'.
std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The CLI binary sits in the folder the build passes as TAMBORIX_TEST_APP_DIR.
std::string Cli() { return std::string(TAMBORIX_TEST_APP_DIR) + "/tamborix-cli"; }

// Returns an empty string when the file can't be opened.
std::string ReadText(const std::string& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct TSound {
  int rate = 0, channels = 0, format = 0;
  std::vector<int32_t> samples;  // left-justified 32-bit
  std::string title, comment;
  // Zero for a sound that failed to open, which has no channels, instead of dividing by zero.
  int64_t Frames() const { return channels ? static_cast<int64_t>(samples.size()) / channels : 0; }
};

// Reads every frame as left-justified 32-bit integers, the way sf_readf_int scales 16- and 24-bit
// data, so files of any depth compare after a shift.
TSound ReadSound(const std::string& path) {
  TSound sound;
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  // A failed open is recorded and an empty sound is returned, so the caller's checks fail instead
  // of crashing.
  EXPECT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
  if (!file) return sound;
  sound.rate = info.samplerate;
  sound.channels = info.channels;
  sound.format = info.format;
  sound.samples.resize(static_cast<size_t>(info.frames * info.channels));
  if ((info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT) {  // read as they are, in the same units
    std::vector<double> values(sound.samples.size());
    sf_readf_double(file, values.data(), info.frames);
    // Float samples are scaled by 2^31 into the same units; a full-scale 1.0 gives 2147483648, one
    // past the int32 range, hence the clamp to 2147483647.
    for (size_t i = 0; i < values.size(); ++i)
      sound.samples[i] = static_cast<int32_t>(std::clamp(std::llround(values[i] * 2147483648.0), -2147483648LL, 2147483647LL));
  } else {
    sf_readf_int(file, sound.samples.data(), info.frames);
  }
  if (const char* t = sf_get_string(file, SF_STR_TITLE)) sound.title = t;
  if (const char* c = sf_get_string(file, SF_STR_COMMENT)) sound.comment = c;
  sf_close(file);
  return sound;
}

struct CliRenderFixture : ::testing::Test {
  TTempDir dir;

  // Runs the CLI through the shell with stdout thrown away and stderr saved to dir/stderr,
  // overwritten on each run, and returns that text with the exit code.
  TRun Run(const std::vector<std::string>& args) {
    std::string command = Quoted(Cli());
    for (const auto& a : args) command += " " + Quoted(a);
    command += " >/dev/null 2>" + Quoted(dir / "stderr");
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(dir / "stderr")};
  }

  // Channels 1..sounding play their own sine on a few steps; a channel named with a
  // slash, and one more without steps. The samples lie beside the loop.
  std::string MakeLoop(int sounding, int bars = 1, bool steps = true) {
    TRecordingHost host;
    TScriptedDialogs dialogs;
    TEngine engine{host, dialogs};
    engine.CreateInitialSong();
    TLoopDocument document{engine};
    document.hooks.loadSample = nullptr;
    TSong& song = engine.Song();
    while (song.ChannelCount() < sounding + 1) song.AddChannel();
    // Only five names, so sounding may be at most 5.
    const char* names[] = {"Kick", "Hat/Open", "Snare", "Clap", "Tom"};
    for (int c = 0; c < sounding; ++c) {
      const std::string sample = "s" + std::to_string(c) + ".wav";
      // Channel c's sample is a 16-bit stereo sine at 110 × (c + 1) Hz with amplitude 0.3, 9000 +
      // 1000 × c frames long: 9000 for the Kick, 10000 for Hat/Open.
      EXPECT_TRUE(WriteWave(dir / sample, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2,
                            SineFrames(9000 + 1000 * c, 2, 44100, 110.0 * (c + 1), 0.3)));
      song.Channel(c).sampleFileName = sample;
      song.SetChannelName(c, names[c]);
      // Channel c plays steps c, c+3, … below 16: the Kick (c = 0) plays 0, 3, 6, 9, 12 and 15, so
      // it sounds on the pattern's last step.
      if (steps)
        for (int s = c; s < 16; s += 3) song.SetStep(c, 1, s, 1);
    }
    song.SetChannelName(sounding, "Quiet");
    for (int bar = 1; bar <= bars; ++bar) engine.Playlist().SetPlaylistCell(1, bar, true);
    engine.Sequencer().SetTempo(kTempo);
    engine.Sequencer().SetLoopButtonDown(bars > 1);
    // The title every render is expected to carry back as its title text.
    document.Info().title = "Little loop";
    const std::string path = dir / "loop.txp";
    EXPECT_TRUE(document.WriteLoopFile(path));
    return path;
  }
};

TEST_F(CliRenderFixture, EachFormatAndRateReadsBackWithItsLengthAndTexts) {
  const std::string loop = MakeLoop(2);
  // With the remainder cut, the reference is exactly one pattern long, the length every case is
  // measured against.
  ASSERT_EQ(Run({"render", "--remainder", "cut", loop, dir / "reference.wav"}).exitCode, 0);
  const TSound reference = ReadSound(dir / "reference.wav");
  ASSERT_EQ(reference.Frames(), kPatternFrames);
  // Each case gives options, output name, expected libsndfile major and minor format, rate, and
  // whether the samples must match the 16-bit reference in their top 16 bits. The format follows
  // the extension in any letter case (e.OGG, i.oga), and g, which has none, comes out as WAV.
  struct Case { std::vector<std::string> options; std::string file; int major, minor, rate; bool sameSamples; } cases[] = {
      {{}, "a.wav", SF_FORMAT_WAV, SF_FORMAT_PCM_16, 44100, true},
      {{"--format", "wav24"}, "b.wav", SF_FORMAT_WAV, SF_FORMAT_PCM_24, 44100, true},
      {{"--format", "wav32f"}, "c.wav", SF_FORMAT_WAV, SF_FORMAT_FLOAT, 44100, true},
      {{}, "d.flac", SF_FORMAT_FLAC, SF_FORMAT_PCM_16, 44100, true},
      {{}, "e.OGG", SF_FORMAT_OGG, SF_FORMAT_VORBIS, 44100, false},
      {{"--rate", "48000"}, "f.wav", SF_FORMAT_WAV, SF_FORMAT_PCM_16, 48000, false},
      {{"--rate", "88200", "--format", "wav24"}, "g", SF_FORMAT_WAV, SF_FORMAT_PCM_24, 88200, false},
      {{"--rate", "96000"}, "h.flac", SF_FORMAT_FLAC, SF_FORMAT_PCM_16, 96000, false},
      {{"--rate", "48000", "--format", "ogg"}, "i.oga", SF_FORMAT_OGG, SF_FORMAT_VORBIS, 48000, false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"render", "--remainder", "cut"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(loop);
    args.push_back(dir / c.file);
    const TRun run = Run(args);
    ASSERT_EQ(run.exitCode, 0) << c.file << ": " << run.err;
    const TSound sound = ReadSound(dir / c.file);
    EXPECT_EQ(sound.format, c.major | c.minor) << c.file;
    EXPECT_EQ(sound.rate, c.rate) << c.file;
    EXPECT_EQ(sound.channels, 2) << c.file;
    // The length scales with the rate, rounded to nearest: at 48000 Hz, (35280 × 48000 + 22050) /
    // 44100 = 38400 frames; at 88200 Hz, 70560.
    EXPECT_EQ(sound.Frames(), (kPatternFrames * c.rate + 22050) / 44100) << c.file;
    EXPECT_EQ(sound.title, "Little loop") << c.file;
    EXPECT_EQ(sound.comment, "Rendered with Tamborix") << c.file;
    if (c.sameSamples) {  // the 16-bit render is the top of every lossless one
      ASSERT_EQ(sound.samples.size(), reference.samples.size());
      size_t differing = 0;
      // Shifting right by 16 keeps only the 16-bit part of each left-justified sample, so the
      // extra bits of the 24-bit and float renders don't count.
      for (size_t i = 0; i < sound.samples.size(); ++i)
        differing += (sound.samples[i] >> 16) != (reference.samples[i] >> 16);
      EXPECT_EQ(differing, 0u) << c.file;
    }
  }
  // Resampling keeps the sound: the 48 kHz file is as loud as the original.
  const auto rms = [](const TSound& s) {
    // Samples are normalized to ±1 before squaring; the resampled file must stay within 2% of the
    // reference's RMS.
    double sum = 0;
    for (int32_t v : s.samples) sum += std::pow(v / 2147483648.0, 2);
    return std::sqrt(sum / static_cast<double>(s.samples.size()));
  };
  EXPECT_NEAR(rms(ReadSound(dir / "f.wav")), rms(reference), 0.02 * rms(reference));
}

TEST_F(CliRenderFixture, StemsSumToTheMix) {
  // Three sounding channels over two bars: stems 01 to 03, the silent Quiet channel as 04, and
  // mix.wav.
  const std::string loop = MakeLoop(3, 2);
  // 16-bit stems are each rounded down on their own: with three sounding channels the
  // sum may lie up to 2 below the mix. 24-bit stems keep the mixer's fraction bits.
  struct Case { std::string format, remainder; int32_t tolerance; } cases[] = {  // in 24-bit steps
      {"wav16", "wrap", 2 * 256}, {"wav24", "leave", 0}, {"wav32f", "cut", 0}};
  // The wav24 case uses leave, and its mix is measured after the loop: the Kick's last hit starts
  // at 2 × 35280 − 2205 = 68355 and rings its 9000 frames out to 77355.
  for (const auto& c : cases) {
    const std::string out = dir / ("stems-" + c.format);
    const TRun run = Run({"render", "--stems", out, "--format", c.format, "--remainder", c.remainder, loop});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(out)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // The slash in Hat/Open becomes an underscore in the stem's file name, and stems are numbered
    // by channel.
    EXPECT_EQ(names, (std::vector<std::string>{"01 Kick.wav", "02 Hat_Open.wav", "03 Snare.wav", "04 Quiet.wav", "mix.wav"}));
    const TSound mix = ReadSound(out + "/mix.wav");
    std::vector<int64_t> sum(mix.samples.size(), 0);
    // mix.wav sorts after the numbered stems, so the loop leaves out the last name.
    for (size_t n = 0; n + 1 < names.size(); ++n) {
      const TSound stem = ReadSound(out + "/" + names[n]);
      ASSERT_EQ(stem.samples.size(), mix.samples.size()) << names[n] << " is as long as the mix";
      bool silent = true;
      for (size_t i = 0; i < sum.size(); ++i) {
        // Samples are shifted to 24-bit units and summed in 64 bits, so four full-scale stems
        // can't overflow.
        sum[i] += stem.samples[i] >> 8;  // 24-bit units
        silent = silent && stem.samples[i] == 0;
      }
      // Only the fourth stem, Quiet, which has no steps, must be all zeros; every stem keeps the
      // mix's length.
      EXPECT_EQ(silent, n == 3) << names[n];
    }
    int32_t worst = 0;
    // The largest gap between the summed stems and the mix, in 24-bit units.
    for (size_t i = 0; i < sum.size(); ++i)
      worst = std::max<int32_t>(worst, static_cast<int32_t>(std::abs(sum[i] - (mix.samples[i] >> 8))));
    EXPECT_LE(worst, c.tolerance) << c.format;
  }
  // Leave: the Kick on the last step rings out for its 9000 frames.
  EXPECT_EQ(ReadSound(dir / "stems-wav24/mix.wav").Frames(), 2 * kPatternFrames - 2205 + 9000);
}

// Writes the loop's render to a FIFO (read on a thread), a pipe and, as root, a device.
TEST_F(CliRenderFixture, DevicesFifosAndPipesAreWrittenDirectly) {
  const std::string loop = MakeLoop(1);
  // Rendered with the default remainder, these are the bytes the pipe must match.
  ASSERT_EQ(Run({"render", loop, dir / "reference.wav"}).exitCode, 0);
  const std::vector<uint8_t> reference = ReadBytes(dir / "reference.wav");
  for (const std::string remainder : {"wrap", "leave"}) {  // leave: the header is known only at the end
    // A regular file rendered with the same remainder is what the FIFO must receive byte for byte.
    ASSERT_EQ(Run({"render", "--remainder", remainder, loop, dir / "expected.wav"}).exitCode, 0);
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::vector<uint8_t> received;
    // Opening a FIFO blocks until the other end opens too, and Run blocks until the CLI ends, so
    // the reader runs on its own thread.
    std::thread reader([&] { received = ReadBytes(fifo); });
    const TRun run = Run({"render", "--remainder", remainder, loop, fifo});
    reader.join();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(received, ReadBytes(dir / "expected.wav")) << remainder;
    struct stat st {};
    // lstat shows the path is still a FIFO and was not replaced by a regular file.
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "still a FIFO";
    // Removed so that the next round's mkfifo doesn't fail on an existing path.
    fs::remove(fifo);
  }

  // The output name - sends the render to stdout, read here through popen.
  FILE* pipe = ::popen((Quoted(Cli()) + " render " + Quoted(loop) + " -").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::vector<uint8_t> piped;
  // Read in 64 KiB chunks until end of file.
  uint8_t chunk[65536];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) piped.insert(piped.end(), chunk, chunk + n);
  // pclose returns the wait status, which is decoded with WEXITSTATUS.
  EXPECT_EQ(WEXITSTATUS(::pclose(pipe)), 0);
  EXPECT_EQ(piped, reference);

  if (::geteuid() != 0) GTEST_SKIP() << "making a device node needs root";
  const std::string device = dir / "null";
  // A character device node: writing the render into it must succeed and leave the node a device.
  ASSERT_EQ(::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
  const TRun run = Run({"render", loop, device});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  struct stat st {};
  ASSERT_EQ(::lstat(device.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode)) << "still the device";
}

TEST_F(CliRenderFixture, RefusesWhatItMustNotReplaceAndKeepsPermissions) {
  const std::string loop = MakeLoop(1);
  const std::vector<uint8_t> loopBytes = ReadBytes(loop);
  // A 0444 file holding three bytes, which no case may change.
  WriteBytes(dir / "readonly.wav", {'o', 'l', 'd'});
  ::chmod((dir / "readonly.wav").c_str(), 0444);
  const std::string socketPath = dir / "socket";
  // A bound Unix socket leaves a socket file at socketPath, a file type the render refuses.
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // Each refusal must exit with 1 and print its message somewhere in stderr: writing over the
  // input loop, over a read-only file, or into a socket.
  struct Case { std::vector<std::string> args; std::string message; } cases[] = {
      {{"render", "--format", "wav16", loop, loop}, "loop.txp: will not write over the loop being rendered"},
      {{"export-midi", loop, loop}, "loop.txp: will not write over the loop being exported"},
      {{"render", loop, dir / "readonly.wav"}, "readonly.wav: Error while writing the WAV file. Permission denied"},
      {{"resave", loop, dir / "readonly.wav"}, "readonly.wav: Permission denied"},
      {{"render", loop, socketPath}, "socket: Error while writing the WAV file. not a regular file, character device or FIFO"},
  };
  for (const auto& c : cases) {
    const TRun run = Run(c.args);
    EXPECT_EQ(run.exitCode, 1) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  ::close(sock);
  // After all the refusals, the loop and the read-only file are byte for byte as before.
  EXPECT_EQ(ReadBytes(loop), loopBytes);
  EXPECT_EQ(ReadBytes(dir / "readonly.wav"), (std::vector<uint8_t>{'o', 'l', 'd'}));

  WriteBytes(dir / "kept.wav", {'o', 'l', 'd'});
  ::chmod((dir / "kept.wav").c_str(), 0640);
  // Overwriting an existing file keeps its 0640 mode, and a size over 3 bytes shows it was
  // rewritten.
  ASSERT_EQ(Run({"render", loop, dir / "kept.wav"}).exitCode, 0);
  struct stat st {};
  ASSERT_EQ(::stat((dir / "kept.wav").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_GT(st.st_size, 3);
  size_t entries = 0;
  // Counting the folder's entries shows that no temporary file was left beside kept.wav.
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.Path())) ++entries;
  EXPECT_EQ(entries, 6u) << "loop, its sample, stderr, readonly.wav, socket and kept.wav; no temporaries";
}

TEST_F(CliRenderFixture, SigtermMidRenderLeavesNoFile) {
  // A long silent song, encoded slowly (FLAC at 96 kHz), killed while it renders.
  const std::string loop = MakeLoop(1, 512, false);
  const std::string out = dir / "out.flac";
  const std::string err = dir / "stderr";
  // The child sends its stderr to the file and becomes the CLI through execl; it exits with 127
  // only if exec fails.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, STDERR_FILENO);
    const std::string cli = Cli();
    ::execl(cli.c_str(), cli.c_str(), "render", "--rate", "96000", loop.c_str(), out.c_str(), nullptr);
    ::_exit(127);
  }
  // The child gets SIGTERM 400 ms into the render.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  ::kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The CLI handles SIGTERM and exits by itself with 130, rather than being killed by the signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  // stderr holds exactly one line, naming the output left unwritten.
  EXPECT_EQ(ReadText(err), "tamborix-cli: render cancelled; " + out + " not written\n");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.Path())) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  // Only the loop, its one sample and stderr remain: no out.flac and no partial or temporary file.
  EXPECT_EQ(left, (std::vector<std::string>{"loop.txp", "s0.wav", "stderr"}));
}

}  // namespace
