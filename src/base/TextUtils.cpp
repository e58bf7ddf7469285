/*
 * Implements the ASCII text helpers, version numbers, overflow-free scaling, the style files'
 * number syntax and path splitting. Case folding touches only 'a'..'z' and 'A'..'Z', so UTF-8
 * bytes pass through unchanged. SameText underlies KeyValue and SwitchPresent; FileNameOf
 * underlies HasExtension. Parsers report bad input as nullopt or as a zero part rather than by
 * throwing.
 */
#include "base/TextUtils.h"

#include <algorithm>
#include <charconv>
#include <limits>

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool SameText(std::string_view a, std::string_view b) {
  // Texts of different lengths never match, whatever their case.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

std::optional<std::string> KeyValue(std::string_view line, std::string_view key) {
  const size_t eq = line.find('=');
  // Only the first "=" splits, so "A=B=C" with key "a" gives "B=C"; a line without "=" gives
  // nothing.
  if (eq == std::string_view::npos || !SameText(line.substr(0, eq), key)) return std::nullopt;
  return std::string(line.substr(eq + 1));
}

std::string NextField(std::string& text) {
  const size_t comma = text.find(',');
  std::string field = text.substr(0, comma);
  // Without a comma the whole text is the field and text is left empty: "a,b" gives "a" and leaves
  // "b".
  text.erase(0, comma == std::string::npos ? text.size() : comma + 1);
  return field;
}

bool SwitchPresent(const std::vector<std::string>& params, std::string_view switchText) {
  return std::any_of(params.begin(), params.end(), [&](const std::string& p) { return SameText(p, switchText); });
}

int64_t VersionNumber(std::string_view text) {
  int64_t parts[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    const size_t dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    int64_t value = 0;
    // An empty part, as in "1..3", is not numeric and counts as 0.
    bool numeric = !part.empty();
    for (char c : part) {
      if (c < '0' || c > '9') {
        numeric = false;
        break;
      }
      value = std::min<int64_t>(value * 10 + (c - '0'), 1000000000);  // saturates, never overflows
    }
    parts[i] = numeric ? value : 0;
    // Fewer than three parts leave the rest at 0, so "2.10" gives 2010000; anything after the
    // third dot is ignored. Example: "1.2.3" gives 1002003.
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return (parts[0] * 1000 + parts[1]) * 1000 + parts[2];
}

int32_t MulDiv64(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return 0;
  // Two 32-bit factors always fit in 64 bits, so only the quotient needs clamping; the division
  // truncates toward zero, so MulDiv64(7, 3, 2) is 10.
  const int64_t result = static_cast<int64_t>(a) * b / c;
  return static_cast<int32_t>(std::clamp<int64_t>(result, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

std::optional<int32_t> ParseStyleNumber(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  bool negative = false;
  if (text.front() == '-' || text.front() == '+') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (!text.empty() && text.front() == '$') {
    base = 16;
    text.remove_prefix(1);
  }
  // A lone sign or a lone "$" is no number.
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // "$FFFFFFFF" is a colour with every bit set: hexadecimal may use all 32 bits.
  const uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  if (value > limit) return std::nullopt;
  // Hexadecimal is read as 32-bit two's complement: "$FFFFFFFF" becomes -1, and "-$1" becomes -1
  // as well.
  const int64_t signedValue = base == 16 ? static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(value)))
                                         : static_cast<int64_t>(value);
  return static_cast<int32_t>(negative ? -signedValue : signedValue);
}

// Stored names may come from a loop saved elsewhere, so both separators count.
std::string FileNameOf(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  // The folder keeps its trailing separator; a bare name gives an empty folder.
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool HasExtension(const std::string& name, const std::string& upperExtension) {
  const std::string file = FileNameOf(name);
  const auto dot = file.find_last_of('.');
  // The extension includes its dot. Only the file name is searched, so "a.b/c" has none.
  return dot != std::string::npos && UpperCase(file.substr(dot)) == upperExtension;
}
