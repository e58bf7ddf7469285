/*
 * Manages the tool slots: LoadTools and SaveTools map each of the kToolCount slots to three
 * settings keys. The other functions derive from the slot list which tools start at launch, the
 * menu entries, the launch arguments and the slot shown first, and they reorder slots. A tool
 * whose name matches the companion name, ignoring case, gets the samples-path flag and is offered
 * the link flag. TakeCompanionMessage splits a receive buffer into messages ended by a NUL or a
 * newline.
 */
#include "frontend/ToolRules.h"

#include <algorithm>
#include <cctype>

const char kCompanionName[] = "Sondero";

std::string ToolSettingsKey(int slot, const char* valueName) {
  // Each slot gets its own key group, such as "TX TOOL 3/Name".
  return "TX TOOL " + std::to_string(slot) + "/" + valueName;
}

TToolList LoadTools(const TSettingsStore& settings) {
  TToolList tools;
  for (int i = 0; i < kToolCount; ++i) {
    TToolItem& t = tools[static_cast<size_t>(i)];
    t.name = settings.ReadString(ToolSettingsKey(i, "Name"), "");
    t.fileName = settings.ReadString(ToolSettingsKey(i, "FileName"), "");
    // Missing keys read as an empty name, an empty file name and flags 0, which is a free slot.
    t.flags = settings.ReadInteger(ToolSettingsKey(i, "Params"), 0);
  }
  return tools;
}

void SaveTools(TSettingsStore& settings, const TToolList& tools) {
  for (int i = 0; i < kToolCount; ++i) {
    const TToolItem& t = tools[static_cast<size_t>(i)];
    settings.WriteString(ToolSettingsKey(i, "Name"), t.name);
    settings.WriteString(ToolSettingsKey(i, "FileName"), t.fileName);
    settings.WriteInteger(ToolSettingsKey(i, "Params"), t.flags);
  }
}

bool IsCompanionName(std::string_view name) {
  const std::string_view wanted = kCompanionName;
  // Lengths must match first, then each character is compared case-insensitively.
  return name.size() == wanted.size() &&
         std::equal(name.begin(), name.end(), wanted.begin(), [](char a, char b) {
           return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
         });
}

std::vector<std::string> ToolArguments(const TToolItem& tool, const std::string& appFolder, const std::string& lastWav) {
  std::vector<std::string> arguments;
  if (tool.Has(ToolSamplesPath)) {
    std::string folder = appFolder;
    // A slash is added unless the folder is empty or already ends in one, so "app" gives
    // "app/Samples/" and an empty folder gives the relative "Samples/".
    if (!folder.empty() && folder.back() != '/') folder += '/';
    arguments.push_back(folder + "Samples/");
  }
  // Arguments come in a fixed order, the samples folder first and then the last wav; a tool with
  // neither flag gets no arguments.
  if (tool.Has(ToolLastWav)) arguments.push_back(lastWav);
  return arguments;
}

std::vector<int> StartupTools(const TToolList& tools) {
  std::vector<int> slots;
  for (int i = 0; i < kToolCount; ++i) {
    const TToolItem& t = tools[static_cast<size_t>(i)];
    // A free slot has nothing to start, whatever its flags say.
    if (t.Has(ToolAtStartup) && !t.fileName.empty()) slots.push_back(i);
  }
  return slots;
}

std::vector<TToolMenuEntry> ToolMenuEntries(const TToolList& tools) {
  std::vector<TToolMenuEntry> entries;
  for (int i = 0; i < kToolCount; ++i) {
    const std::string& name = tools[static_cast<size_t>(i)].name;
    if (name.empty()) continue;
    // Only the exact caption gets the shortcut, as other spellings are other tools to the menu.
    entries.push_back({i, name, name == kCompanionName ? "Ctrl+F" : ""});
  }
  return entries;
}

int ToolSlotOnShow(const TToolList& tools) {
  for (int i = kToolCount - 1; i >= 0; --i)
    if (!tools[static_cast<size_t>(i)].name.empty()) return std::min(i + 1, kToolCount - 1);
  return 0;
}

std::string FileNameWithoutFolder(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void ToolFileChosen(TToolItem& tool, const std::string& path) {
  tool.fileName = path;
  if (tool.name.empty()) {
    std::string stem = FileNameWithoutFolder(path);
    const auto dot = stem.find_last_of('.');
    // The extension is stripped only when the dot is not the first character, so "tools/mixer.exe"
    // gives "mixer" while ".cfg" stays whole.
    if (dot != std::string::npos && dot > 0) stem.erase(dot);
    tool.name = stem;
  }
  // A companion tool gets the samples-path flag set; any other tool has the link flag cleared,
  // because only the companion is offered it.
  if (IsCompanionName(tool.name))
    tool.Set(ToolSamplesPath, true);
  else
    tool.Set(ToolLink, false);
}

bool LinkFlagOffered(const TToolItem& tool) { return IsCompanionName(tool.name); }

void MoveTool(TToolList& tools, int from, int to) {
  if (from < 0 || from >= kToolCount || to < 0 || to >= kToolCount || from == to) return;
  const auto first = tools.begin();
  // Moves one slot and shifts the ones between: from 1 to 3 turns A B C D into A C D B, and from 3
  // to 1 turns it into A D B C.
  if (from < to)
    std::rotate(first + from, first + from + 1, first + to + 1);
  else
    std::rotate(first + to, first + from, first + from + 1);
}

int CompanionTargetChannel(const TSong& song) {
  // Prefers the first selected channel, then the first open one, and falls back to 0 when every
  // channel is zipped or there are none.
  for (int c = 0; c < song.ChannelCount(); ++c)
    if (song.Channel(c).selected) return c;
  for (int c = 0; c < song.ChannelCount(); ++c)
    if (!song.Channel(c).zipped) return c;
  return 0;
}

std::optional<std::string> TakeCompanionMessage(std::string& buffer) {
  for (;;) {
    // Either a NUL or a newline ends a message; the view's explicit length of 2 makes the NUL part
    // of the searched set.
    const auto end = buffer.find_first_of(std::string_view("\0\n", 2));
    if (end == std::string::npos) return std::nullopt;
    std::string name = buffer.substr(0, end);
    buffer.erase(0, end + 1);
    // A trailing carriage return is dropped, so CRLF lines work; empty messages are skipped and
    // the loop takes the next one, and text without a terminator stays in the buffer for a later
    // call.
    if (!name.empty() && name.back() == '\r') name.pop_back();
    if (!name.empty()) return name;
  }
}
