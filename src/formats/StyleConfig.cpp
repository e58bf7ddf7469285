/*
 * Parses a style's config.txt line by line into a TStyleConfig that already holds the current
 * values, so each key overwrites only what it names, and a later line overrides an earlier one.
 * ReadStyleConfigFile buffers the file under a size limit, then feeds each line to
 * ApplyStyleConfigLine. Holes accumulate across lines, so BeginRead clears them before a fresh
 * read. A missing or bad number keeps the old value for single settings and counts as 0 in lists.
 */
#include "formats/StyleConfig.h"

#include <fstream>
#include <sstream>

#include "base/TextUtils.h"

namespace {

// A style is a handful of small files; anything bigger is not a config file.
constexpr std::streamsize kMaxConfigBytes = 1 << 20;

// Takes fields off the front until nothing is left, so an empty value gives no fields.
std::vector<std::string> Fields(std::string value) {
  std::vector<std::string> fields;
  while (!value.empty()) fields.push_back(NextField(value));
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
  // An empty first field keeps the current font name.
  if (!fields.empty() && !fields[0].empty()) font.name = fields[0];
  TakeColour(fields, 1, font.colour);
  TakeNumber(fields, 2, font.height);
}

}  // namespace

// Fonts, colours, channel buttons and rectangles are not reset here, so they keep the values the
// caller copied in.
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
  // The whole line is upper-cased before matching, so the values arrive upper-cased too, font
  // names included.
  const std::string line = UpperCase(trimmed);

  if (auto v = KeyValue(line, "Hint")) config.hint = *v;
  if (auto v = KeyValue(line, "MenuSep")) {
    std::vector<int> edges;
    const auto fields = Fields(*v);
    // Every field becomes an edge, and the new list replaces any earlier MenuSep.
    for (size_t i = 0; i < fields.size(); ++i) edges.push_back(NumberOrZero(fields, i));
    config.menuSep = edges;
  }
  if (auto v = KeyValue(line, "TitleFont")) TakeFont(Fields(*v), config.titleFont);
  if (auto v = KeyValue(line, "HintFont")) TakeFont(Fields(*v), config.hintFont);
  if (auto v = KeyValue(line, "ScopeCol")) TakeColour(Fields(*v), 0, config.scopeColour);
  if (auto v = KeyValue(line, "SampleScopeCol")) {
    const auto fields = Fields(*v);
    for (size_t i = 0; i < config.sampleScopeColours.size(); ++i) TakeColour(fields, i, config.sampleScopeColours[i]);
  }
  if (auto v = KeyValue(line, "GraphCol")) {
    const auto fields = Fields(*v);
    for (size_t i = 0; i < config.graphColours.size(); ++i) TakeColour(fields, i, config.graphColours[i]);
  }
  if (auto v = KeyValue(line, "DefHole")) {
    const auto fields = Fields(*v);
    // Fields pair up as x, y, and an odd count leaves the last y at 0, so 7 fields give 4 points.
    // Fewer than 3 points are dropped without counting as refused.
    const size_t points = (fields.size() + 1) / 2;
    if (points > static_cast<size_t>(kMaxHolePoints)) {
      ++config.refusedLines;  // the whole polygon is refused rather than cut short
    } else if (points >= 3) {
      std::vector<TStylePoint> polygon;
      for (size_t i = 0; i < points; ++i) polygon.push_back({NumberOrZero(fields, 2 * i), NumberOrZero(fields, 2 * i + 1)});
      config.holes.push_back(std::move(polygon));
    }
  }
  if (auto v = KeyValue(line, "ChanBtns")) {
    const auto fields = Fields(*v);
    // All five buttons are overwritten, and a missing pair sets 0, 0.
    for (size_t i = 0; i < config.chanBtns.size(); ++i)
      config.chanBtns[i] = {NumberOrZero(fields, 2 * i), NumberOrZero(fields, 2 * i + 1)};
  }
  for (TStyleConfig::Control& control : config.controls) {
    if (auto v = KeyValue(line, control.name)) {
      const auto fields = Fields(*v);
      TakeNumber(fields, 0, control.rect.left);
      TakeNumber(fields, 1, control.rect.top);
      TakeNumber(fields, 2, control.rect.width);
      TakeNumber(fields, 3, control.rect.height);
      // The control is marked as moved even when no number in the line parsed.
      control.moved = true;
    }
  }
}

bool ReadStyleConfigFile(const std::string& path, TStyleConfig& config) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  // In pieces, so that a small file costs a small buffer; a file past the limit stops the read.
  std::string text;
  char piece[4096];
  // The last read fails at the end of the file but still reports its bytes through gcount, so the
  // tail is kept, and the loop ends when a read brings nothing.
  while (file.read(piece, sizeof piece) || file.gcount() > 0) {
    text.append(piece, static_cast<size_t>(file.gcount()));
    // The check runs after each piece, so at most the limit plus 4096 bytes are held.
    if (text.size() > static_cast<size_t>(kMaxConfigBytes)) return false;
  }
  // Both early returns come before any line is applied, which leaves config untouched.
  if (file.bad()) return false;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) ApplyStyleConfigLine(config, line);
  return true;
}
