/*
 * Implements the colour helpers declared beside it, on 0x00BBGGRR values. Each function unpacks
 * channels with ColourRed, ColourGreen and ColourBlue and repacks them with MakeColour, clamping
 * every channel to 0..255 first, so a sum or a rounding never wraps into a neighbouring byte.
 */
#include "base/Colour.h"

#include <algorithm>
#include <cmath>

namespace {
int Clamp255(int v) { return std::clamp(v, 0, 255); }

// One channel of the usual lightness-saturation conversion. t is first wrapped into 0..1, then
// rises from p to q over the first sixth, holds q until one half, and falls back to p by two
// thirds.
double HueToChannel(double p, double q, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 1.0 / 2) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

int ToByte(double v) { return Clamp255(static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0))); }
}  // namespace

uint32_t ColourBrightness(uint32_t colour, int amount) {
  const uint32_t top = colour & 0xFF000000u;
  return top | MakeColour(Clamp255(ColourRed(colour) + amount), Clamp255(ColourGreen(colour) + amount),
                          Clamp255(ColourBlue(colour) + amount));
}

uint32_t ColourBlend(int alpha, uint32_t a, uint32_t b) {
  alpha = std::clamp(alpha, 0, 256);
  // Integer blend weighted by alpha out of 256: alpha 128 with channels 0 and 255 gives (128 * 255
  // + 128 * 0) / 256 = 127.
  auto mix = [alpha](int ca, int cb) { return (alpha * cb + (256 - alpha) * ca) / 256; };
  return MakeColour(mix(ColourRed(a), ColourRed(b)), mix(ColourGreen(a), ColourGreen(b)),
                    mix(ColourBlue(a), ColourBlue(b)));
}

// The result's top byte is always 0. Worked example: hue 0, lightness 0.5 and saturation 1 give q
// = 1 and p = 0, so red (t = 1/3) is 255, green (t = 0) is 0, and blue (t = -1/3 wrapped to 2/3)
// is 0: pure red.
uint32_t HLSToColour(double hue, double lightness, double saturation) {
  lightness = std::clamp(lightness, 0.0, 1.0);
  saturation = std::clamp(saturation, 0.0, 1.0);
  if (saturation == 0.0) {
    const int grey = ToByte(lightness);
    return MakeColour(grey, grey, grey);
  }
  hue -= std::floor(hue);  // hue 1 is hue 0
  const double q = lightness < 0.5 ? lightness * (1 + saturation) : lightness + saturation - lightness * saturation;
  const double p = 2 * lightness - q;
  return MakeColour(ToByte(HueToChannel(p, q, hue + 1.0 / 3)), ToByte(HueToChannel(p, q, hue)),
                    ToByte(HueToChannel(p, q, hue - 1.0 / 3)));
}
