#include "engine/SampleLoader.h"

#include "base/Colour.h"
#include "base/TextUtils.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

#include "formats/SampleFile.h"
#include "model/SongModel.h"

namespace fs = std::filesystem;

namespace {



std::string StemOf(const std::string& path) {
  std::string name = FileNameOf(path);
  const auto dot = name.find_last_of('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

// The frames of a sample, without its cut groups.
void CopySampleData(const TSampleData& from, TSampleData& to) {
  to.data = from.data;
  to.frames = from.frames;
  to.playLength = from.playLength;
}

bool IsFile(const std::string& path) {
  std::error_code error;
  return !path.empty() && fs::is_regular_file(path, error);
}

// Depth-first, in the order the folder lists its entries: a folder's own candidate is
// tried before any of its subfolders. Folders reached twice (links) are skipped.
std::string SearchTree(const fs::path& folder, const std::string& fileName, int depth,
                       std::set<std::pair<dev_t, ino_t>>& seen) {
  const fs::path candidate = folder / fileName;
  if (IsFile(candidate.string())) return candidate.string();
  if (depth > 64) return {};
  std::error_code error;
  fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    const fs::path entry = it->path();
    std::error_code kindError;
    if (!fs::is_directory(entry, kindError)) continue;
    struct stat status {};
    if (::stat(entry.c_str(), &status) != 0 || !seen.insert({status.st_dev, status.st_ino}).second) continue;
    std::string found = SearchTree(entry, fileName, depth + 1, seen);
    if (!found.empty()) return found;
  }
  return {};
}




}  // namespace


// ---------------------------------------------------------------- TSampleLoader

TSampleLoader::TSampleLoader(TSong& song, TSampleVoiceHooks& voices)
    : song_(song), voices_(voices), generator_(std::random_device{}()) {
  random = [this](int count) { return std::uniform_int_distribution<int>(0, count - 1)(generator_); };
}

std::string TSampleLoader::SamplesFolder() const {
  std::string folder = appFolder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + "Samples/";
}

void TSampleLoader::ShowHint(const std::string& text) {
  if (ui.showHint) ui.showHint(text);
}

std::string TSampleLoader::LocateSample(const std::string& name) { return Locate(name).path; }

TSampleLoader::TLocated TSampleLoader::Locate(const std::string& name) {
  std::string path = name;
  if (!path.empty() && path.front() == '\\') path = SamplesFolder() + path.substr(1);
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.empty()) return {};
  const std::string loop = currentLoopFile ? currentLoopFile() : std::string();
  // A relative name belongs to the loop, wherever the program was started from.
  if (path.front() == '/') {
    if (IsFile(path)) return {path, true};
  } else if (!loop.empty() && IsFile(FolderOf(loop) + path)) {
    return {FolderOf(loop) + path, true};
  }

  const std::string fileName = FileNameOf(path);
  ShowHint("Locating: " + LowerCase(fileName));
  if (fileName.empty()) return {};
  if (!loop.empty()) {
    const std::string candidate = FolderOf(loop) + fileName;
    if (IsFile(candidate)) return {candidate, false};
  }
  const std::string samples = SamplesFolder();
  if (IsFile(samples + fileName)) return {samples + fileName, false};
  std::set<std::pair<dev_t, ino_t>> seen;
  struct stat root {};
  if (::stat(samples.c_str(), &root) == 0) seen.insert({root.st_dev, root.st_ino});
  return {SearchTree(fs::path(samples), fileName, 0, seen), false};
}

std::string TSampleLoader::StoredName(const std::string& located) const {
  const std::string samples = SamplesFolder();
  if (located.size() <= samples.size() || located.compare(0, samples.size(), samples) != 0) return located;
  std::string relative = located.substr(samples.size());
  std::replace(relative.begin(), relative.end(), '/', '\\');
  return "\\" + relative;
}

void TSampleLoader::UpdateCollectSamplesItem() {
  if (ui.collectSamplesEnabled) ui.collectSamplesEnabled(AnySampleName());
}

bool TSampleLoader::AnySampleName() const {
  for (int c = 0; c < song_.ChannelCount(); ++c)
    if (!song_.Channel(c).sampleFileName.empty()) return true;
  return false;
}

int TSampleLoader::DistinctSampleNameCount() const {
  std::set<std::string> names;
  for (int c = 0; c < song_.ChannelCount(); ++c)
    if (!song_.Channel(c).sampleFileName.empty()) names.insert(song_.Channel(c).sampleFileName);
  return static_cast<int>(names.size());
}

void TSampleLoader::LoadChannelSample(int channel, const std::string& name, bool setName, bool refresh) {
  if (channel < 0 || channel >= song_.ChannelCount()) return;
  TChannel& ch = song_.Channel(channel);
  // The same name again is a no-op, unless the last attempt left the channel without
  // its sample: then the user may have put the file back.
  if (name == ch.sampleFileName && (name.empty() || !ch.sample.Empty())) return;
  if (!name.empty() && !IsSampleFileName(name)) {
    // A user's pick of another kind of file is ignored; a loop that names one keeps the
    // name and says why the channel stays silent.
    if (!setName && ch.sample.Empty()) {
      ch.sampleFileName = name;
      ch.sampleProblem = TSampleProblem::Unsupported;
      UpdateCollectSamplesItem();
    }
    return;
  }

  {
    TAudioPause pause(song_);
    voices_.RemoveSampleVoices(ch.sample);
    const TLocated located = Locate(name);
    if (setName && settings.adjustChannelName) {
      ch.colour = HLSToColour(random(361) / 360.0, 0.87, 0.6);
      song_.SetChannelName(channel, StemOf(name));
      if (song_.notify.channelChanged) song_.notify.channelChanged(channel);
    }
    ch.sample.FreeData();
    ch.rawSample.reset();
    ch.sampleProblem = TSampleProblem::None;
    if (!name.empty() && located.path.empty()) {
      ch.sampleProblem = TSampleProblem::NotFound;
    } else if (!located.path.empty()) {
      TCachedSample loaded = cache_.Load(located.path);
      ch.sampleProblem = loaded.problem;
      if (loaded.sample) {
        ch.rawSample = std::move(loaded.sample);
        CopySampleData(*ch.rawSample, effect_);
        ApplySampleEffects(channel);
      }
    }
    // Not found or not readable: the channel plays without sample but keeps the
    // reference, so the next save does not drop it and the next load tries again. A
    // relative name that was found as written stays as written.
    const bool keepName = located.path.empty() || (located.asWritten && !name.empty() && name.front() != '/');
    ch.sampleFileName = keepName ? name : StoredName(located.path);
  }
  if (ch.sampleProblem != TSampleProblem::None) ShowHint(SampleProblemMessage(name, ch.sampleProblem));
  if (refresh && ui.refreshSettingsWindow) ui.refreshSettingsWindow(channel);
  if (ui.updateMainWindow) ui.updateMainWindow();
  UpdateCollectSamplesItem();
}

void TSampleLoader::ApplySampleEffects(int channel) {
  if (channel < 0 || channel >= song_.ChannelCount() || effect_.Empty()) return;
  TChannel& ch = song_.Channel(channel);
  ProcessSampleEffects(effect_, TSampleEffects::FromChannel(ch), song_.Lock());
  const int64_t playLength = effect_.playLength;

  TSongLock lock(song_.Lock());
  const int64_t oldPlayLength = ch.sample.playLength;
  ch.sample.data = std::move(effect_.data);
  ch.sample.frames = effect_.frames;
  effect_.FreeData();
  // Voices keep the length they started with; only a new length makes them unsafe.
  if (oldPlayLength != playLength) voices_.RemoveSampleVoices(ch.sample);
  ch.sample.playLength = playLength;
}

void TSampleLoader::RefreshEffectSample(int channel) {
  if (channel < 0 || channel >= song_.ChannelCount()) return;
  const TChannel& ch = song_.Channel(channel);
  // The channel's own decoded file when it has one: no need to read the disk again.
  if (ch.rawSample) {
    CopySampleData(*ch.rawSample, effect_);
    return;
  }
  const std::string located = LocateSample(ch.sampleFileName);
  if (located != previewName_) LoadPreviewSample(located);
  if (!preview_.Empty()) CopySampleData(preview_, effect_);
}

void TSampleLoader::ReprocessChannelSample(int channel) {
  if (channel < 0 || channel >= song_.ChannelCount()) return;
  RefreshEffectSample(channel);
  ApplySampleEffects(channel);
  if (ui.repaintSampleScope) ui.repaintSampleScope(channel);
  if (ui.updateMainWindow) ui.updateMainWindow();
}

void TSampleLoader::LoadPreviewSample(const std::string& name) {
  {
    TSongLock lock(song_.Lock());
    voices_.RemoveSampleVoices(preview_);
    preview_.FreeData();
  }
  const std::string located = LocateSample(name);
  // Read outside the lock, so that the mixer is not held up by the disk.
  TSampleData loaded;
  if (!located.empty()) {
    if (const TCachedSample cached = cache_.Load(located); cached.sample) loaded = *cached.sample;
  }
  {
    TSongLock lock(song_.Lock());
    preview_.data = std::move(loaded.data);
    preview_.frames = loaded.frames;
    preview_.playLength = loaded.frames;  // previews play to the end
  }
  previewName_ = located;
}

void TSampleLoader::PreviewFile(const std::string& name) {
  LoadPreviewSample(name);
  if (preview_.Empty()) return;
  TSongLock lock(song_.Lock());
  // Cut keys of -1: each preview cuts the one before it.
  voices_.StartPreviewVoice(preview_, kPreviewVolume, 1.0, 0.0, preview_.playLength, -1, -1, kPreviewPan);
}

bool TSampleLoader::PreviewFromOpenDialog(const std::string& fileName) {
  if (!settings.previewWAV || fileName == lastDialogPreview_ || !IsSampleFileName(fileName)) return false;
  std::error_code error;
  const auto size = fs::file_size(fileName, error);
  if (error || size > static_cast<uintmax_t>(kMaxDialogPreviewBytes)) return false;
  lastDialogPreview_ = fileName;
  PreviewFile(fileName);
  return true;
}

std::string TSampleLoader::CollectSamplesStartFolder() const {
  return currentLoopFile ? FolderOf(currentLoopFile()) : std::string();
}

int TSampleLoader::CollectSamples(const std::string& folder) {
  if (folder.empty()) return 0;
  int copied = 0;
  for (int c = 0; c < song_.ChannelCount(); ++c) {
    const std::string located = LocateSample(song_.Channel(c).sampleFileName);
    if (located.empty()) continue;
    std::error_code error;  // a file that is there already, or any other failure, is skipped
    if (fs::copy_file(located, fs::path(folder) / FileNameOf(located), fs::copy_options::none, error)) ++copied;
  }
  return copied;
}

