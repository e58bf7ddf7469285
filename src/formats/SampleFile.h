#pragma once
// Sample files of every format libsndfile reads (WAV, FLAC, Ogg Vorbis, Opus, MP3, AIFF,
// CAF, W64, RF64, AU, VOC), read into the mixer's format. WAV files go through our own
// chunk walk; the others through libsndfile's readers.

#include <string>
#include <vector>

#include "model/SampleData.h"

// The extensions of the files a channel takes as its sample, lower case, without dot.
const std::vector<std::string>& SampleFileExtensions();
// True when the name ends in one of them (in any case).
bool IsSampleFileName(const std::string& name);

// Reads a sample file into target: TSampleProblem::None, or why nothing was read (the
// target then has no data). The file is opened without blocking; only regular files are
// read, and a sample longer than the limit is refused before it is decoded.
TSampleProblem ReadSampleFile(const std::string& path, TSampleData& target);

// A few words on a problem, for messages: "not found", "cannot be decoded"...
std::string SampleProblemText(TSampleProblem problem);

// The hint bar's line for a sample that did not load: "kick.flac not loaded: not found".
std::string SampleProblemMessage(const std::string& sampleName, TSampleProblem problem);
