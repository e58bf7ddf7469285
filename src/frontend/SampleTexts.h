#pragma once
// Texts about channel samples that the windows show: the open dialog's filter, and the
// hint bar's line for a channel whose sample did not load.

#include <string>

class TChannel;

// The sample open dialog's filter, as "description|patterns" pairs joined by "|":
// every sound format first ("Audio files"), then "wave file (*.wav)".
std::string SampleFileFilter();

// The hint for a selected channel: why its named sample is not there, or empty.
std::string ChannelSampleHint(const TChannel& channel);
