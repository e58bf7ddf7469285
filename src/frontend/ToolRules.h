#pragma once
// The Tools menu's five slots of external programs: how they are stored, which arguments
// a launch passes, what the menu and the tools dialog show, and where a sample sent back
// by the companion sample editor goes.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/SettingsStore.h"
#include "model/SongModel.h"

constexpr int kToolCount = 5;

enum TToolFlag : int {
  ToolSamplesPath = 1,   // "Launch with the samples path"
  ToolLastWav = 2,       // "Launch with the last rendered WAV"
  ToolAtStartup = 8,     // "Launch at startup"
  ToolLink = 16,         // "Link to Tamborix" (the companion editor only)
};

// The companion sample editor's menu caption; its item gets Ctrl+F.
extern const char kCompanionName[];  // "Sondero"

struct TToolItem {
  std::string name;      // menu caption; empty marks a free slot
  std::string fileName;  // the program to start
  int flags = 0;
  bool Has(int flag) const { return (flags & flag) != 0; }
  void Set(int flag, bool on) { flags = on ? flags | flag : flags & ~flag; }
  bool operator==(const TToolItem&) const = default;
};
using TToolList = std::array<TToolItem, kToolCount>;

// "TX TOOL 0/Name" ... the settings key of a slot's value.
std::string ToolSettingsKey(int slot, const char* valueName);
TToolList LoadTools(const TSettingsStore& settings);
void SaveTools(TSettingsStore& settings, const TToolList& tools);

// The companion editor is known by its name in any letter case.
bool IsCompanionName(std::string_view name);

// The launch arguments, each its own argument: the samples folder (ending with "/") with
// flag 1, then the last rendered WAV with flag 2.
std::vector<std::string> ToolArguments(const TToolItem& tool, const std::string& appFolder, const std::string& lastWav);
// The slots launched at start-up, in slot order.
std::vector<int> StartupTools(const TToolList& tools);

struct TToolMenuEntry {
  int slot;
  std::string caption;
  std::string shortcut;  // "Ctrl+F" for the companion editor, else empty
  bool operator==(const TToolMenuEntry&) const = default;
};
// One entry per named slot, in slot order; the separator shows only when there is one.
std::vector<TToolMenuEntry> ToolMenuEntries(const TToolList& tools);

// The tools dialog. The slot selected on show: the one after the last named slot (the
// last slot when that is the last one), slot 0 when none is named, so that a new tool
// lands in the first free slot after the named ones.
int ToolSlotOnShow(const TToolList& tools);
// A program picked with the browse button: its file is taken; an unnamed slot is named
// after the file (without folder and extension); the companion editor gets the samples
// path, any other tool loses the link flag.
void ToolFileChosen(TToolItem& tool, const std::string& path);
// "Link to Tamborix" is offered only for the companion editor.
bool LinkFlagOffered(const TToolItem& tool);
// Dragging a line of the list moves its tool to the drop position.
void MoveTool(TToolList& tools, int from, int to);

// The channel a sample sent back by the companion editor goes to: the first selected
// channel, else the first channel not zipped, else channel 0.
int CompanionTargetChannel(const TSong& song);
// A message of the companion link: a file name in UTF-8 ended by NUL or a line break.
// Nothing while the end has not arrived; an empty name is no file.
std::optional<std::string> TakeCompanionMessage(std::string& buffer);
// The file name without its folder (either separator), for the hint "Received " + name.
std::string FileNameWithoutFolder(const std::string& path);
