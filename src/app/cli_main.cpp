// tamborix-cli: the loop engine without a display.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "frontend/LoopDocument.h"
#include "formats/RichText.h"
#include "app/CliSession.h"
#include "engine/Engine.h"

namespace {

// TAMBORIX_VERSION_TEXT is joined to the neighbouring literals at compile time, so it must expand
// to a string literal.
const char kUsage[] =
    "Usage: tamborix-cli COMMAND [OPTIONS] ...\n"
    "\n"
    "Tamborix " TAMBORIX_VERSION_TEXT ", a pattern drum machine, without its window.\n"
    "\n"
    "Commands:\n"
    "  help, -h, --help           show this text\n"
    "  version                    print the program's version\n"
    "  resave LOOP.txp OUT.txp    load a loop and write it again\n"
    "  info [--json] LOOP.txp     describe a loop, in words or as JSON\n"
    "  render [--remainder cut|leave|wrap] [--song|--pattern] [--plugin] [--allow-missing]\n"
    "         [--format wav16|wav24|wav32f|flac|ogg] [--rate 44100|48000|88200|96000]\n"
    "         LOOP.txp OUT\n"
    "                             render the loop (or song) to a sound file, through the\n"
    "                             DSP plugin with --plugin; the format follows OUT's\n"
    "                             extension (.wav, .flac, .ogg) unless --format is given;\n"
    "                             OUT may be a device, a FIFO or - (standard output)\n"
    "  render [options] --stems DIR LOOP.txp\n"
    "                             write DIR/mix.wav and one file per channel, that\n"
    "                             channel alone, named by its number and name\n"
    "  export-midi [--pattern] [--bank-method 0|1] LOOP.txp OUT.mid\n"
    "                             export the song (or the edited pattern) as a MIDI file\n"
    "  play [--audio DEVICE] [--midi-out DEVICE] [--buffer-ms N] [--ahead-ms N]\n"
    "       [--midi-only|--wav-only] [--seconds S] [--allow-missing] LOOP.txp\n"
    "                             play through the sound and MIDI devices until Ctrl-C\n"
    "  devices                    list the sound outputs and MIDI ports\n"
    "\n"
    "DEVICE is an index or a part of a name, as 'devices' lists them.\n"
    "A sample the loop names that cannot be loaded gets a warning line; render and play\n"
    "still run, but then exit with 3 unless --allow-missing is given.\n"
    "Exit status: 0 done, 1 failed, 2 wrong command line, 3 samples missing, 130 interrupted.\n";

using Json = nlohmann::ordered_json;

// Splits the number into three decimal groups: 1003061 gives 1, 1003061 / 1000 % 1000 = 3 and
// 1003061 % 1000 = 61, so "1.3.61".
std::string VersionText(int64_t version) {
  return std::to_string(version / 1000000) + "." + std::to_string(version / 1000 % 1000) + "." +
         std::to_string(version % 1000);
}

// Every lane gets a key, but its array lists only the steps whose value differs from that lane's
// default, as [step, value] pairs; a lane left at defaults gives [].
Json LanesJson(const TChannel& ch, int pattern) {
  Json lanes = Json::object();
  for (int lane = 0; lane < kLaneCount; ++lane) {
    const TLaneInfo& info = kLaneTable[static_cast<size_t>(lane)];
    Json values = Json::array();
    for (int s = 0; s < kStepsPerPattern; ++s) {
      const int value = ch.Lane(pattern, static_cast<TLane>(lane), s);
      if (value != info.defaultValue) values.push_back(Json::array({s, value}));
    }
    lanes[info.name] = std::move(values);
  }
  return lanes;
}

// The info text as words, with what of its formatting a reader can check.
Json InfoJson(const TRichText& text) {
  // The bold runs are joined with no separator, and picture runs are only counted, never added to
  // either text.
  std::string bold;
  int pictures = 0;
  for (const TParagraph& p : text.paragraphs)
    for (const TTextRun& run : p.runs) {
      if (run.IsPicture()) ++pictures;
      else if (run.format.bold) bold += run.text;
    }
  return {{"text", ToUtf8(text.PlainText())}, {"boldText", ToUtf8(bold)}, {"pictures", pictures}};
}

Json ChannelJson(const TChannel& ch) {
  // Negative controller values are left out. The keys are the controller indices written as
  // strings, since JSON object keys are strings.
  Json controllers = Json::object();
  for (size_t i = 0; i < ch.controllers.size(); ++i)
    if (ch.controllers[i] >= 0) controllers[std::to_string(i)] = int{ch.controllers[i]};
  Json patterns = Json::array();
  // Only patterns that differ from the default are listed.
  for (int p = kFirstPattern; p <= kLastPattern; ++p) {
    if (!ch.PatternDiffersFromDefault(p)) continue;
    patterns.push_back({{"pattern", p}, {"steps", ch.StepMask(p)}, {"lanes", LanesJson(ch, p)}});
  }
  // Several JSON keys differ from the field names they hold, for example "phaser" for timeWarp and
  // "sineMix" for tremoloDepth. Renaming a key changes the output format.
  return {
      {"name", ToUtf8(ch.name)},
      {"color", ch.colour},
      {"on", ch.on},
      {"zipped", ch.zipped},
      {"volume", ch.volume},
      {"pan", ch.pan},
      {"midiChannel", ch.midiChannel},
      {"drumNote", int{ch.drumNote}},
      {"program", int{ch.midiProgram}},
      {"bank", int{ch.midiBank}},
      {"controllers", std::move(controllers)},
      {"delay",
       {{"feedback", ch.delayFeedback}, {"pan", ch.delayPan}, {"pitch", ch.delayPitch}, {"echoes", ch.echoes},
        {"time", ch.delayTime}, {"resonance", ch.delayResonance}, {"cutoff", ch.delayCutoff},
        {"shuffled", ch.delayFollowsShuffle}}},
      {"effects",
       {{"first", ch.feedback}, {"phaser", ch.timeWarp}, {"cutoff", ch.cutoff}, {"resonance", ch.resonance},
        {"preamp", ch.preamp}, {"decay", ch.decay}, {"attack", ch.attack}, {"stereoDelay", ch.stereoDelay},
        {"sineMix", ch.tremoloDepth}, {"sineRate", ch.tremoloRate}, {"fadeLeftToRight", ch.fadeLeftToRight},
        {"reverse", ch.reverseSample}, {"reverseStereo", ch.reverseStereo}}},
      {"middleNote", ch.middleNote},
      {"cutGroup", ch.sample.cutGroup},
      {"cutByGroup", ch.sample.cutByGroup},
      {"stretch", ch.stretch},
      {"pitchable", ch.pitchable},
      {"mixTarget", ch.mixTarget},
      {"randomGroup", ch.randomGroup},
      {"sample", ToUtf8(ch.sampleFileName)},
      {"sampleProblem", ch.sampleFileName.empty() || ch.sampleProblem == TSampleProblem::None
                            ? Json(nullptr)
                            : Json(SampleProblemText(ch.sampleProblem))},
      {"patterns", std::move(patterns)},
  };
}

// ordered_json keeps insertion order, so the keys appear in the order written. The playlist lists
// only bars that hold patterns.
Json LoopJson(TEngine& engine, const TLoopDocument& document) {
  const TSong& song = engine.Song();
  const TPlaylist& playlist = engine.Playlist();
  const TLoopExtras& extras = document.Extras();
  Json bars = Json::array();
  for (int bar = 0; bar < kPlaylistBars; ++bar)
    if (!playlist.Bar(bar).empty()) bars.push_back({{"bar", bar}, {"patterns", playlist.Bar(bar)}});
  Json channels = Json::array();
  for (int c = 0; c < song.ChannelCount(); ++c) channels.push_back(ChannelJson(song.Channel(c)));
  return {
      {"fileVersion", extras.fileVersion},
      {"tempo", song.Tempo()},
      {"pattern", song.EditedPattern()},
      {"loopPatterns", extras.loopPatterns},
      {"showInfoOnOpen", extras.info.showOnOpen},
      {"title", ToUtf8(extras.info.title)},
      {"link", ToUtf8(extras.info.link)},
      {"info", InfoJson(extras.info.text)},
      {"shuffle", song.Shuffle()},
      {"mainVolume", song.MainVolume()},
      {"mainPitch", song.MainPitch()},
      {"mainResonance", song.MainResonancePosition()},
      {"mainCutoff", song.MainCutoffPosition()},
      {"loopBackRow", playlist.LoopBackRow()},
      {"songLength", playlist.SongLength()},
      {"playlist", std::move(bars)},
      {"channels", std::move(channels)},
  };
}

// Prints the same loop as LoopJson does, in words and with counts in place of the step data.
void PrintLoop(TEngine& engine, const TLoopDocument& document, const std::string& file) {
  const TSong& song = engine.Song();
  const TPlaylist& playlist = engine.Playlist();
  const TLoopExtras& extras = document.Extras();
  const auto onOff = [](bool on) { return on ? "on" : "off"; };
  std::printf("Loop %s\n", file.c_str());
  // A fileVersion of 0 is shown as unknown rather than as "0.0.0".
  std::printf("  written by version %s\n", extras.fileVersion ? VersionText(extras.fileVersion).c_str() : "unknown (older than 1.3.61)");
  if (!extras.info.title.empty()) std::printf("  title: %s\n", ToUtf8(extras.info.title).c_str());
  if (!extras.info.link.empty()) std::printf("  link: %s\n", ToUtf8(extras.info.link).c_str());
  const std::string infoText = extras.info.text.PlainText();
  // The count is the size of the plain-text string.
  if (!infoText.empty()) std::printf("  info: %zu characters%s\n", infoText.size(), extras.info.showOnOpen ? ", shown on open" : "");
  std::printf("  tempo %d BPM, pattern %d, loop patterns %s, shuffle %d\n", song.Tempo(), song.EditedPattern(),
              onOff(extras.loopPatterns), song.Shuffle());
  std::printf("  main volume %d, main pitch %d cents, main resonance %d, main cutoff %d\n", song.MainVolume(),
              song.MainPitch(), song.MainResonancePosition(), song.MainCutoffPosition());
  int usedBars = 0;
  for (int bar = 0; bar < kPlaylistBars; ++bar) usedBars += playlist.Bar(bar).empty() ? 0 : 1;
  if (usedBars == 0)
    std::printf("  playlist empty; the song plays patterns 1 to %d\n", playlist.SongLength() + 1);
  else
    std::printf("  playlist: %d bars hold patterns, song length %d, loops back to bar %d\n", usedBars,
                playlist.SongLength(), playlist.LoopBackRow());
  std::printf("  %d channels:\n", song.ChannelCount());
  for (int c = 0; c < song.ChannelCount(); ++c) {
    const TChannel& ch = song.Channel(c);
    int patterns = 0, steps = 0;
    for (int p = kFirstPattern; p <= kLastPattern; ++p) {
      const uint16_t mask = ch.StepMask(p);
      patterns += mask ? 1 : 0;
      // Each set bit in the 16-bit mask is one step, so popcount counts a pattern's steps; a
      // pattern counts as used when its mask is non-zero.
      steps += __builtin_popcount(mask);
    }
    // The channel index is printed from 0, but the MIDI channel is printed from 1.
    std::printf("  %3d %-20s %s, volume %d, pan %d, MIDI channel %d", c, ToUtf8(song.ChannelListText(c)).c_str(),
                ch.on ? "on" : "muted", ch.volume, ch.pan, ch.midiChannel + 1);
    if (ch.drumNote >= 0) std::printf(", note %d", ch.drumNote);
    std::printf(", %d steps in %d patterns", steps, patterns);
    if (!ch.sampleFileName.empty()) std::printf(", sample %s", ToUtf8(ch.sampleFileName).c_str());
    if (!ch.sampleFileName.empty() && ch.sampleProblem != TSampleProblem::None)
      std::printf(" (not loaded: %s)", SampleProblemText(ch.sampleProblem).c_str());
    std::printf("\n");
  }
}

int Resave(const std::string& in, const std::string& out) {
  TCliSession session;
  std::string reason;
  if (!session.Load(in, reason)) return Fail(in, reason);
  // Installed after loading, so an interrupt during the write removes the temporary and leaves OUT
  // untouched.
  CancelOnSignals("resave", out);
  if (!session.Document().WriteLoopFile(out)) return Fail(out, session.Document().LastError());
  return 0;
}

int Info(const std::string& file, bool json) {
  TCliSession session;
  std::string reason;
  if (!session.Load(file, reason)) return Fail(file, reason);
  if (json) {
    // Indents by two spaces and keeps non-ASCII text as it is. Invalid UTF-8 is replaced with
    // U+FFFD instead of making dump throw.
    const std::string text = LoopJson(session.Engine(), session.Document()).dump(2, ' ', false, Json::error_handler_t::replace);
    std::printf("%s\n", text.c_str());
  } else {
    PrintLoop(session.Engine(), session.Document(), file);
  }
  // Flushing here makes a failed write to standard output, such as a full disk or closed pipe, a
  // failure with exit status 1 instead of a silent 0.
  return std::fflush(stdout) == 0 ? 0 : Fail("standard output", std::strerror(errno));
}

}  // namespace

int main(int argc, char** argv) {
  // No command at all is a wrong command line: the usage goes to standard error with status 2,
  // while asking for help sends it to standard output with status 0.
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (std::strcmp(argv[1], "help") == 0 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  const std::string command = argv[1];
  // Holds only the words after the command, which each command checks for itself.
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "version" || command == "--version") {
    std::printf("Tamborix %s\n", TAMBORIX_VERSION_TEXT);
    return 0;
  }
  if (command == "resave") {
    if (args.size() != 2) return UsageError("resave needs LOOP.txp and OUT.txp");
    return Resave(args[0], args[1]);
  }
  if (command == "info") {
    // --json is recognised only as the first word after info, so "info LOOP.txp --json" is a usage
    // error.
    const bool json = !args.empty() && args[0] == "--json";
    if (args.size() != (json ? 2u : 1u)) return UsageError("info needs [--json] LOOP.txp");
    return Info(args.back(), json);
  }
  if (command == "render") return RenderCommand(args);
  if (command == "export-midi") return ExportMidiCommand(args);
  if (command == "play") return PlayCommand(args);
  if (command == "devices") return DevicesCommand(args);
  return UsageError("unknown command '" + command + "'");
}
