#pragma once
#include <cstdint>

#include "model/SampleData.h"

// What sample loading needs of the voice mixer; the mixer implements it. Both are called with the song lock held.
class TSampleVoiceHooks {
 public:
  virtual ~TSampleVoiceHooks() = default;
  // Drops every voice that plays sample, before its data is freed or its length changes.
  virtual void RemoveSampleVoices(const TSampleData& sample) { (void)sample; }
  // Starts a preview voice at the current mix position.
  virtual void StartPreviewVoice(const TSampleData& sample, int32_t volume, double cutoffCoefficient,
                                 double resonance, int64_t length, int32_t cutKey, int32_t cutByKey, int32_t pan) {
    (void)sample, (void)volume, (void)cutoffCoefficient, (void)resonance, (void)length, (void)cutKey,
        (void)cutByKey, (void)pan;
  }
};
