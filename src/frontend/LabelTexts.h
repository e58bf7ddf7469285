#pragma once
// Texts of the labels that show engine state: the sound output's format, buffer and ahead
// sliders, underruns, CPU usage, tempo presets and the render window. The engine reports
// numbers; the windows (and the command-line tool) word them here.
#include <cstdint>
#include <string>

#include "devices/SoundOutput.h"

std::string OutputFormatLabel(const TOutputFormat& format);  // "(set at 44100Hz 16Bit STEREO)", "(not opened)"
// The same with what the output really keeps between mixing and hearing: "(set at 44100Hz
// 16Bit STEREO, 30ms)". The ahead duration is raised to cover the device's periods, so this
// may exceed the sliders' values.
std::string OutputFormatLatencyLabel(const TOutputFormat& format);
std::string BufferLengthLabel(int ms);   // "Buffer Length (50ms)"
std::string AheadDurationLabel(int ms);  // "Ahead Duration (50ms)"
std::string UnderrunLabel(int count);    // "underruns: 3"
// Two digits of the mix passes' CPU usage; in fast mode with the number of voices.
std::string CpuUsageLabel(int usage, bool fastMode, int voiceCount);  // "05%", "23% (7 samples)"
std::string TempoPresetText(int bpm);    // "140 BPM"

std::string RenderPatternLabel(int position, int positions);  // "Pattern: 1/3"
std::string RenderTempoLabel(int tempo);                        // "Tempo: 140"
std::string RenderLengthLabel(int64_t lengthMs);                // "Length: 2.0sec"
std::string RenderCaption(const std::string& fileName);         // "Rendering " + name without folder

std::string NoteName(int note);  // 60 -> "C5", 0 -> "C0"; clamped to 0..127
