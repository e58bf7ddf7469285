#pragma once
// What the commands of tamborix-cli share: one engine with its loop, and how failures
// are reported (one line naming the file and the reason, exit status 1; a wrong command
// line, status 2; a command cut short by SIGINT or SIGTERM, status 130).
#include <cstdio>
#include <string>
#include <vector>

#include "frontend/LoopDocument.h"
#include "frontend/SampleTexts.h"
#include "formats/RichText.h"
#include "formats/SampleFile.h"
#include "engine/Engine.h"

inline int Fail(const std::string& file, std::string reason) {
  for (char& c : reason)
    if (c == '\n' || c == '\r') c = ' ';  // the program's messages may span lines; this is one
  std::fprintf(stderr, "tamborix-cli: %s: %s\n", file.c_str(), reason.c_str());
  return 1;
}

// render and play exit with this when a sample could not be loaded (without --allow-missing).
constexpr int kExitMissingSamples = 3;

inline int UsageError(const std::string& message) {
  std::fprintf(stderr, "tamborix-cli: %s (try 'tamborix-cli help')\n", message.c_str());
  return 2;
}

constexpr int kCancelledStatus = 130;

// From here on SIGINT and SIGTERM remove the temporary being written, say that output was
// not written and end the program with kCancelledStatus.
void CancelOnSignals(const std::string& command, const std::string& output);

// Each command works on the song as the program starts (tempo 140, pattern 1, "Loop
// patterns" off), without the default loop, so a file's missing records keep those values.
class TCliSession {
 public:
  explicit TCliSession(THostLink& host) : engine_(host, dialogs_), document_(engine_) { engine_.CreateInitialSong(); }
  TCliSession() : TCliSession(directHost_) {}

  // Loads as the program does: samples from the loop's folder or the Samples folder; a
  // sample that is not found keeps its stored name. Each sample that could not be loaded
  // gets one warning line on standard error, with the reason.
  bool Load(const std::string& file, std::string& reason) {
    if (!document_.LoadLoop(file)) {
      reason = document_.LastError();
      return false;
    }
    missing_ = MissingSamples(engine_.Song());
    for (const TMissingSample& sample : missing_) {
      std::string channels;
      for (int c : sample.channels) channels += (channels.empty() ? "" : ", ") + std::to_string(c);
      std::fprintf(stderr, "tamborix-cli: warning: sample %s (channel%s %s) not loaded: %s\n", ToUtf8(sample.name).c_str(),
                   sample.channels.size() > 1 ? "s" : "", channels.c_str(), SampleProblemText(sample.problem).c_str());
    }
    return true;
  }
  // Whether every sample the loop names was loaded.
  bool AllSamplesLoaded() const { return missing_.empty(); }

  TEngine& Engine() { return engine_; }
  TLoopDocument& Document() { return document_; }

 private:
  TDirectHostLink directHost_;
  TFixedDialogService dialogs_{TDialogAnswer::Cancel};
  TEngine engine_;
  TLoopDocument document_;
  std::vector<TMissingSample> missing_;
};

int RenderCommand(const std::vector<std::string>& args);
int ExportMidiCommand(const std::vector<std::string>& args);
int PlayCommand(const std::vector<std::string>& args);
int DevicesCommand(const std::vector<std::string>& args);
