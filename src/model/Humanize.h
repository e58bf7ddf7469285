#pragma once
// Humanize: small random changes to the lanes of the steps that are on.
#include <functional>
#include <string>

#include "model/SongModel.h"

// A uniformly random integer 0..bound - 1 (bound > 0). Injected so tests can script it.
using TRandomSource = std::function<int(int bound)>;

// What the humanize dialog asks for; it keeps these between uses.
struct THumanizeSettings {
  int percent = 25;  // 0..100
  bool pan = true;
  bool volume = true;
  bool pitch = false;
  bool mix = false;
};

constexpr int kHumanizeSliderLine = 5;
constexpr int kHumanizeSliderPage = 10;

// The caption of the "Humanize how much?" group while its slider moves.
std::string HumanizeGroupCaption(int percent);

// Humanizes the steps that are on in one pattern record of a channel. Volume and pitch
// vary by up to the percentage of their own value, pan and mix by up to the percentage
// of the full scale; every lane of every step gets a fresh draw.
void HumanizeRecord(TChannel& channel, int pattern, const THumanizeSettings& settings, const TRandomSource& random);
