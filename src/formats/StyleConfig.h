#pragma once
// The options file of a style ("config.txt"). Plain C++ so that it can be tested without a
// display; the skin code copies the widgets' current values in before reading and applies
// the result afterwards, so a value the file does not set, or sets badly, stays as it was.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TStylePoint {
  int x = 0;
  int y = 0;
  bool operator==(const TStylePoint&) const = default;
};

struct TStyleRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const TStyleRect&) const = default;
};

struct TStyleFont {
  std::string name;
  uint32_t colour = 0;
  int height = 0;
};

// Limits on what a config.txt may ask for; a style's options fill a few kilobytes.
constexpr int kMaxHolePoints = 64;      // points of one window hole
constexpr int kMaxHoles = 64;           // holes in the window shape
constexpr int kMaxMenuSeparators = 64;  // entries of MenuSep
constexpr size_t kMaxConfigBytes = 128 * 1024;
constexpr int kChanBtnCount = 5;  // volume knob, mute, name, select, step row

struct TStyleConfig {
  std::optional<std::string> hint;  // set only by a "Hint" line
  std::optional<std::vector<int>> menuSep;
  TStyleFont titleFont;
  TStyleFont hintFont;
  uint32_t scopeColour = 0;
  std::array<uint32_t, 3> sampleScopeColours{};  // back, centre, trace
  std::array<uint32_t, 4> graphColours{};        // pan, volume, pitch, mix
  std::vector<std::vector<TStylePoint>> holes;
  std::array<TStylePoint, kChanBtnCount> chanBtns{};

  // Controls that a line may move: the name as written in the file and the current place.
  struct Control {
    std::string name;
    TStyleRect rect;
    bool moved = false;
  };
  std::vector<Control> controls;

  // Lines refused while reading: a hole with more points than a window shape allows, a
  // hole beyond the most holes, a MenuSep longer than any menu bar.
  int refusedLines = 0;
  // Why the last file could not be read, in words for the user; empty when it was read.
  std::string problem;

  // Forget what one reading leaves behind (hint, menu separators, holes, moved flags).
  void BeginRead();
};

// One line of the file; lines that match nothing are ignored.
void ApplyStyleConfigLine(TStyleConfig& config, std::string_view line);

// Reads the whole file; false (and nothing changed) when it is missing, unreadable or
// larger than kMaxConfigBytes (then `problem` says so).
bool ReadStyleConfigFile(const std::string& path, TStyleConfig& config);

// Whether a style name (from the command line or the settings) names a folder directly
// under Styles/: not empty, not "." or "..", and no path separator.
bool IsStyleFolderName(std::string_view name);
