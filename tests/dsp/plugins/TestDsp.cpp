// A plugin library for the host tests: inverts every bit of the samples it is given and
// records each call; one call may be told to sleep, as a slow plugin would.
#include "TestDsp.h"

#include <chrono>
#include <thread>

namespace {

TTestDspControl control;

int32_t Init(TDspModule* module) {
  ++control.inits;
  control.rateAtInit = module->sampleRate;
  control.channelsAtInit = module->channels;
  control.framesAtInit = module->frames;
  control.parentAtInit = module->parentWindow;
  control.instanceAtInit = module->instance;
  return control.initResult;
}

void Config(TDspModule*) {
  ++control.configs;
  control.initBeforeConfig = control.inits == control.configs;
}

int32_t Process(TDspModule* module, int16_t* samples) {
  const int call = control.calls;
  if (call == control.sleepOnCall) std::this_thread::sleep_for(std::chrono::milliseconds(control.sleepMs));
  if (call < TTestDspControl::kMaxCalls) {
    control.callFrames[call] = module->frames;
    control.callSamples[call] = samples;
  }
  ++control.calls;
  for (int i = 0; i < 2 * module->frames; ++i) samples[i] = static_cast<int16_t>(~samples[i]);
  if (control.leaveFrames >= 0) module->frames = control.leaveFrames;
  return 12345;  // ignored by the host
}

void Quit(TDspModule*) { ++control.quits; }

TDspModule module = {"test", nullptr, nullptr, 0, 0, 0, 0, Init, Config, Process, nullptr, nullptr, Quit};

TDspModule* GetModule(int32_t index) { return index == 0 && !control.noModule ? &module : nullptr; }

TDspHeader header = {1, "test plugin", GetModule};

}  // namespace

extern "C" TTestDspControl* testDspControl() { return &control; }
extern "C" TDspHeader* winampDSPGetHeader() { return control.noHeader ? nullptr : &header; }
