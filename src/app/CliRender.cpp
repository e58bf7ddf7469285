// tamborix-cli: the commands that write files (rendering, stems, MIDI export) and what
// happens to their output when they are interrupted.
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/CliArguments.h"
#include "app/CliSession.h"
#include "base/AtomicFile.h"
#include "formats/MidiFile.h"
#include "formats/RichText.h"

namespace {

namespace fs = std::filesystem;

// Filled in before any signal can arrive, because the handler may only call async-signal-safe
// functions such as write and must not build strings.
char gCancelMessage[4096];
size_t gCancelMessageBytes = 0;

// _exit skips destructors and atexit handlers, which are not safe inside a signal handler. The
// (void)! discards write's result without a warning.
void OnCancel(int) {
  TAtomicFile::RemoveTemporariesNow();
  if (gCancelMessageBytes > 0) (void)!::write(STDERR_FILENO, gCancelMessage, gCancelMessageBytes);
  ::_exit(kCancelledStatus);
}

// A channel's name as part of a file name: no folder separators, no control characters,
// nothing that hides the file or that other systems refuse.
std::string SafeFileName(const std::string& name) {
  std::string safe;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    safe += (u < 32 || u == 127 || std::strchr("/\\:*?\"<>|", c)) ? '_' : c;
  }
  const size_t first = safe.find_first_not_of(". ");
  safe = first == std::string::npos ? std::string() : safe.substr(first);
  while (!safe.empty() && (safe.back() == ' ' || safe.back() == '.')) safe.pop_back();
  // Cuts at 64 bytes. If byte 64 is a UTF-8 continuation byte, the cut steps back to the start of
  // that character: a two-byte character at bytes 63 and 64 leaves 63 bytes.
  if (safe.size() > 64) {
    size_t cut = 64;
    while (cut > 0 && (static_cast<unsigned char>(safe[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8 characters
    safe.resize(cut);
  }
  // A name with nothing left, such as "..." or "", becomes "Channel".
  return safe.empty() ? "Channel" : safe;
}

// The zero-based channel is shown from 1 with two digits, so channel 0 named "Kick" gives "01
// Kick." followed by the format's extension.
std::string StemName(int channel, const std::string& name, TAudioFormat format) {
  char number[16];
  std::snprintf(number, sizeof number, "%02d", channel + 1);
  return std::string(number) + " " + SafeFileName(name) + "." + AudioFormatExtension(format);
}

// Renders into file with the renderer's settings; "" or the failure.
std::string RenderOne(TCliSession& session, const std::string& file, const TSampleData* solo) {
  TEngine& engine = session.Engine();
  TRenderer& renderer = engine.Renderer();
  // nullptr renders the full mix; a sample pointer renders that channel alone.
  renderer.soloSample = solo;
  // Reseeded before every render, so the mix and each stem make the same random choices.
  engine.Mixer().SeedRandom(TMixer::kInitialRandomSeed);  // every stem makes the mix's random choices
  std::string error;
  // The gauge's maximum comes from planning the same render, song or pattern, as the loop button
  // state selects.
  TProgressBar progress(renderer.PlanRender(engine.Sequencer().LoopButtonDown()).gaugeMaximum);
  renderer.onProgress = [&](int gauge, int, int) { progress.Show(gauge); };
  // These callbacks capture locals by reference. Wait below keeps them alive until the render has
  // finished.
  renderer.onFinished = [&](bool ok, const std::string& message) {
    if (!ok) error = message;
  };
  engine.RenderWav(file);
  renderer.Wait();
  progress.Done();
  return error;
}

}  // namespace

// Builds the message now, cut to the 4096-byte buffer, and installs OnCancel for SIGINT and
// SIGTERM with an empty signal mask.
void CancelOnSignals(const std::string& command, const std::string& output) {
  const std::string text = "tamborix-cli: " + command + " cancelled; " + output + " not written\n";
  gCancelMessageBytes = std::min(text.size(), sizeof gCancelMessage);
  std::memcpy(gCancelMessage, text.data(), gCancelMessageBytes);
  struct sigaction action {};
  action.sa_handler = OnCancel;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// Checks every option before loading anything, then renders one file, or with --stems the mix and
// one file per channel.
int RenderCommand(const std::vector<std::string>& args) {
  const TArguments a(args, {"--song", "--pattern", "--plugin", "--allow-missing"},
                     {"--remainder", "--format", "--rate", "--stems"});
  if (!a.error.empty()) return UsageError(a.error);
  const bool stems = a.Has("--stems");
  // With --stems the folder is the option's value, so only the loop remains as a file.
  if (a.files.size() != (stems ? 1u : 2u))
    return UsageError(stems ? "render --stems DIR needs LOOP.txp only" : "render needs LOOP.txp and OUT.wav");
  const std::string remainderName = a.Value("--remainder", "wrap");
  const int remainder = remainderName == "cut" ? RemainderCut : remainderName == "leave" ? RemainderLeave
                                                              : remainderName == "wrap"  ? RemainderWrap
                                                                                         : -1;
  if (remainder < 0) return UsageError("--remainder is cut, leave or wrap");
  if (a.Has("--song") && a.Has("--pattern")) return UsageError("--song and --pattern exclude each other");
  TAudioFormat format = TAudioFormat::Wav16;
  if (a.Has("--format")) {
    if (!AudioFormatByName(a.Value("--format"), format)) return UsageError("--format is wav16, wav24, wav32f, flac or ogg");
  } else if (!stems && !AudioFormatForFile(a.files[1], format)) {
    return UsageError("cannot write '" + fs::path(a.files[1]).extension().string() +
                      "' files; name the output .wav, .flac or .ogg, or give --format");
  }
  const auto rate = ParseInt(a.Value("--rate", "44100"));
  if (!rate || !IsRenderRate(*rate)) return UsageError("--rate is 44100, 48000, 88200 or 96000");
  const std::string& loop = a.files[0];
  const std::string output = stems ? a.Value("--stems") : a.files[1];
  // Only the single-file case is checked here; each stem's path is checked after its name is
  // built.
  if (!stems && TAtomicFile::SameFile(output, loop)) return Fail(output, "will not write over the loop being rendered");
  // "-" is standard output, refused only when that is a terminal.
  if (output == "-" && ::isatty(STDOUT_FILENO)) return UsageError("standard output is a terminal; redirect it or name a file");

  TCliSession session;
  std::string reason;
  if (!session.Load(loop, reason)) return Fail(loop, reason);
  TEngine& engine = session.Engine();
  TSequencer& sequencer = engine.Sequencer();
  // --song sets the loop button down and --pattern up, then LoopButtonClick is called as a click
  // would call it.
  if (a.Has("--song") || a.Has("--pattern")) {
    sequencer.SetLoopButtonDown(a.Has("--song"));
    sequencer.LoopButtonClick();
  }
  if (a.Has("--plugin") && !engine.UsePlugin(true))
    return Fail(engine.AppFolder() + "/Plugins/multi.so", "the DSP plugin could not be loaded");

  TRenderer& renderer = engine.Renderer();
  renderer.remainder = remainder;
  renderer.title = session.Document().Info().title;
  renderer.format = format;
  renderer.rate = *rate;
  // Installed after every check and the load, so an interrupt before this point ends the program
  // in the default way.
  CancelOnSignals("render", output);
  // Decided before rendering; a failed render still returns 1 through Fail.
  const int done = session.AllSamplesLoaded() || a.Has("--allow-missing") ? 0 : kExitMissingSamples;
  if (!stems) {
    const std::string error = RenderOne(session, output, nullptr);
    return error.empty() ? done : Fail(output, error);
  }

  // Stems: the mix, then each channel alone, all of the same length.
  std::error_code made;
  // An existing folder is not an error; only a failure to create it is.
  fs::create_directories(output, made);
  if (made) return Fail(output, made.message());
  // The mix comes first, with no solo sample, followed by each channel with its own sample as
  // solo.
  std::vector<std::pair<std::string, const TSampleData*>> files = {
      {(fs::path(output) / (std::string("mix.") + AudioFormatExtension(format))).string(), nullptr}};
  const TSong& song = engine.Song();
  for (int c = 0; c < song.ChannelCount(); ++c)
    files.emplace_back((fs::path(output) / StemName(c, ToUtf8(song.Channel(c).name), format)).string(),
                       &song.Channel(c).sample);
  // All paths are checked before anything is rendered, so nothing is written if any one would
  // replace the loop.
  for (const auto& [file, solo] : files)
    if (TAtomicFile::SameFile(file, loop)) return Fail(file, "will not write over the loop being rendered");
  // Stops at the first failure; the files already written stay.
  for (const auto& [file, solo] : files)
    if (const std::string error = RenderOne(session, file, solo); !error.empty()) return Fail(file, error);
  return done;
}

// Exports the whole song, or with --pattern only the edited pattern; --bank-method must be 0 or 1.
int ExportMidiCommand(const std::vector<std::string>& args) {
  const TArguments a(args, {"--pattern"}, {"--bank-method"});
  if (!a.error.empty()) return UsageError(a.error);
  if (a.files.size() != 2) return UsageError("export-midi needs LOOP.txp and OUT.mid");
  const auto method = ParseInt(a.Value("--bank-method", "0"));
  if (!method || (*method != 0 && *method != 1)) return UsageError("--bank-method is 0 or 1");
  if (TAtomicFile::SameFile(a.files[1], a.files[0])) return Fail(a.files[1], "will not write over the loop being exported");
  TCliSession session;
  std::string reason;
  if (!session.Load(a.files[0], reason)) return Fail(a.files[0], reason);
  TEngine& engine = session.Engine();
  const auto image = BuildMidiExport(engine.Song(), engine.Playlist(), !a.Has("--pattern"),
                                     engine.Song().EditedPattern(), *method, engine.Sequencer().Random());
  // Installed after the image is built, just before writing, so the handler covers the file write.
  CancelOnSignals("export-midi", a.files[1]);
  const std::string error = WriteMidiFile(a.files[1], image);
  return error.empty() ? 0 : Fail(a.files[1], error);
}
