#pragma once
// Texts about channel samples that the windows show: the open dialog's filter, and the
// hint bar's line for a channel whose sample did not load.

#include <string>
#include <vector>

#include "model/SampleData.h"

class TChannel;
class TSong;

// The sample open dialog's filter, as "description|patterns" pairs joined by "|":
// every sound format first ("Audio files"), then "wave file (*.wav)".
std::string SampleFileFilter();

// The hint for a selected channel: why its named sample is not there, or empty.
std::string ChannelSampleHint(const TChannel& channel);

// Every sample the loop names that is not there, once per stored name, with the channels
// (indices) that name it, in channel order.
struct TMissingSample {
  std::string name;
  std::vector<int> channels;
  TSampleProblem problem = TSampleProblem::None;
};
std::vector<TMissingSample> MissingSamples(const TSong& song);
