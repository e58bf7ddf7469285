// The main window's sizing rules, hint texts, caption icon answers and stored settings.
#include <gtest/gtest.h>

#include "frontend/MainWindowRules.h"

namespace {

// Caption 22, menu bar 27 and remote panel 71 in the top dock, hint bar 20 at the bottom.
const TWindowHeights kHeights{RolledUpHeight(22, 98, 20), FullHeight(300, 120, 20)};

TEST(MainWindowRules, HeightsFollowTheDocksAndTheLastRow) {
  EXPECT_EQ(kHeights.rolledUp, 141);
  EXPECT_EQ(kHeights.full, 300 + 120 + 1 + 20 + 14);
  EXPECT_EQ(ClampWindowHeight(10, kHeights), 141);
  EXPECT_EQ(ClampWindowHeight(9999, kHeights), kHeights.full);
  EXPECT_EQ(ClampWindowHeight(200, kHeights), 200);
  // Fewer rows than the docks need: the rolled-up height wins.
  EXPECT_EQ(ClampWindowHeight(500, {141, 100}), 141);
}

TEST(MainWindowRules, DoubleClickTogglesBetweenFullAndRememberedHeight) {
  // First time at full height, nothing remembered: rolls up to caption, docks and a pixel.
  THeightToggle t = ToggleHeight(kHeights.full, 0, 1024, kHeights);
  EXPECT_EQ(t.height, 141);
  EXPECT_EQ(t.restoreHeight, 0);
  // Not at full height: remembered, then full.
  t = ToggleHeight(250, 0, 1024, kHeights);
  EXPECT_EQ(t.height, kHeights.full);
  EXPECT_EQ(t.restoreHeight, 250);
  t = ToggleHeight(t.height, t.restoreHeight, 1024, kHeights);
  EXPECT_EQ(t.height, 250);
  // A height taller than the screen is not remembered.
  t = ToggleHeight(250, 180, 200, kHeights);
  EXPECT_EQ(t.restoreHeight, 180);
}

TEST(MainWindowRules, TopKeepsThirtyTwoPixelsAndTheCaptionOnScreen) {
  struct Case {
    int top, height, expected;
  } cases[] = {
      {-400, 300, -268},  // bottom above y = 32: 32 pixels stay visible
      {-268, 300, -268},
      {-200, 300, -200},
      {100, 300, 100},
      {1010, 300, 1024 - 22},  // the caption stays above the screen's bottom
  };
  for (const Case& c : cases) EXPECT_EQ(ClampWindowTop(c.top, c.height, 1024, 22), c.expected) << c.top;
}

TEST(MainWindowRules, DockChangesMoveTheHeightByTheClientHeight) {
  EXPECT_EQ(HeightAfterDockChange(458, true, false, 71), 387);
  EXPECT_EQ(HeightAfterDockChange(387, false, true, 71), 458);
  EXPECT_EQ(HeightAfterDockChange(458, true, true, 71), 458);  // top dock to bottom dock
  EXPECT_EQ(RowScrollRange(300, 200), 314);
  EXPECT_EQ(RowScrollRange(100, 200), 0);
}

TEST(MainWindowRules, HintsAndCaptionIconAnswers) {
  EXPECT_EQ(HintBarText("|Start playing"), "Start playing");
  EXPECT_EQ(HintBarText("short|long|part"), "long|part");
  EXPECT_EQ(HintBarText("Loop loaded"), "Loop loaded");
  EXPECT_EQ(CaptionIconAnswer(2).hint, "");
  EXPECT_EQ(CaptionIconAnswer(3).hint, "Stop clicking on the zumbel");
  EXPECT_EQ(CaptionIconAnswer(6).hint, "!!!Stop clicking on that zumbel!!!");
  EXPECT_EQ(CaptionIconAnswer(7).caption, "Stop clicking on that damn zumbel!");
  EXPECT_TRUE(CaptionIconAnswer(8).hint.empty() && CaptionIconAnswer(8).caption.empty());
}

TEST(MainWindowRules, SettingsUseTheirSectionAndValueNames) {
  TMemorySettingsStore store;
  TMainWindowSettings defaults;
  defaults.Load(store);
  EXPECT_TRUE(defaults.useWavOnly);
  EXPECT_TRUE(defaults.scopeEnabled);
  EXPECT_TRUE(defaults.minimized);
  EXPECT_EQ(defaults.bufferLength, 4410);
  EXPECT_FALSE(defaults.hasWindowPosition);

  store.values = {{"TX SETTINGS/Scope Style", "2"},  {"TX SETTINGS/Scope Enabled", "0"},
                  {"TX SETTINGS/Use WAV only", "0"}, {"TX SETTINGS/Minimized", "0"},
                  {"TX SETTINGS/WindowX", "0x20"},   {"TX SETTINGS/WindowY", "40"},
                  {"TX SETTINGS/Buffer Length", "8820"}, {"TX SETTINGS/Ahead Length", "99999"},
                  {"TX SETTINGS/Style", "bad"},      {"TX SETTINGS/Bank Select Method", "1"}};
  TMainWindowSettings s;
  s.Load(store);
  EXPECT_EQ(s.scopeStyle, 2);
  EXPECT_FALSE(s.scopeEnabled);
  EXPECT_FALSE(s.useWavOnly);
  EXPECT_FALSE(s.minimized);
  EXPECT_TRUE(s.hasWindowPosition);
  EXPECT_EQ(s.windowX, 32);
  EXPECT_EQ(s.bufferLength, 8820);
  EXPECT_EQ(s.aheadLength, 8820);  // never more than the buffer
  EXPECT_EQ(s.style, -1);
  EXPECT_EQ(s.bankSelectMethod, 1);

  TMemorySettingsStore written;
  s.Save(written);
  for (const char* name : {"Scope Style", "Scope Enabled", "Use WAV only", "Minimized", "WindowX", "WindowY",
                           "Buffer Length", "Ahead Length", "Easy Move", "Sync to Input", "DS Driver",
                           "Bank Select Method"})
    EXPECT_TRUE(written.values.count(std::string("TX SETTINGS/") + name)) << name;
  EXPECT_EQ(written.values["TX SETTINGS/Scope Style"], "2");
  EXPECT_EQ(written.values["TX SETTINGS/Use WAV only"], "0");
  EXPECT_FALSE(written.values.count("TX SETTINGS/Style"));  // nothing chosen, nothing written
}

}  // namespace
