// The settings window's rules: device list selections, the coupled mixing-buffer sliders,
// the stored values of every option read back with their defaults, and the channel
// settings window's stored page.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "frontend/MainWindowRules.h"
#include "frontend/SettingsWindowRules.h"
#include "model/SongModel.h"

namespace {

TEST(SettingsWindowRules, DeviceListsEndWithNoneAndStoredIndicesAreClamped) {
  EXPECT_EQ(WithNoneEntry({"Synth"}), (std::vector<std::string>{"Synth", "-none-"}));
  EXPECT_EQ(WithNoneEntry({}), (std::vector<std::string>{"-none-"}));
  struct Case {
    int stored, count, index;
  } cases[] = {{0, 3, 0}, {2, 3, 2}, {7, 3, 2}, {-1, 3, 0}, {-5, 1, 0}, {0, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(ClampListSelection(c.stored, c.count), c.index) << c.stored << "/" << c.count;
  // The output list starts with the program's own port, stored as device -1.
  EXPECT_EQ(MidiOutputListIndex(-1, false, 4), 0);
  EXPECT_EQ(MidiOutputListIndex(1, false, 4), 2);
  EXPECT_EQ(MidiOutputListIndex(9, false, 4), 3);
  EXPECT_EQ(MidiOutputListIndex(-7, false, 4), 0);
  EXPECT_EQ(MidiOutputListIndex(2147483647, false, 4), 3);  // no wrap to the first entry
  EXPECT_EQ(MidiOutputListIndex(0, true, 4), 3);             // nothing stored: "-none-"
}

TEST(SettingsWindowRules, AheadNeverExceedsTheBufferAndEachDragsTheOther) {
  struct Case {
    const char* move;
    TMixSliders before;
    int position;
    TMixSliders after;
  } cases[] = {
      {"buffer", {100, 100}, 150, {150, 100}},  // room above the ahead: it stays
      {"buffer", {100, 80}, 50, {50, 50}},      // below the ahead: drags it down
      {"buffer", {100, 80}, 400, {300, 80}},    // clamped to the slider's range
      {"ahead", {100, 50}, 90, {100, 90}},
      {"ahead", {100, 50}, 120, {120, 120}},    // past the buffer: drags it up
      {"ahead", {100, 50}, -3, {100, 0}},
  };
  for (const Case& c : cases) {
    const TMixSliders got = std::string(c.move) == "buffer" ? BufferSliderMoved(c.before, c.position)
                                                            : AheadSliderMoved(c.before, c.position);
    EXPECT_EQ(got.bufferMs, c.after.bufferMs) << c.move << " to " << c.position;
    EXPECT_EQ(got.aheadMs, c.after.aheadMs) << c.move << " to " << c.position;
  }
}

TEST(SettingsWindowRules, SliderPositionsAndFramesConvertBothWays) {
  EXPECT_EQ(MsToFrames(100), 4410);
  EXPECT_EQ(FramesToMs(4410), 100);
  EXPECT_EQ(FramesToMs(4032), 91);  // a mix block shows rounded down
  EXPECT_EQ(SlidersFromFrames(4410, 4410), (TMixSliders{100, 100}));
  EXPECT_EQ(SlidersFromFrames(13230, 0), (TMixSliders{300, 0}));
  EXPECT_EQ(SlidersFromFrames(999999, -5), (TMixSliders{300, 0}));
  EXPECT_EQ(SlidersFromFrames(2205, 4410), (TMixSliders{100, 100}));  // never ahead above buffer
}

// Every value of the settings section, written by hand as a user might, read with its
// default where it is missing or no number, and written back as read.
TEST(SettingsWindowRules, EveryStoredValueReadsWithItsDefaultAndWritesBack) {
  struct Case {
    const char* name;
    const char* stored;   // nullptr: missing
    const char* written;  // what the next exit writes
  } cases[] = {
      {"Bank Select Method", "1", "1"},       {"Bank Select Method", "7", "0"},
      {"Bank Select Method", nullptr, "0"},   {"Rendering Remainder", "0x1", "1"},
      {"Rendering Remainder", "wrap", "2"},   {"Rendering Remainder", "-1", "2"},
      {"Surround", "0x10", "1"},              {"Surround", "yes", "0"},
      {"Adjust Channel Name", "0", "0"},      {"Adjust Channel Name", "", "1"},
      {"Preview WAV", "0x0", "0"},            {"Preview WAV", "0x", "1"},
      {"Easy Move", "0", "0"},                {"Auto Arrange", "2", "1"},
      {"Auto Maximize", "0", "0"},            {"Splash Screen", "0", "0"},
      {"Close DS", "1", "1"},                 {"Mouse Use", "0", "0"},
      {"LedsOver", "1", "1"},                 {"Use WAV only", "0", "0"},
      {"Scope Style", "0x2", "2"},            {"Scope Style", "9", "2"},
      {"Minimized", "0", "0"},                {"Scope Enabled", "0", "0"},
      {"Sync to Input", "1", "1"},            {"Buffer Length", "0x113A", "4410"},
      {"Buffer Length", "44100", "13230"},    {"Buffer Length", "12ms", "4410"},
      {"Ahead Length", "2205", "2205"},       {"Use Plugin", "1", "1"},
      {"Input Device", "0x-5", "-1"},         {"Input Device", "3", "3"},
      {"Output Device", "-1", "-1"},          {"DS Driver", "0X2", "2"},
      {"DS Driver", " 2", "-1"},              {"WindowX", "0x20", "32"},
  };
  for (const Case& c : cases) {
    TMemorySettingsStore store;
    const std::string key = MainSettingsKey(c.name);
    if (c.stored) store.values[key] = c.stored;
    TMainWindowSettings settings;
    settings.Load(store);
    TMemorySettingsStore written;
    settings.Save(written);
    EXPECT_EQ(written.values[key], c.written) << c.name << " stored as \"" << (c.stored ? c.stored : "(missing)") << "\"";
    // Read again, the written value gives the same.
    TMainWindowSettings again;
    again.Load(written);
    TMemorySettingsStore rewritten;
    again.Save(rewritten);
    EXPECT_EQ(rewritten.values, written.values) << c.name;
  }
}

TEST(SettingsWindowRules, ChannelSettingsPageIsStoredAsMidiOrNot) {
  EXPECT_EQ(ChannelSheetToStore(0), 0);
  EXPECT_EQ(ChannelSheetToStore(1), 1);
  EXPECT_EQ(ChannelSheetToStore(4), 1);
  EXPECT_EQ(ChannelSheetPage(0), 0);
  EXPECT_EQ(ChannelSheetPage(1), 1);
  EXPECT_EQ(ChannelSheetPage(-3), 1);
}

}  // namespace

namespace {

TEST(SettingsWindowRules, EveryPageHasItsSectionInTheManual) {
  std::ifstream file(std::string(TAMBORIX_SOURCE_DIR) + "/data/help/index.html");
  ASSERT_TRUE(file) << "the manual is missing";
  std::ostringstream text;
  text << file.rdbuf();
  const std::string manual = text.str();
  std::set<std::string> sections;
  for (int page : {SettingsMidiPage, SettingsWavPage, SettingsGeneralPage, SettingsPluginsPage}) {
    const std::string id = SettingsHelpSection(page);
    sections.insert(id);
    EXPECT_NE(manual.find("id=\"" + id + "\""), std::string::npos) << id;
  }
  EXPECT_EQ(sections.size(), 4u) << "two pages share a section";
}

}  // namespace
