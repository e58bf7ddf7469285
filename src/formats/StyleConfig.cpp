#include "formats/StyleConfig.h"

#include "base/SafeFile.h"

#include <cerrno>
#include <string_view>
#include <system_error>

#include "base/TextUtils.h"

namespace {

// The comma-separated fields of a value; a trailing comma ends the list without an empty
// field. One pass, so a line of a million commas costs a million steps.
std::vector<std::string> Fields(std::string_view value) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (start < value.size()) {
    const size_t comma = value.find(',', start);
    const size_t end = comma == std::string_view::npos ? value.size() : comma;
    fields.emplace_back(value.substr(start, end - start));
    start = end + 1;
  }
  return fields;
}

// A missing or bad number keeps the current value.
void TakeNumber(const std::vector<std::string>& fields, size_t i, int& target) {
  if (i >= fields.size()) return;
  if (auto n = ParseStyleNumber(fields[i])) target = *n;
}
void TakeColour(const std::vector<std::string>& fields, size_t i, uint32_t& target) {
  if (i >= fields.size()) return;
  if (auto n = ParseStyleNumber(fields[i])) target = static_cast<uint32_t>(*n);
}
// In the lists of points and offsets a missing or bad number counts as 0.
int NumberOrZero(const std::vector<std::string>& fields, size_t i) {
  if (i >= fields.size()) return 0;
  return ParseStyleNumber(fields[i]).value_or(0);
}

void TakeFont(const std::vector<std::string>& fields, TStyleFont& font) {
  if (!fields.empty() && !fields[0].empty()) font.name = fields[0];
  TakeColour(fields, 1, font.colour);
  TakeNumber(fields, 2, font.height);
}

}  // namespace

void TStyleConfig::BeginRead() {
  hint.reset();
  menuSep.reset();
  holes.clear();
  refusedLines = 0;
  for (Control& c : controls) c.moved = false;
}

void ApplyStyleConfigLine(TStyleConfig& config, std::string_view rawLine) {
  std::string_view trimmed = rawLine;
  while (!trimmed.empty() && (trimmed.back() == '\r' || trimmed.back() == '\n')) trimmed.remove_suffix(1);
  if (trimmed.empty() || trimmed.front() == '\'') return;
  const std::string line = UpperCase(trimmed);
  // Every line is "key=value"; the key is matched once against the known ones.
  const size_t eq = line.find('=');
  if (eq == std::string::npos) return;
  const std::string_view key = std::string_view(line).substr(0, eq);
  const std::string_view value = std::string_view(line).substr(eq + 1);

  if (SameText(key, "Hint")) config.hint = std::string(value);
  if (SameText(key, "MenuSep")) {
    const auto fields = Fields(value);
    if (fields.size() > static_cast<size_t>(kMaxMenuSeparators)) {
      ++config.refusedLines;
    } else {
      std::vector<int> edges;
      for (size_t i = 0; i < fields.size(); ++i) edges.push_back(NumberOrZero(fields, i));
      config.menuSep = edges;
    }
  }
  if (SameText(key, "TitleFont")) TakeFont(Fields(value), config.titleFont);
  if (SameText(key, "HintFont")) TakeFont(Fields(value), config.hintFont);
  if (SameText(key, "ScopeCol")) TakeColour(Fields(value), 0, config.scopeColour);
  if (SameText(key, "SampleScopeCol")) {
    const auto fields = Fields(value);
    for (size_t i = 0; i < config.sampleScopeColours.size(); ++i) TakeColour(fields, i, config.sampleScopeColours[i]);
  }
  if (SameText(key, "GraphCol")) {
    const auto fields = Fields(value);
    for (size_t i = 0; i < config.graphColours.size(); ++i) TakeColour(fields, i, config.graphColours[i]);
  }
  if (SameText(key, "DefHole")) {
    const auto fields = Fields(value);
    const size_t points = (fields.size() + 1) / 2;
    if (points > static_cast<size_t>(kMaxHolePoints) || config.holes.size() >= static_cast<size_t>(kMaxHoles)) {
      ++config.refusedLines;  // the whole polygon is refused rather than cut short
    } else if (points >= 3) {
      std::vector<TStylePoint> polygon;
      for (size_t i = 0; i < points; ++i) polygon.push_back({NumberOrZero(fields, 2 * i), NumberOrZero(fields, 2 * i + 1)});
      config.holes.push_back(std::move(polygon));
    }
  }
  if (SameText(key, "ChanBtns")) {
    const auto fields = Fields(value);
    for (size_t i = 0; i < config.chanBtns.size(); ++i)
      config.chanBtns[i] = {NumberOrZero(fields, 2 * i), NumberOrZero(fields, 2 * i + 1)};
  }
  for (TStyleConfig::Control& control : config.controls) {
    if (SameText(key, control.name)) {
      const auto fields = Fields(value);
      TakeNumber(fields, 0, control.rect.left);
      TakeNumber(fields, 1, control.rect.top);
      TakeNumber(fields, 2, control.rect.width);
      TakeNumber(fields, 3, control.rect.height);
      control.moved = true;
    }
  }
}

bool ReadStyleConfigFile(const std::string& path, TStyleConfig& config) {
  config.problem.clear();
  std::vector<uint8_t> bytes;
  std::string reason;
  if (!ReadWholeFile(path, bytes, reason, kMaxConfigBytes)) {
    if (reason == std::system_category().message(EFBIG))  // the file is larger than the limit
      config.problem = "The style's config.txt is larger than " + std::to_string(kMaxConfigBytes / 1024) +
                       " KB and was not read: a style's options take a few KB.";
    return false;
  }
  std::string_view rest(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    ApplyStyleConfigLine(config, rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
  return true;
}

bool IsStyleFolderName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}
