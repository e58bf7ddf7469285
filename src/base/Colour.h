#pragma once
// Colour arithmetic on 0x00BBGGRR values, shared by the skin, the editors and the dots.
#include <cstdint>

// Adds amount to red, green and blue, each clamped to 0..255; the top byte is kept.
uint32_t ColourBrightness(uint32_t colour, int amount);

// alpha 0 gives a, 256 gives b; each channel = (alpha * b + (256 - alpha) * a) div 256.
uint32_t ColourBlend(int alpha, uint32_t a, uint32_t b);

// Hue, lightness and saturation from 0 to 1; saturation 0 is a grey.
uint32_t HLSToColour(double hue, double lightness, double saturation);

constexpr uint32_t MakeColour(int r, int g, int b) {
  return static_cast<uint32_t>(r & 0xFF) | (static_cast<uint32_t>(g & 0xFF) << 8) |
         (static_cast<uint32_t>(b & 0xFF) << 16);
}
constexpr int ColourRed(uint32_t c) { return static_cast<int>(c & 0xFF); }
constexpr int ColourGreen(uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int ColourBlue(uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }
