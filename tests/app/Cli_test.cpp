// tamborix-cli run as a program: resave, info, exit codes.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/LoopBytes.h"
#include "frontend/LoopDocument.h"
#include "support/TestHost.h"

namespace {

// Outcome of one run of the program. exitCode stays -1 unless the child exited normally, and out
// and err hold everything it wrote to standard output and standard error.
struct TRun {
  int exitCode = -1;
  std::string out, err;
};

// Wraps a word in single quotes for the shell and turns each quote inside into '\'' (close,
// escaped quote, reopen). So "it's" becomes 'it'\''s', and spaces or backslashes in paths reach
// the program unchanged.
std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Returns the whole contents of a text file. A file that cannot be opened streams nothing, so the
// result is an empty string.
std::string ReadText(const std::string& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each test gets its own temporary folder in dir, which holds the loops it makes and the stdout
// and stderr captures of every run.
struct CliFixture : ::testing::Test {
  TTempDir dir;

  // Runs the built program through the shell with each argument quoted on its own, sends both
  // output streams to files in dir and reads them back. Every call overwrites those files, so a
  // run's output must be taken from the returned TRun before the next call.
  TRun Cli(const std::vector<std::string>& args) {
    std::string command = Quoted(std::string(TAMBORIX_TEST_APP_DIR) + "/tamborix-cli");
    for (const auto& a : args) command += " " + Quoted(a);
    command += " >" + Quoted(dir / "stdout") + " 2>" + Quoted(dir / "stderr");
    const int status = std::system(command.c_str());
    TRun run;
    // A program killed by a signal gives -1, which no test expects, so a crash fails every
    // exit-code check.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadText(dir / "stdout");
    run.err = ReadText(dir / "stderr");
    return run;
  }

  // A loop with a little of everything, written by the engine.
  std::string MakeLoop(const std::string& name) {
    // The engine gets a recording host and scripted dialogs, then its initial song, so every value
    // not set below comes from that song.
    TRecordingHost host;
    TScriptedDialogs dialogs;
    TEngine engine{host, dialogs};
    engine.CreateInitialSong();
    TSong& song = engine.Song();
    // doc wraps the engine. Its Extras and Info carry the window height and the title, link and
    // text that the file stores alongside the song.
    TLoopDocument doc{engine};
    song.StoreTempo(128);
    song.StoreEditedPattern(3);
    song.SetShuffle(40);
    song.SetMainPitch(-300);
    song.AddChannel();
    engine.Sequencer().SetLoopButtonDown(true);  // "Loop patterns", as the file will store it
    doc.Extras().windowHeight = 77;
    doc.Info().title = "Demo";
    doc.Info().link = "https://example.org";
    doc.Info().text = TRichText::FromPlainText("Some words\nand more");
    TChannel& kick = song.Channel(0);
    song.SetChannelName(0, "Kick");
    kick.drumNote = 36;
    kick.midiBank = 2;
    kick.controllers[7] = 90;
    kick.delayPan = 200;
    kick.sampleFileName = "\\Drums\\not here.wav";  // no such sample: the name stays
    // The mask 0x1111 sets every fourth step, and the JSON test reads it back as the decimal 4369.
    kick.SetStepMask(1, 0x1111);
    kick.SetLane(1, LaneVolume, 4, 80);
    kick.SetLane(1, LaneNote, 0, 62);
    kick.randomGroup = {0, 4};
    song.Channel(2).SetLane(9, LanePan, 3, 0);  // lanes edited, no steps
    // The JSON test reads these three cells back as bar 0 with patterns 1 and 2, and bar 3 with
    // pattern 1. So the first argument is the pattern, and the second counts rows from 1 while the
    // reported bars count from 0.
    engine.Playlist().SetPlaylistCell(1, 1, true);
    engine.Playlist().SetPlaylistCell(2, 1, true);
    engine.Playlist().SetPlaylistCell(1, 4, true);
    engine.Playlist().SetLoopBackRow(1);
    const std::string path = dir / name;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function that
    // returns a value. A failed write still returns the path, and the caller's own checks then
    // fail on it.
    EXPECT_TRUE(doc.WriteLoopFile(path));
    return path;
  }
};

// Loading and saving a file the program itself wrote must reproduce it exactly, including the name
// of the sample that could not be loaded.
TEST_F(CliFixture, ResaveWritesOwnFilesByteForByte) {
  const std::string in = MakeLoop("in.txp");
  const TRun run = Cli({"resave", in, dir / "out.txp"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The missing sample becomes a warning on standard error but leaves the exit code at 0.
  EXPECT_EQ(run.err, "tamborix-cli: warning: sample \\Drums\\not here.wav (channel 0) not loaded: not found\n");
  EXPECT_EQ(ReadBytes(dir / "out.txp"), ReadBytes(in));
}

// info --json of the MakeLoop file must report every value MakeLoop set, with the keys in the
// documented order.
TEST_F(CliFixture, InfoJsonDescribesTheLoopWithExactlyTheDocumentedKeys) {
  const TRun run = Cli({"info", "--json", MakeLoop("in.txp")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // j is used for the values. ordered keeps the keys as written, because plain nlohmann::json
  // stores object keys sorted.
  const auto j = nlohmann::json::parse(run.out);
  const auto ordered = nlohmann::ordered_json::parse(run.out);  // keys in the order they are written
  const auto keysOf = [](const nlohmann::ordered_json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) keys.push_back(item.key());
    return keys;
  };
  // Pins the top-level keys and their order, so adding, removing or moving a key fails here.
  EXPECT_EQ(keysOf(ordered), (std::vector<std::string>{"fileVersion", "tempo", "pattern", "loopPatterns",
                                                       "showInfoOnOpen", "title", "link", "info", "shuffle", "mainVolume",
                                                       "mainPitch", "mainResonance", "mainCutoff", "loopBackRow",
                                                       "songLength", "playlist", "channels"}));
  // 1003066 is what VersionNumber in TextUtils makes of "1.3.66".
  EXPECT_EQ(j["fileVersion"], 1003066);
  EXPECT_EQ(j["tempo"], 128);
  EXPECT_EQ(j["pattern"], 3);
  EXPECT_EQ(j["loopPatterns"], true);
  EXPECT_EQ(j["title"], "Demo");
  EXPECT_EQ(j["link"], "https://example.org");
  EXPECT_EQ(j["info"], nlohmann::json::parse(R"({"text":"Some words\nand more","boldText":"","pictures":0})"));
  EXPECT_EQ(j["shuffle"], 40);
  // mainVolume, mainResonance and mainCutoff were never set in MakeLoop, so these are the initial
  // song's values.
  EXPECT_EQ(j["mainVolume"], 128);
  EXPECT_EQ(j["mainPitch"], -300);
  EXPECT_EQ(j["mainResonance"], 992);
  EXPECT_EQ(j["mainCutoff"], 1008);
  EXPECT_EQ(j["loopBackRow"], 1);
  EXPECT_EQ(j["songLength"], 3);
  EXPECT_EQ(j["playlist"], nlohmann::json::parse(R"([{"bar":0,"patterns":[1,2]},{"bar":3,"patterns":[1]}])"));

  // The single AddChannel call in MakeLoop comes on top of the initial song's channels, giving
  // five.
  ASSERT_EQ(j["channels"].size(), 5u);
  const auto& kick = j["channels"][0];
  EXPECT_EQ(keysOf(ordered["channels"][0]), (std::vector<std::string>{
                             "name", "color", "on", "zipped", "volume", "pan", "midiChannel", "drumNote", "program",
                             "bank", "controllers", "delay", "effects", "middleNote", "cutGroup", "cutByGroup",
                             "stretch", "pitchable", "mixTarget", "randomGroup", "sample", "sampleProblem",
                             "patterns"}));
  EXPECT_EQ(kick["name"], "Kick");
  // color, midiChannel and program were not set on the kick, so they come from the initial song's
  // channel 0.
  EXPECT_EQ(kick["color"], 12241096);
  EXPECT_EQ(kick["midiChannel"], 9);
  EXPECT_EQ(kick["drumNote"], 36);
  EXPECT_EQ(kick["program"], -1);
  EXPECT_EQ(kick["bank"], 2);
  // Only controllers that were set appear, keyed by their number as a string, since JSON object
  // keys are strings. Channel 4's empty object at the end checks the other side.
  EXPECT_EQ(kick["controllers"], nlohmann::json::parse(R"({"7":90})"));
  EXPECT_EQ(kick["delay"], nlohmann::json::parse(
                               R"({"feedback":0,"pan":200,"pitch":120,"echoes":4,"time":48,"resonance":128,
                                   "cutoff":128,"shuffled":false})"));
  EXPECT_EQ(kick["effects"], nlohmann::json::parse(
                                 R"({"first":128,"phaser":256,"cutoff":0,"resonance":0,"preamp":0,"decay":0,
                                     "attack":0,"stereoDelay":2048,"sineMix":0,"sineRate":128,
                                     "fadeLeftToRight":false,"reverse":false,"reverseStereo":false})"));
  EXPECT_EQ(kick["randomGroup"], nlohmann::json::parse("[0,4]"));
  EXPECT_EQ(kick["sample"], "\\Drums\\not here.wav");
  // The problem text comes from trying to load the sample, while sample stays exactly as stored.
  EXPECT_EQ(kick["sampleProblem"], "not found");
  // A channel that names no sample reports null instead of a problem text.
  EXPECT_EQ(j["channels"][1]["sampleProblem"], nullptr) << "a channel without sample has no problem";
  EXPECT_EQ(kick["patterns"], nlohmann::json::parse(
                                  R"([{"pattern":1,"steps":4369,"lanes":{"pan":[],"volume":[[4,80]],"pitch":[],
                                      "mix":[],"resonance":[],"cutoff":[],"note":[[0,62]]}}])"));
  EXPECT_EQ(j["channels"][2]["patterns"], nlohmann::json::array()) << "lanes of a pattern without steps are not saved";
  EXPECT_EQ(j["channels"][4]["controllers"], nlohmann::json::object());
}

TEST_F(CliFixture, EachCommandStartsFromTheProgramsInitialSong) {
  // Builds a file from three raw records and nothing else. Everything else must then come from the
  // initial song, and fileVersion reads 0 because no record carries one.
  TLoopBytes records;
  // The channel record selects channel 0, so the name record after it names that channel.
  records.Byte(RecShuffle, 5).Word(RecChannel, 0).Text(RecName, "Only");
  WriteBytes(dir / "bare.txp", records.File());
  const TRun run = Cli({"info", "--json", dir / "bare.txp"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto j = nlohmann::json::parse(run.out);
  EXPECT_EQ(j["tempo"], 140);
  EXPECT_EQ(j["pattern"], 1);
  EXPECT_EQ(j["loopPatterns"], false);
  EXPECT_EQ(j["fileVersion"], 0);
  EXPECT_EQ(j["shuffle"], 5);
  EXPECT_EQ(j["channels"][0]["name"], "Only");

  // Without --json, info prints a summary in words, and this check pins the wording and order of
  // its first line.
  const TRun words = Cli({"info", dir / "bare.txp"});
  ASSERT_EQ(words.exitCode, 0) << words.err;
  EXPECT_NE(words.out.find("tempo 140 BPM, pattern 1, loop patterns off, shuffle 5"), std::string::npos) << words.out;
  EXPECT_NE(words.out.find("Only"), std::string::npos);
}

TEST_F(CliFixture, FailuresPrintOneLineNamingTheFileAndExitWithOne) {
  WriteBytes(dir / "garbage.txp", {'n', 'o', 'p', 'e'});
  const std::string good = MakeLoop("good.txp");
  std::filesystem::create_directory(dir.path / "folder.txp");
  ASSERT_EQ(::mkfifo((dir / "fifo.txp").c_str(), 0600), 0);
  // Each case holds the arguments, the file the message must name, and the reason text, which for
  // system errors is the usual strerror wording.
  struct Case { std::vector<std::string> args; std::string file; std::string reason; } cases[] = {
      {{"info", dir / "fifo.txp"}, dir / "fifo.txp", "not a regular file"},  // and no hang in open()
      {{"info", dir / "missing.txp"}, dir / "missing.txp", "No such file or directory"},
      {{"info", "--json", dir / "garbage.txp"}, dir / "garbage.txp", "not a loop file"},
      {{"resave", dir / "missing.txp", dir / "out.txp"}, dir / "missing.txp", "No such file or directory"},
      {{"resave", good, dir / "folder.txp"}, dir / "folder.txp", "Is a directory"},
      {{"resave", good, dir / "no/such/folder/out.txp"}, dir / "no/such/folder/out.txp", "No such file or directory"},
  };
  for (const auto& c : cases) {
    const TRun run = Cli(c.args);
    EXPECT_EQ(run.exitCode, 1) << c.file;
    EXPECT_EQ(run.out, "");
    // The good loop's missing sample adds its own warning line first.
    const std::string warning = "tamborix-cli: warning: sample \\Drums\\not here.wav (channel 0) not loaded: not found\n";
    // rfind(warning, 0) is zero only when err starts with the warning, as in the resave cases that
    // load good.txp. That line is stripped before counting.
    const std::string error = run.err.rfind(warning, 0) == 0 ? run.err.substr(warning.size()) : run.err;
    // What remains must be exactly one line.
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(c.file), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
  }
  // The resave whose input is missing must leave no out.txp behind: a failed load writes no
  // output.
  EXPECT_FALSE(std::filesystem::exists(dir / "out.txp"));
}

TEST_F(CliFixture, UsageErrorsExitTwoAndHelpExitsZero) {
  // Each list is a usage error: a missing operand, an unknown command, no command at all, or an
  // unsupported render format.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"info"}, {"resave", "a.txp"}, {"info", "--json"}, {"frobnicate"}, {}, {"render", "--format", "mp3", "a", "b"}}) {
    const TRun run = Cli(args);
    EXPECT_EQ(run.exitCode, 2) << (args.empty() ? "no arguments" : args[0]);
    EXPECT_EQ(run.out, "") << "usage goes to standard error";
    EXPECT_NE(run.err, "");
  }
  // A separate run checks that the usage text names the command form.
  EXPECT_NE(Cli({}).err.find("Usage: tamborix-cli COMMAND"), std::string::npos);
  for (const char* help : {"help", "--help", "-h"}) {
    const TRun run = Cli({help});
    EXPECT_EQ(run.exitCode, 0) << help;
    // Help goes to standard output and starts with the usage line, where a usage error writes to
    // standard error instead.
    EXPECT_EQ(run.out.rfind("Usage: tamborix-cli COMMAND", 0), 0u) << help;
  }
}

// A loop whose channels name the given samples, written by the engine.
void WriteLoopNaming(const std::string& path, const std::vector<std::string>& samples) {
  TRecordingHost host;
  TScriptedDialogs dialogs;
  TEngine engine{host, dialogs};
  engine.CreateInitialSong();
  TLoopDocument doc{engine};
  while (engine.Song().ChannelCount() < static_cast<int>(samples.size())) engine.Song().AddChannel();
  // Every channel gets one step in pattern 1 along with its sample name, which is stored as given
  // and later looked up against the loop's folder.
  for (size_t c = 0; c < samples.size(); ++c) {
    engine.Song().Channel(static_cast<int>(c)).sampleFileName = samples[c];
    engine.Song().Channel(static_cast<int>(c)).SetStepMask(1, 0x0001);
  }
  ASSERT_TRUE(doc.WriteLoopFile(path));
}

// A tenth of a second of a 44.1 kHz sine, in the format given.
void WriteSine(const std::string& path, int format) {
  // Creates the folder first, since opening a file for writing does not create missing folders.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 1;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << path;
  // 4410 frames at 44100 Hz make the tenth of a second, and an amplitude of 10000 stays inside the
  // range of short.
  std::vector<short> frames(4410);
  for (size_t i = 0; i < frames.size(); ++i) frames[i] = static_cast<short>(10000 * std::sin(i * 0.0627));
  sf_writef_short(file, frames.data(), static_cast<sf_count_t>(frames.size()));
  sf_close(file);
}

// Every way a sample can fail to load gets its own warning line. render exits 3 unless
// --allow-missing is given, while info still succeeds.
TEST_F(CliFixture, SamplesThatDoNotLoadAreNamedAndFailRenderUnlessAllowed) {
  WriteSine(dir / "loops/good.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
  // 64 bytes of 'x', which no sound format reads.
  WriteBytes(dir / "loops/text.wav", std::vector<uint8_t>(64, 'x'));
  // Ten minutes and a second of 8-bit mono at 4 kHz, the data a hole in the file.
  const uint32_t bytes = 4000 * 601;
  std::vector<uint8_t> head = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                               1, 0, 1, 0, 0xA0, 0x0F, 0, 0, 0xA0, 0x0F, 0, 0, 1, 0, 8, 0, 'd', 'a', 't', 'a'};
  // Appends the data chunk's length as four little-endian bytes after the "data" tag.
  for (int i = 0; i < 4; ++i) head.push_back(static_cast<uint8_t>(bytes >> (8 * i)));
  // Overwrites bytes 4 to 7 with the RIFF size, 36 + bytes. The 4-byte "WAVE" tag, the 24-byte fmt
  // chunk and the 8-byte data chunk header come before the data, so the value here is 2,404,036.
  for (int i = 0; i < 4; ++i) head[static_cast<size_t>(4 + i)] = static_cast<uint8_t>((36 + bytes) >> (8 * i));
  WriteBytes(dir / "loops/long.wav", head);
  // Extending the file to header plus bytes makes it as long as its header declares.
  std::filesystem::resize_file(dir / "loops/long.wav", head.size() + bytes);
  const std::string loop = dir / "loops/mixed.txp";
  // gone.wav is named on channels 1 and 4, so the warnings merge them into one line.
  WriteLoopNaming(loop, {"good.flac", "gone.wav", "text.wav", "long.wav", "gone.wav"});
  // One warning line per sample name in channel order, and every command that loads the loop
  // prints the same lines.
  const std::string warnings =
      "tamborix-cli: warning: sample gone.wav (channels 1, 4) not loaded: not found\n"
      "tamborix-cli: warning: sample text.wav (channel 2) not loaded: not a WAV file or a sound format we read\n"
      "tamborix-cli: warning: sample long.wav (channel 3) not loaded: longer than 10 minutes\n";

  const TRun render = Cli({"render", "--pattern", loop, dir / "out.wav"});
  // Exit code 3 marks a render that finished with samples missing, and --allow-missing turns it
  // into 0 with the same warnings.
  EXPECT_EQ(render.exitCode, 3);
  EXPECT_EQ(render.err, warnings);
  EXPECT_TRUE(std::filesystem::exists(dir / "out.wav")) << "the render still runs";
  const TRun allowed = Cli({"render", "--pattern", "--allow-missing", loop, dir / "out.wav"});
  EXPECT_EQ(allowed.exitCode, 0) << allowed.err;
  EXPECT_EQ(allowed.err, warnings);

  const TRun info = Cli({"info", loop});
  // info does not fail on these problems. It writes each one after the channel's sample name, and
  // good.flac appears with none.
  EXPECT_EQ(info.exitCode, 0);
  EXPECT_EQ(info.err, warnings);
  EXPECT_NE(info.out.find(", sample good.flac\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find(", sample gone.wav (not loaded: not found)\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find(", sample long.wav (not loaded: longer than 10 minutes)\n"), std::string::npos) << info.out;
  const auto j = nlohmann::json::parse(Cli({"info", "--json", loop}).out);
  EXPECT_EQ(j["channels"][0]["sampleProblem"], nullptr);
  // Channel 2 is text.wav.
  EXPECT_EQ(j["channels"][2]["sampleProblem"], "not a WAV file or a sound format we read");
}

TEST_F(CliFixture, RelativeSampleNamesStayUnlessTheLoopMovesToAnotherFolder) {
  WriteSine(dir / "loops/Kick.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  WriteSine(dir / "loops/kit/Snare.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
  const std::string loop = dir / "loops/song.txp";
  WriteLoopNaming(loop, {"Kick.wav", "kit\\Snare.flac"});
  // The test runs elsewhere than the loop's folder: names resolve against the loop.
  ASSERT_NE(std::filesystem::current_path(), dir.path / "loops");
  // Resaving into the loop's own folder keeps the names as written, so the copy matches byte for
  // byte.
  const TRun run = Cli({"resave", loop, dir / "loops/out.txp"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "") << "both samples load";
  EXPECT_EQ(ReadBytes(dir / "loops/out.txp"), ReadBytes(loop));

  // Saved into another folder, the names follow, so that the copy still finds its samples.
  ASSERT_EQ(Cli({"resave", loop, dir / "copies/elsewhere/copy.txp"}).exitCode, 1) << "no such folder";
  std::filesystem::create_directories(dir.path / "copies/elsewhere");
  ASSERT_EQ(Cli({"resave", loop, dir / "copies/elsewhere/copy.txp"}).exitCode, 0);
  const auto j = nlohmann::json::parse(Cli({"info", "--json", dir / "copies/elsewhere/copy.txp"}).out);
  EXPECT_EQ(j["channels"][0]["sample"], "..\\..\\loops\\Kick.wav");
  EXPECT_EQ(j["channels"][1]["sample"], "..\\..\\loops\\kit\\Snare.flac");
  const TRun render = Cli({"render", "--pattern", dir / "copies/elsewhere/copy.txp", dir / "out.wav"});
  // Exit 0, where missing samples give 3, shows that the rewritten names find both samples.
  EXPECT_EQ(render.exitCode, 0) << render.err;
}

}  // namespace

// Render, MIDI export and the device list, on the demo loop the program ships.
namespace {

// The demo loop in the built program's Default folder.
std::string DemoLoop() { return std::string(TAMBORIX_TEST_APP_DIR) + "/Default/Default.txp"; }

TEST_F(CliFixture, RenderWritesWhatLibsndfileReads) {
  // 661500 / 122 truncates to 5422 before the multiplication, so one pattern is 16 * 5422 = 86752
  // frames and the song case is ten times that, 867520. Plain --pattern must give the same count
  // as --remainder cut.
  struct Case { std::vector<std::string> options; int64_t frames; } cases[] = {
      {{"--pattern", "--remainder", "cut"}, 16 * (661500 / 122)},
      {{"--pattern"}, 16 * (661500 / 122)},                        // wrap by default
      {{"--song", "--remainder", "cut"}, 10 * 16 * (661500 / 122)},  // song length 9: ten positions
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"render"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(DemoLoop());
    args.push_back(dir / "out.wav");
    const TRun run = Cli(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "") << "no progress bar without a terminal";
    // std::system's raw status goes into exitCode unchanged and is zero only when soxi exited with
    // 0. soxi -s prints the file's length in samples.
    const TRun sox = {std::system(("soxi -s " + Quoted(dir / "out.wav") + " >" + Quoted(dir / "soxi")).c_str()), "", ""};
    EXPECT_EQ(sox.exitCode, 0);
    EXPECT_EQ(std::stoll(ReadText(dir / "soxi")), c.frames) << c.options[0];
  }
}

TEST_F(CliFixture, ExportMidiIsReadByAnIndependentParser) {
  const TRun run = Cli({"export-midi", "--bank-method", "1", DemoLoop(), dir / "out.mid"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string dump = dir / "dump";
  // A separate Python script dumps the MIDI file as text, so the checks do not depend on the
  // program's own reader.
  ASSERT_EQ(std::system(("/usr/bin/python3 " + Quoted(std::string(TAMBORIX_SOURCE_DIR) + "/tests/tools/midi_dump.py") +
                         " " + Quoted(dir / "out.mid") + " >" + Quoted(dump))
                            .c_str()),
            0);
  const std::string text = ReadText(dump);
  // A type 0 file with one track and 120 ticks.
  EXPECT_NE(text.find("type=0 tracks=1 ticks=120"), std::string::npos);
  EXPECT_NE(text.find("0 note_on channel=9 note=36"), std::string::npos) << "the kick on the first step";
  EXPECT_NE(text.find("4800 MetaMessage('end_of_track'"), std::string::npos) << "ten bars of 480 ticks";
}

TEST_F(CliFixture, DevicesListsEveryKindEndingInNone) {
  const TRun run = Cli({"devices"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  for (const char* heading : {"Audio outputs:\n", "MIDI outputs:\n", "MIDI inputs:\n"})
    EXPECT_NE(run.out.find(heading), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  0  Tamborix\n"), std::string::npos) << "the program's own MIDI port comes first";
  size_t nones = 0;
  // Counts every "-none-" by restarting the search one past the previous hit, and three means one
  // per list.
  for (size_t at = run.out.find("-none-"); at != std::string::npos; at = run.out.find("-none-", at + 1)) ++nones;
  EXPECT_EQ(nones, 3u);
}

TEST_F(CliFixture, FailuresAreOneLineAndExitOneOrTwo) {
  // Exit 1 marks a failure while doing the work (a missing loop, an unwritable output, an unknown
  // device), and 2 marks a bad option value or output type. Either way standard error holds
  // exactly one line.
  struct Case { std::vector<std::string> args; std::string contains; int exitCode; } cases[] = {
      {{"render", dir / "missing.txp", dir / "x.wav"}, "missing.txp: ", 1},
      {{"render", "--remainder", "sideways", DemoLoop(), dir / "x.wav"}, "cut, leave or wrap", 2},
      {{"render", DemoLoop(), dir / "no/x.wav"}, "x.wav: Error while writing the WAV file.", 1},
      {{"render", DemoLoop(), dir / "x.mp3"}, "cannot write '.mp3' files", 2},
      {{"render", "--rate", "22050", DemoLoop(), dir / "x.wav"}, "--rate", 2},
      {{"render", "--format", "aiff", DemoLoop(), dir / "x.wav"}, "--format", 2},
      {{"export-midi", "--bank-method", "7", DemoLoop(), dir / "x.mid"}, "--bank-method", 2},
      {{"play", "--audio", "no such device", DemoLoop()}, "no such audio output", 1},
      {{"play", "--buffer-ms", "900", DemoLoop()}, "--buffer-ms", 2},
  };
  for (const auto& c : cases) {
    const TRun run = Cli(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.contains;
    EXPECT_NE(run.err.find(c.contains), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
}

}  // namespace
