/*
 * Implements the main window's rules as plain arithmetic and string work, with no window calls.
 * The height functions share one TWindowHeights: ClampWindowHeight bounds every height, and
 * ToggleHeight compares against the clamped full height rather than the raw one.
 * TMainWindowSettings reads and writes each value under the same MainSettingsKey name, so a Save
 * followed by a Load gives back the same values, apart from a negative style, which Save does not
 * write.
 */
#include "frontend/MainWindowRules.h"

#include <algorithm>

namespace {
// The window's bottom edge is kept at least this many pixels below the top of the screen.
constexpr int kTopKeepVisible = 32;
constexpr int kRowAreaMargin = 14;
}  // namespace

int RolledUpHeight(int captionHeight, int topDockHeight, int bottomDockHeight) {
  return captionHeight + topDockHeight + bottomDockHeight + 1;
}

int FullHeight(int lastRowBottom, int rowAreaTop, int bottomDockHeight) {
  return lastRowBottom + rowAreaTop + 1 + bottomDockHeight + kRowAreaMargin;
}

// std::clamp needs its low bound not above its high bound, so the max guards it. With rolledUp 80
// and full 60, any wanted height becomes 80.
int ClampWindowHeight(int wanted, const TWindowHeights& h) {
  return std::clamp(wanted, h.rolledUp, std::max(h.rolledUp, h.full));
}

// With top -100 and height 50, the bottom is at -50, so top becomes -18 and the bottom lands on
// 32. Otherwise top is capped at screenHeight - captionHeight, so the caption stays on screen.
int ClampWindowTop(int top, int height, int screenHeight, int captionHeight) {
  if (top + height <= kTopKeepVisible) return kTopKeepVisible - height;
  return std::min(top, screenHeight - captionHeight);
}

// With full 500, rolledUp 80 and restore 300, a height of 500 gives {300, 300}. A height of 300
// gives {500, 300}, and the old restore height is kept when the current height is taller than the
// screen.
THeightToggle ToggleHeight(int height, int restoreHeight, int screenHeight, const TWindowHeights& h) {
  if (height == ClampWindowHeight(h.full, h)) return {ClampWindowHeight(restoreHeight, h), restoreHeight};
  return {ClampWindowHeight(h.full, h), height <= screenHeight ? height : restoreHeight};
}

int HeightAfterDockChange(int height, bool wasDocked, bool isDocked, int clientHeight) {
  if (wasDocked == isDocked) return height;
  return isDocked ? height + clientHeight : height - clientHeight;
}

// 0 means the rows fit in the box and need no scrolling.
int RowScrollRange(int lastRowBottom, int boxHeight) {
  return lastRowBottom + kRowAreaMargin > boxHeight ? lastRowBottom + kRowAreaMargin : 0;
}

// Only the first bar splits the hint, so "a|b|c" shows "b|c".
std::string HintBarText(const std::string& hint) {
  const size_t bar = hint.find('|');
  return bar == std::string::npos ? hint : hint.substr(bar + 1);
}

// Counts 1, 2 and from 8 up give two empty strings, so neither the hint nor the caption changes.
TCaptionIconAnswer CaptionIconAnswer(int count) {
  if (count == 3 || count == 4) return {"Stop clicking on the zumbel", ""};
  if (count == 5 || count == 6) return {"!!!Stop clicking on that zumbel!!!", ""};
  if (count == 7) return {"", "Stop clicking on that damn zumbel!"};
  return {};
}

std::string MainSettingsKey(const std::string& valueName) { return "TX SETTINGS/" + valueName; }

void TMainWindowSettings::Load(const TSettingsStore& s) {
  auto integer = [&](const char* name, int fallback) { return s.ReadInteger(MainSettingsKey(name), fallback); };
  auto flag = [&](const char* name, bool fallback) { return s.ReadBool(MainSettingsKey(name), fallback); };
  easyMove = flag("Easy Move", true);
  autoArrange = flag("Auto Arrange", true);
  autoMaximize = flag("Auto Maximize", true);
  splashScreen = flag("Splash Screen", true);
  closeDS = flag("Close DS", false);
  mouseUse = flag("Mouse Use", true);
  ledsOver = flag("LedsOver", false);
  const auto x = s.ReadString(MainSettingsKey("WindowX"));
  const auto y = s.ReadString(MainSettingsKey("WindowY"));
  // The position counts as stored only when both strings read back. The integer reads below fall
  // back to the current fields, so a missing value keeps the default.
  hasWindowPosition = x && y;
  windowX = integer("WindowX", windowX);
  windowY = integer("WindowY", windowY);
  useWavOnly = flag("Use WAV only", true);
  scopeStyle = std::clamp(integer("Scope Style", 0), 0, 2);
  minimized = flag("Minimized", true);
  scopeEnabled = flag("Scope Enabled", true);
  syncToInput = flag("Sync to Input", false);
  // The settings sliders reach 300 ms; a larger stored value is not one they wrote.
  bufferLength = std::clamp(integer("Buffer Length", 4410), 0, 13230);
  // This runs after bufferLength has been clamped, so the ahead length can never exceed the buffer
  // it is taken from.
  aheadLength = std::clamp(integer("Ahead Length", 4410), 0, bufferLength);
  style = integer("Style", -1);
  usePlugin = flag("Use Plugin", false);
  inputDevice = integer("Input Device", -1);
  outputDevice = integer("Output Device", -2);
  dsDriver = integer("DS Driver", -1);
  // Any stored number other than 1 reads back as 0.
  bankSelectMethod = integer("Bank Select Method", 0) == 1 ? 1 : 0;
}

void TMainWindowSettings::Save(TSettingsStore& s) const {
  auto integer = [&](const char* name, int value) { s.WriteInteger(MainSettingsKey(name), value); };
  auto flag = [&](const char* name, bool value) { s.WriteBool(MainSettingsKey(name), value); };
  flag("Easy Move", easyMove);
  flag("Auto Arrange", autoArrange);
  flag("Auto Maximize", autoMaximize);
  flag("Splash Screen", splashScreen);
  flag("Close DS", closeDS);
  flag("Mouse Use", mouseUse);
  flag("LedsOver", ledsOver);
  integer("WindowX", windowX);
  integer("WindowY", windowY);
  flag("Use WAV only", useWavOnly);
  integer("Scope Style", scopeStyle);
  flag("Minimized", minimized);
  flag("Scope Enabled", scopeEnabled);
  flag("Sync to Input", syncToInput);
  integer("Buffer Length", bufferLength);
  integer("Ahead Length", aheadLength);
  // A negative style is not written, so the store keeps whatever style it held before.
  if (style >= 0) integer("Style", style);
  flag("Use Plugin", usePlugin);
  integer("Input Device", inputDevice);
  integer("Output Device", outputDevice);
  integer("DS Driver", dsDriver);
  integer("Bank Select Method", bankSelectMethod);
}
