#pragma once
// What the test plugin library does and what it saw; shared by the library and the tests.
#include <cstdint>

#include "dsp/DspPluginApi.h"

struct TTestDspControl {
  // Behaviour, set by the test before the host loads the library.
  bool noHeader = false;
  bool noModule = false;
  int32_t initResult = 0;
  int32_t leaveFrames = -1;  // >= 0: written at the frame count after each process call
  int sleepOnCall = -1;      // >= 0: that process call (counted from 0) sleeps sleepMs first
  int sleepMs = 0;

  // What happened.
  int inits = 0, configs = 0, quits = 0;
  int rateAtInit = 0, channelsAtInit = 0, framesAtInit = 0;
  void* parentAtInit = nullptr;
  void* instanceAtInit = nullptr;
  bool initBeforeConfig = false;
  static constexpr int kMaxCalls = 64;
  int calls = 0;
  int callFrames[kMaxCalls] = {};
  int16_t* callSamples[kMaxCalls] = {};
};

extern "C" TTestDspControl* testDspControl();
