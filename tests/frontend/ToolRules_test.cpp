// The Tools menu's slots: storage, launch arguments, menu entries, the tools dialog's
// choices and the companion editor's link.
#include <gtest/gtest.h>

#include "frontend/ToolRules.h"

namespace {

// Fills slots from index 0 in the order given; every later slot keeps a default TToolItem, so the
// empty braces in the tests below mark free slots.
TToolList Tools(std::initializer_list<TToolItem> items) {
  TToolList tools;
  int i = 0;
  for (const TToolItem& t : items) tools[static_cast<size_t>(i++)] = t;
  return tools;
}

TEST(ToolRules, SlotsRoundTripThroughTheSettingsAndBadValuesGiveDefaults) {
  // The third tool's flags 1 | 8 | 16 add up to 25, which is why slot 2's Params key is expected
  // to read "25"; slot 1 in between stays empty.
  const TToolList tools = Tools({{"Editor", "/usr/bin/ed", 1 | 2}, {}, {"Sondero", "/opt/s/sondero", 1 | 8 | 16}});
  TMemorySettingsStore store;
  SaveTools(store, tools);
  EXPECT_EQ(store.values.at("TX TOOL 0/Name"), "Editor");
  EXPECT_EQ(store.values.at("TX TOOL 2/Params"), "25");
  EXPECT_EQ(LoadTools(store), tools);

  TMemorySettingsStore edited;
  // Hand-written values: "0x1A" is expected to read as hex 26, the non-number "lots" to give flags
  // 0, and slot 4, with no keys at all, to come back equal to a default item.
  edited.values = {{"TX TOOL 1/Name", "Hex"}, {"TX TOOL 1/Params", "0x1A"}, {"TX TOOL 3/Params", "lots"}};
  const TToolList read = LoadTools(edited);
  EXPECT_EQ(read[1].flags, 0x1A);
  EXPECT_EQ(read[3].flags, 0);
  EXPECT_EQ(read[4], TToolItem{});
}

TEST(ToolRules, ArgumentsFollowTheFlagsInOrder) {
  struct Case {
    int flags;
    std::string appFolder;
    std::vector<std::string> expected;
  } cases[] = {
      {0, "/app", {}},
      {ToolSamplesPath, "/app", {"/app/Samples/"}},
      {ToolSamplesPath, "/app/", {"/app/Samples/"}},
      {ToolLastWav, "/app", {"/loops/last render.wav"}},
      {ToolSamplesPath | ToolLastWav | ToolAtStartup, "/app", {"/app/Samples/", "/loops/last render.wav"}},
  };
  // Arguments come in flag order, the samples folder before the last render. ToolAtStartup adds
  // none, and a trailing slash on the app folder is not doubled.
  for (const Case& c : cases)
    EXPECT_EQ(ToolArguments({"T", "/bin/t", c.flags}, c.appFolder, "/loops/last render.wav"), c.expected) << c.flags;
}

TEST(ToolRules, MenuListsNamedSlotsAndOnlyTheExactCompanionNameGetsTheShortcut) {
  EXPECT_TRUE(ToolMenuEntries(TToolList{}).empty());
  // Slots 0 and 2 are empty and left out of the menu. Only "Sondero" spelt exactly so gets Ctrl+F,
  // while "SONDERO" gets no shortcut even though IsCompanionName ignores case.
  const TToolList tools = Tools({{}, {"Sondero", "s", 0}, {}, {"SONDERO", "s2", 0}, {"Audio", "a", 0}});
  const std::vector<TToolMenuEntry> expected = {{1, "Sondero", "Ctrl+F"}, {3, "SONDERO", ""}, {4, "Audio", ""}};
  EXPECT_EQ(ToolMenuEntries(tools), expected);
  EXPECT_TRUE(IsCompanionName("sonDERO"));
  EXPECT_FALSE(IsCompanionName("Sondero2"));
}

TEST(ToolRules, StartupToolsInSlotOrderSkippingFreeSlots) {
  // Flag 8 marks a startup tool. Slot 1 lacks it, and slot 2 has it but no name or file, so only
  // slots 0 and 3 are expected.
  const TToolList tools = Tools({{"A", "a", 8}, {"B", "b", 1}, {"", "", 8}, {"D", "d", 8 | 2}});
  EXPECT_EQ(StartupTools(tools), (std::vector<int>{0, 3}));
}

TEST(ToolRules, SelectionOnShowLandsAfterTheLastNamedSlot) {
  struct Case {
    TToolList tools;
    int slot;
  } cases[] = {
      {TToolList{}, 0},
      {Tools({{"A", "a", 0}}), 1},
      {Tools({{}, {}, {"C", "c", 0}}), 3},
      {Tools({{}, {}, {}, {}, {"E", "e", 0}}), 4},
  };
  // The expected slot is one past the last named slot, except that a named slot 4 keeps the
  // selection at 4 rather than 5.
  for (const Case& c : cases) EXPECT_EQ(ToolSlotOnShow(c.tools), c.slot);
}

TEST(ToolRules, BrowsedFileNamesAnUnnamedSlotAndSetsTheCompanionFlags) {
  TToolItem fresh;
  // An unnamed item takes the file's base name without its extension. The companion's file leaves
  // the flags at ToolSamplesPath alone, and only then is the link flag offered.
  ToolFileChosen(fresh, "/opt/sondero/Sondero.bin");
  EXPECT_EQ(fresh.name, "Sondero");
  EXPECT_EQ(fresh.flags, ToolSamplesPath);
  EXPECT_TRUE(LinkFlagOffered(fresh));

  TToolItem named{"My editor", "", ToolLink | ToolLastWav};
  // For any other file the existing name stays and the path is stored. ToolLink is cleared while
  // ToolLastWav remains.
  ToolFileChosen(named, "/usr/bin/audacious");
  EXPECT_EQ(named.name, "My editor");
  EXPECT_EQ(named.fileName, "/usr/bin/audacious");
  EXPECT_EQ(named.flags, ToolLastWav) << "only the companion keeps the link";
  EXPECT_FALSE(LinkFlagOffered(named));

  TToolItem dotted;
  // A name starting with a dot keeps its whole text instead of being cut at the dot.
  ToolFileChosen(dotted, "/home/u/.local/bin/.hidden");
  EXPECT_EQ(dotted.name, ".hidden");
}

TEST(ToolRules, DraggingALineMovesTheToolToTheDropPosition) {
  const TToolList tools = Tools({{"A", "", 0}, {"B", "", 0}, {"C", "", 0}, {"D", "", 0}, {"E", "", 0}});
  auto names = [](const TToolList& t) {
    std::string s;
    for (const auto& item : t) s += item.name;
    return s;
  };
  struct Case {
    int from, to;
    const char* expected;
  } cases[] = {{0, 4, "BCDEA"}, {4, 0, "EABCD"}, {1, 2, "ACBDE"}, {2, 2, "ABCDE"}, {-1, 2, "ABCDE"}, {1, 5, "ABCDE"}};
  for (const Case& c : cases) {
    TToolList moved = tools;
    // The item at from is taken out and put in at to, shifting the items between. Equal indices,
    // -1 and 5 all leave the order as it was.
    MoveTool(moved, c.from, c.to);
    EXPECT_EQ(names(moved), c.expected) << c.from << "->" << c.to;
  }
}

TEST(ToolRules, CompanionSampleGoesToTheFirstSelectedElseFirstUnzippedChannel) {
  TSong song;
  while (song.ChannelCount() < 4) song.AddChannel();
  for (int c = 0; c < 4; ++c) song.Channel(c).selected = false;
  // With four unselected, unzipped channels the first is chosen. Zipping 0 and 1 moves it to 2, a
  // selected channel 3 wins over the first unzipped one, and with all zipped it falls back to 0.
  EXPECT_EQ(CompanionTargetChannel(song), 0);
  song.Channel(0).zipped = true;
  song.Channel(1).zipped = true;
  EXPECT_EQ(CompanionTargetChannel(song), 2);
  song.Channel(3).selected = true;
  EXPECT_EQ(CompanionTargetChannel(song), 3);
  song.Channel(3).selected = false;
  for (int c = 0; c < 4; ++c) song.Channel(c).zipped = true;
  EXPECT_EQ(CompanionTargetChannel(song), 0);
}

TEST(ToolRules, CompanionMessagesEndAtNulOrLineBreak) {
  std::string buffer = "/a/kick.wav";
  EXPECT_FALSE(TakeCompanionMessage(buffer)) << "nothing before the end arrives";
  // The buffer now holds a NUL, two line breaks, a CRLF-ended path and an unfinished path. Each
  // message is cut at its first terminator and removed from the buffer's front.
  buffer += std::string("\0", 1) + "\n\n/b/snare.wav\r\n/c/half";
  EXPECT_EQ(TakeCompanionMessage(buffer), "/a/kick.wav");
  EXPECT_EQ(TakeCompanionMessage(buffer), "/b/snare.wav") << "empty lines are skipped";
  // "/c/half" has no terminator yet, so nothing is taken and it stays buffered for later data.
  EXPECT_FALSE(TakeCompanionMessage(buffer));
  EXPECT_EQ(buffer, "/c/half");
  EXPECT_EQ(FileNameWithoutFolder("/a/b/kick.wav"), "kick.wav");
  // Both slash and backslash count as folder separators.
  EXPECT_EQ(FileNameWithoutFolder("C:\\x\\snare.wav"), "snare.wav");
}

}  // namespace
