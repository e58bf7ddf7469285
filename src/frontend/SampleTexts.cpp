#include "frontend/SampleTexts.h"

#include "formats/SampleFile.h"
#include "model/SongModel.h"

std::string SampleFileFilter() {
  std::string shown, patterns;
  for (const std::string& extension : SampleFileExtensions()) {
    shown += (shown.empty() ? "*." : " *.") + extension;
    patterns += (patterns.empty() ? "*." : ";*.") + extension;
  }
  return "Audio files (" + shown + ")|" + patterns + "|wave file (*.wav)|*.wav";
}

std::string ChannelSampleHint(const TChannel& channel) {
  if (channel.sampleFileName.empty()) return {};
  return SampleProblemMessage(channel.sampleFileName, channel.sampleProblem);
}
