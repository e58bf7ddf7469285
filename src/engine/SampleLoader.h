#pragma once
// Channel samples: finding a sample's file, reading it into the effect sample, baking the
// channel's sample effects and installing the result; file previews; dropped files; and
// copying every used sample into one folder.

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "dsp/SampleEffects.h"
#include "dsp/VoiceHooks.h"
#include "engine/SampleCache.h"
#include "model/SampleData.h"

class TSong;

// The options that change how samples load ("Adjust Channel Name", "Preview WAV").
struct TSampleSettings {
  bool adjustChannelName = true;  // loading a sample names the channel and gives it a new colour
  bool previewWAV = true;         // the open dialog previews the selected file
};

// What sample loading shows or asks of the windows. Any may be empty.
struct TSampleUiHooks {
  std::function<void(const std::string& text)> showHint;  // hint bar text, repainted at once
  std::function<void(int channel)> refreshSettingsWindow; // only if the window exists
  std::function<void(int channel)> repaintSampleScope;
  std::function<void()> updateMainWindow;
  std::function<void(bool enabled)> collectSamplesEnabled;  // "&Collect Samples..."
};

constexpr int32_t kPreviewVolume = 51603;  // 100/127 of unity
constexpr int32_t kPreviewPan = 64;
constexpr int64_t kMaxDialogPreviewBytes = 524288;

class TSampleLoader {
 public:
  TSampleLoader(TSong& song, TSampleVoiceHooks& voices);
  TSampleLoader(const TSampleLoader&) = delete;
  TSampleLoader& operator=(const TSampleLoader&) = delete;

  std::string appFolder;                          // holds Samples/
  std::function<std::string()> currentLoopFile;   // full path, empty for an unsaved loop
  TSampleSettings settings;
  TSampleUiHooks ui;
  std::function<int(int count)> random;           // 0..count-1; a seeded generator by default

  // The app folder followed by "Samples/".
  std::string SamplesFolder() const;

  // The full path of a stored sample name, or empty when the file cannot be found. A name
  // beginning with "\" is relative to the Samples folder, another relative name to the
  // loop's folder (never to the current folder); backslashes work as separators. Failing
  // that, the file name is searched for in the loop's folder and the Samples tree.
  std::string LocateSample(const std::string& name);

  // Loads a sample file into a channel: set name and refresh are true for the user's own
  // loads and false for the loop reader. A file that cannot be found or read leaves the
  // channel without sample but keeps the name, so that saving keeps the reference, and
  // the channel's sampleProblem says why. A name found as it was written is kept as it
  // was written. Channels that name the same file share its decoded data.
  // The modified flag is the caller's business.
  void LoadChannelSample(int channel, const std::string& name, bool setName, bool refresh);

  // Bakes the channel's effects into the effect sample and installs it as the channel's.
  void ApplySampleEffects(int channel);
  // After an effect setting changed: reprocess from the raw sample in the preview cache.
  void ReprocessChannelSample(int channel);
  void RefreshEffectSample(int channel);

  void LoadPreviewSample(const std::string& name);
  void PreviewFile(const std::string& name);
  // The open dialog's preview: only with "Preview WAV" on, for a new name, a sample file's
  // extension and at most 524288 bytes. True when the file was previewed.
  bool PreviewFromOpenDialog(const std::string& fileName);

  // "&Collect Samples...": copies every located sample file into the folder without
  // overwriting. Returns the number of files copied; failures are skipped.
  int CollectSamples(const std::string& folder);
  // Where the folder dialog of "&Collect Samples..." starts: the loop's folder.
  std::string CollectSamplesStartFolder() const;
  int DistinctSampleNameCount() const;
  bool AnySampleName() const;

  TSampleCache& Cache() { return cache_; }
  TSampleData& EffectSample() { return effect_; }
  TSampleData& PreviewSample() { return preview_; }
  const std::string& PreviewName() const { return previewName_; }

 private:
  void ShowHint(const std::string& text);
  void UpdateCollectSamplesItem();
  std::string StoredName(const std::string& located) const;
  struct TLocated {
    std::string path;
    bool asWritten = false;  // found under the name itself, not by searching for its file name
  };
  TLocated Locate(const std::string& name);

  TSong& song_;
  TSampleVoiceHooks& voices_;
  TSampleCache cache_;
  TSampleData effect_;
  TSampleData preview_;
  std::string previewName_;
  std::string lastDialogPreview_;
  std::mt19937 generator_;
};
