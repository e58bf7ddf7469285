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

#include "audio/SampleEffects.h"
#include "audio/WAVSample.h"

class TSong;

// What sample loading needs of the voice mixer. Both are called with the song lock held.
class TSampleVoiceHooks {
 public:
  virtual ~TSampleVoiceHooks() = default;
  // Drops every voice that plays sample, before its data is freed or its length changes.
  virtual void RemoveSampleVoices(const TWAVSample& sample) { (void)sample; }
  // Starts a preview voice at the current mix position.
  virtual void StartPreviewVoice(const TWAVSample& sample, int32_t volume, double cutoffCoefficient,
                                 double resonance, int64_t length, int32_t cutKey, int32_t cutByKey, int32_t pan) {
    (void)sample, (void)volume, (void)cutoffCoefficient, (void)resonance, (void)length, (void)cutKey,
        (void)cutByKey, (void)pan;
  }
};

// The options that change how samples load ("Adjust Channel Name", "Preview WAV").
struct TSampleSettings {
  bool adjustChannelName = true;  // loading a sample names the channel and gives it a new colour
  bool previewWAV = true;         // the open dialog previews the selected file
};

// What sample loading shows or asks of the windows. Any may be empty.
struct TSampleUiHooks {
  std::function<void(const std::string& text)> showHint;  // hint bar text, repainted at once
  std::function<void(bool busy)> busyCursor;              // the hourglass on and off
  std::function<void(int channel)> refreshSettingsWindow; // only if the window exists
  std::function<void(int channel)> repaintSampleScope;
  std::function<void()> updateMainWindow;
  std::function<void(bool enabled)> collectSamplesEnabled;  // "&Collect Samples..."
  // The folder dialog of "&Collect Samples..."; no value when the user cancels.
  std::function<std::optional<std::string>(const std::string& text, const std::string& startFolder)> chooseFolder;
  std::function<void(const std::string& fileName)> openLoop;  // a dropped loop file
  // A drop on a row's steps acts as a left click there as well.
  std::function<void(int channel, int x, int y)> pressStepGrid;
};

// One channel row as the drop target sees it: its name button's rectangle, in the
// coordinates of the drop point, and whether the row is rolled up.
struct TDropRow {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool rolledUp = false;
};

enum class TDropKind { None, OpenLoop, Replace, Insert, Append };

struct TDropPlan {
  TDropKind kind = TDropKind::None;
  int row = 0;                // the replaced row, the row inserted before, or the row count
  bool pressStepGrid = false; // the point also falls on the replaced row's steps
  int insertAt = 0;           // where new channels are inserted
  int insertCount = 0;        // how many
  std::vector<int> channels;  // the channel each file is loaded into
};

// Where dropped files go among the rows: onto a row (replace its sample, further files
// into new channels after it), before a row, or after the last one.
TDropPlan PlanDrop(const std::vector<std::string>& files, int x, int y, const std::vector<TDropRow>& rows);

// Upper-case extension test for ".WAV" and ".TXP" on names with either separator.
bool HasExtension(const std::string& name, const std::string& upperExtension);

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
  // beginning with "\" is relative to the Samples folder; backslashes work as separators.
  std::string LocateSample(const std::string& name);

  // Loads a sample file into a channel: set name and refresh are true for the user's own
  // loads and false for the loop reader. A file that cannot be found or read leaves the
  // channel without sample but keeps the name, so that saving keeps the reference.
  // The modified flag is the caller's business.
  void LoadChannelSample(int channel, const std::string& name, bool setName, bool refresh);

  // Bakes the channel's effects into the effect sample and installs it as the channel's.
  void ApplySampleEffects(int channel);
  // After an effect setting changed: reprocess from the raw sample in the preview cache.
  void ReprocessChannelSample(int channel);
  void RefreshEffectSample(int channel);

  void LoadPreviewSample(const std::string& name);
  void PreviewFile(const std::string& name);
  // The open dialog's preview: only with "Preview WAV" on, for a new name, a ".WAV"
  // extension and at most 524288 bytes. True when the file was previewed.
  bool PreviewFromOpenDialog(const std::string& fileName);

  // "&Collect Samples...": copies every located sample file into a chosen folder without
  // overwriting. Returns the number of files copied; failures are skipped.
  int CollectSamples();
  int DistinctSampleNameCount() const;
  bool AnySampleName() const;

  // Dropped files: loop files open as a loop, WAV files load into channels (PlanDrop).
  void DropFiles(const std::vector<std::string>& files, int x, int y, const std::vector<TDropRow>& rows);

  TWAVSample& EffectSample() { return effect_; }
  TWAVSample& PreviewSample() { return preview_; }
  const std::string& PreviewName() const { return previewName_; }

 private:
  void ShowHint(const std::string& text);
  void UpdateCollectSamplesItem();
  std::string StoredName(const std::string& located) const;

  TSong& song_;
  TSampleVoiceHooks& voices_;
  TWAVSample effect_;
  TWAVSample preview_;
  std::string previewName_;
  std::string lastDialogPreview_;
  std::mt19937 generator_;
};
