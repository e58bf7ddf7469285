#pragma once
// The main window's rules that need no window system: heights for rolling up and
// stretching, where the window may sit on the screen, the hint bar's text, the caption
// icon's answers to being clicked and the settings the window keeps.
#include <cstdint>
#include <string>

#include "base/SettingsStore.h"

// Heights the window moves between, both measured from the window's top edge.
struct TWindowHeights {
  int rolledUp = 0;  // caption, the top dock, the bottom dock and one pixel
  int full = 0;      // every channel row shown
};

// rolled up = caption bar + top dock + bottom dock + 1.
int RolledUpHeight(int captionHeight, int topDockHeight, int bottomDockHeight);
// full = bottom of the last row + top of the row area + 1 + bottom dock + 14.
int FullHeight(int lastRowBottom, int rowAreaTop, int bottomDockHeight);
// Clamps a wanted height to [rolled up, full]; a full height below the rolled-up one counts
// as the rolled-up one.
int ClampWindowHeight(int wanted, const TWindowHeights& heights);
// At least 32 pixels stay below the screen's top edge, and the caption never leaves the
// bottom of the screen.
int ClampWindowTop(int top, int height, int screenHeight, int captionHeight);

// A double-click on the window: back to the remembered height from the full height, else
// remember the height (when it fits on the screen) and stretch to the full height.
struct THeightToggle {
  int height;
  int restoreHeight;
};
THeightToggle ToggleHeight(int height, int restoreHeight, int screenHeight, const TWindowHeights& heights);

// The window grows by a tool window's client height when it docks and shrinks when it floats.
int HeightAfterDockChange(int height, bool wasDocked, bool isDocked, int clientHeight);

// The rows' scroll range: the bottom of the last row + 14 when that exceeds the box.
int RowScrollRange(int lastRowBottom, int boxHeight);

// What the hint bar shows of a hint: the part after the first "|", or the whole text.
std::string HintBarText(const std::string& hint);

// Answers to single clicks on the caption icon (count = clicks so far, from 1).
struct TCaptionIconAnswer {
  std::string hint;     // empty: the hint bar keeps its text
  std::string caption;  // non-empty: the caption becomes this, in red
};
TCaptionIconAnswer CaptionIconAnswer(int count);
constexpr uint32_t kCaptionAlarmColour = 255;

// The values the main window reads at start-up and writes at exit, under "TX SETTINGS".
struct TMainWindowSettings {
  bool easyMove = true;
  bool autoArrange = true;
  bool autoMaximize = true;
  bool splashScreen = true;
  bool closeDS = false;
  bool mouseUse = true;      // "&Use both mouse buttons"
  bool ledsOver = false;     // "&Position leds over knobs"
  int windowX = 0, windowY = 0;
  bool hasWindowPosition = false;  // both stored values were there
  bool useWavOnly = true;
  int scopeStyle = 0;
  bool minimized = true;     // "&Hide position leds"
  bool scopeEnabled = true;
  bool syncToInput = false;
  int bufferLength = 4410;   // frames
  int aheadLength = 4410;    // frames
  int style = -1;            // -1: the entry named "DEFAULT"
  bool usePlugin = false;
  int inputDevice = -1;      // -1: the last entry ("-none-")
  int outputDevice = -2;     // stored index (list index - 1); -2: not stored, the last entry
  int dsDriver = -1;         // -1: the last entry ("-none-")
  int bankSelectMethod = 0;  // 0: bank in controller 0 alone; 1: controller 0 = 0, then 32 = bank

  void Load(const TSettingsStore& store);
  void Save(TSettingsStore& store) const;
};

// A key of the section every value above lives in.
std::string MainSettingsKey(const std::string& valueName);
