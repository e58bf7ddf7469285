// The plugin library shipped with Tamborix: a stereo widener, a slap delay and a soft
// limiter, in that order, over 16-bit interleaved stereo. See README.md for the numbers.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "dsp/DspPluginApi.h"

namespace {

constexpr double kWidth = 1.4;          // side signal gain; 1 = unchanged
constexpr int kSlapMs = 90;
constexpr double kSlapGain = 0.3;       // one echo, no feedback: a slap, not a tail
constexpr double kKnee = 16384.0;       // below this peak level the limiter is transparent
constexpr double kCeiling = 31000.0;    // the output never goes above this
constexpr double kReleaseMs = 80.0;

struct TMultiState {
  float* delayLine = nullptr;  // interleaved stereo ring of the widened input
  int delayFrames = 0;
  int position = 0;
  double envelope = 0;   // peak follower: jumps up at once, falls back over the release time
  double release = 0;    // per-frame factor
};

TMultiState state;

int32_t Init(TDspModule* module) {
  if (module->sampleRate <= 0 || module->channels != 2) return 1;
  delete[] state.delayLine;
  state = TMultiState{};
  state.delayFrames = static_cast<int>(static_cast<int64_t>(module->sampleRate) * kSlapMs / 1000);
  state.delayLine = new (std::nothrow) float[static_cast<size_t>(state.delayFrames) * 2]();
  if (!state.delayLine) return 1;
  state.release = std::exp(-1000.0 / (kReleaseMs * module->sampleRate));
  module->userData = &state;
  return 0;
}

// Settings are fixed; without a display there is nothing to show.
void Config(TDspModule*) {}

int16_t ToSample(double value) {
  const long rounded = std::lrint(value);
  return static_cast<int16_t>(rounded > 32767 ? 32767 : (rounded < -32768 ? -32768 : rounded));
}

// Gain that brings a peak level down onto a soft curve between the knee and the ceiling.
double LimiterGain(double peak) {
  if (peak <= kKnee) return 1.0;
  const double span = kCeiling - kKnee;
  return (kKnee + span * std::tanh((peak - kKnee) / span)) / peak;
}

int32_t Process(TDspModule* module, int16_t* samples) {
  auto* s = static_cast<TMultiState*>(module->userData);
  if (!s || !s->delayLine || module->frames <= 0) return 0;
  for (int i = 0; i < module->frames; ++i) {
    double left = samples[2 * i];
    double right = samples[2 * i + 1];

    const double mid = (left + right) / 2;
    const double side = (left - right) / 2 * kWidth;
    left = mid + side;
    right = mid - side;

    float* slot = s->delayLine + 2 * s->position;
    const double echoLeft = slot[0], echoRight = slot[1];
    slot[0] = static_cast<float>(left);
    slot[1] = static_cast<float>(right);
    if (++s->position == s->delayFrames) s->position = 0;
    left += kSlapGain * echoLeft;
    right += kSlapGain * echoRight;

    const double peak = std::fmax(std::fabs(left), std::fabs(right));
    s->envelope = std::fmax(peak, s->envelope * s->release);
    const double gain = LimiterGain(s->envelope);
    samples[2 * i] = ToSample(left * gain);
    samples[2 * i + 1] = ToSample(right * gain);
  }
  return 0;
}

void Quit(TDspModule* module) {
  delete[] state.delayLine;
  state = TMultiState{};
  module->userData = nullptr;
}

TDspModule chain = {
    "Stereo widener, slap delay and soft limiter", nullptr, nullptr, 0, 0, 0, 0, Init, Config, Process,
    nullptr, nullptr, Quit};

TDspModule* GetModule(int32_t index) { return index == 0 ? &chain : nullptr; }

TDspHeader header = {1, "Tamborix multiple DSP plugin", GetModule};

}  // namespace

extern "C" __attribute__((visibility("default"))) TDspHeader* winampDSPGetHeader() { return &header; }
