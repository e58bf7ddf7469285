/*
 * Builds the sample texts: the open dialog's filter from the known extensions, a channel's
 * load-problem hint, and a grouping of the channels whose named sample failed to load.
 */
#include "frontend/SampleTexts.h"

#include <algorithm>

#include "formats/SampleFile.h"
#include "model/SongModel.h"

std::string SampleFileFilter() {
  std::string shown, patterns;
  for (const std::string& extension : SampleFileExtensions()) {
    // With extensions wav and aiff, shown becomes "*.wav *.aiff" and patterns "*.wav;*.aiff":
    // spaces in the visible description, semicolons in the pattern list.
    shown += (shown.empty() ? "*." : " *.") + extension;
    patterns += (patterns.empty() ? "*." : ";*.") + extension;
  }
  return "Audio files (" + shown + ")|" + patterns + "|wave file (*.wav)|*.wav";
}

std::string ChannelSampleHint(const TChannel& channel) {
  if (channel.sampleFileName.empty()) return {};
  return SampleProblemMessage(channel.sampleFileName, channel.sampleProblem);
}

std::vector<TMissingSample> MissingSamples(const TSong& song) {
  std::vector<TMissingSample> missing;
  for (int c = 0; c < song.ChannelCount(); ++c) {
    const TChannel& ch = song.Channel(c);
    if (ch.sampleFileName.empty() || ch.sampleProblem == TSampleProblem::None) continue;
    // A linear search by exact name: a repeated name reuses its entry and keeps the first
    // channel's problem, so entries stay in order of first appearance.
    auto same = std::find_if(missing.begin(), missing.end(), [&](const auto& m) { return m.name == ch.sampleFileName; });
    if (same == missing.end()) same = missing.insert(missing.end(), {ch.sampleFileName, {}, ch.sampleProblem});
    same->channels.push_back(c);
  }
  return missing;
}
