/*
 * Words the engine's numbers as label texts; only the latency, CPU, length and note labels do any
 * arithmetic.
 */
#include "frontend/LabelTexts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>

std::string OutputFormatLabel(const TOutputFormat& format) {
  if (!format.open) return "(not opened)";
  return "(set at " + std::to_string(format.sampleRate) + "Hz " + std::to_string(format.bitsPerSample) + "Bit " +
         (format.channels == 1 ? "MONO" : "STEREO") + ")";
}

std::string OutputFormatLatencyLabel(const TOutputFormat& format) {
  std::string label = OutputFormatLabel(format);
  // A closed output, or a rate of 0 or less, keeps the plain label and avoids dividing by zero.
  if (!format.open || format.sampleRate <= 0) return label;
  // Frames become rounded milliseconds, inserted before the closing parenthesis: 1323 frames at
  // 44100 Hz give ", 30ms)".
  const auto ms = std::lround(static_cast<double>(format.latencyFrames) * 1000.0 / format.sampleRate);
  label.insert(label.size() - 1, ", " + std::to_string(ms) + "ms");
  return label;
}

std::string BufferLengthLabel(int ms) { return "Buffer Length (" + std::to_string(ms) + "ms)"; }
std::string AheadDurationLabel(int ms) { return "Ahead Duration (" + std::to_string(ms) + "ms)"; }
std::string UnderrunLabel(int count) { return "underruns: " + std::to_string(count); }

std::string CpuUsageLabel(int usage, bool fastMode, int voiceCount) {
  // Only the last two digits show, made non-negative: 123 gives "23%", -5 gives "95%", 7 gives
  // "07%".
  const int digits = ((usage % 100) + 100) % 100;
  std::string text = (digits < 10 ? "0" : "") + std::to_string(digits) + "%";
  if (fastMode) text += " (" + std::to_string(voiceCount) + " samples)";
  return text;
}

std::string TempoPresetText(int bpm) { return std::to_string(bpm) + " BPM"; }

std::string RenderPatternLabel(int position, int positions) {
  return "Pattern: " + std::to_string(position) + "/" + std::to_string(positions);
}
std::string RenderTempoLabel(int tempo) { return "Tempo: " + std::to_string(tempo); }
std::string RenderLengthLabel(int64_t lengthMs) {
  // Tenths are cut, not rounded: 2099 ms gives "2.0sec".
  return "Length: " + std::to_string(lengthMs / 1000) + "." + std::to_string((lengthMs / 100) % 10) + "sec";
}
std::string RenderCaption(const std::string& fileName) {
  // Only the last path component shows: "/l/beat.wav" gives "Rendering beat.wav".
  return "Rendering " + std::filesystem::path(fileName).filename().string();
}

std::string NoteName(int note) {
  static constexpr std::array<const char*, 12> kNames = {"C", "C#", "D", "D#", "E", "F",
                                                         "F#", "G", "G#", "A", "A#", "B"};
  note = std::clamp(note, 0, 127);
  // Octaves count from 0: 61 gives "C#5".
  return std::string(kNames[static_cast<size_t>(note % 12)]) + std::to_string(note / 12);
}
