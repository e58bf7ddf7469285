// The texts of the labels that show engine state.
#include <gtest/gtest.h>

#include "engine/Sequencer.h"
#include "frontend/LabelTexts.h"

namespace {

// The last format value divided by the sample rate gives whole milliseconds: 1344 at 44100 is
// 30.5, shown as 30; a format that is not open reads the same with or without latency.
TEST(LabelTexts, OutputFormatWithAndWithoutLatency) {
  struct Case {
    TOutputFormat format;
    const char* label;
    const char* withLatency;
  } cases[] = {
      {{}, "(not opened)", "(not opened)"},
      {{true, 44100, 16, 2, 1344}, "(set at 44100Hz 16Bit STEREO)", "(set at 44100Hz 16Bit STEREO, 30ms)"},
      {{true, 44100, 16, 1, 8442}, "(set at 44100Hz 16Bit MONO)", "(set at 44100Hz 16Bit MONO, 191ms)"},
      {{true, 48000, 8, 2, 0}, "(set at 48000Hz 8Bit STEREO)", "(set at 48000Hz 8Bit STEREO, 0ms)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OutputFormatLabel(c.format), c.label);
    EXPECT_EQ(OutputFormatLatencyLabel(c.format), c.withLatency);
  }
}

TEST(LabelTexts, SlidersUnderrunsAndCpuUsage) {
  EXPECT_EQ(BufferLengthLabel(50), "Buffer Length (50ms)");
  EXPECT_EQ(AheadDurationLabel(0), "Ahead Duration (0ms)");
  EXPECT_EQ(UnderrunLabel(3), "underruns: 3");
  // Two digits only: a usage past 100% wraps, as the label has always shown it.
  struct Case {
    int usage;
    bool fast;
    int voices;
    const char* text;
  } cases[] = {{5, false, 0, "05%"}, {99, false, 0, "99%"}, {123, true, 7, "23% (7 samples)"}, {100, true, 0, "00% (0 samples)"}};
  // Usage shows as two zero-padded digits of the value modulo 100, so 123 reads 23 and 100 reads
  // 00; the fast mode adds the voice count.
  for (const auto& c : cases) EXPECT_EQ(CpuUsageLabel(c.usage, c.fast, c.voices), c.text) << c.usage;
}

TEST(LabelTexts, TempoPresetsAndTheRenderWindow) {
  EXPECT_EQ(TempoPresetText(kTempoPresets[0]), "120 BPM");
  EXPECT_EQ(RenderPatternLabel(1, 3), "Pattern: 1/3");
  EXPECT_EQ(RenderTempoLabel(120), "Tempo: 120");
  // Milliseconds show as seconds with one decimal: 1714 reads 1.7.
  EXPECT_EQ(RenderLengthLabel(2000), "Length: 2.0sec");
  EXPECT_EQ(RenderLengthLabel(1714), "Length: 1.7sec");
  // The caption keeps only the file name, not its folder.
  EXPECT_EQ(RenderCaption("/tmp/x/loop.wav"), "Rendering loop.wav");
}

}  // namespace
