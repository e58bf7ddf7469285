/*
 * Reads a command's words and shows a command's progress. ParseInt turns a whole string into an
 * int or nothing. TArguments sorts words into files and options, taking a valued option's value
 * from the next word, and answers lookups by option name. TProgressBar draws a 40-column
 * percentage bar on standard error, and only when standard error is a terminal.
 */
#pragma once
// Reading a command's options and showing its progress.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Accepts only when std::stoi uses every character: "12" gives 12, while "12x" and "" give
// nothing, as does a number out of int range, because stoi throws on it.
inline std::optional<int> ParseInt(const std::string& text) {
  try {
    size_t used = 0;
    const int value = std::stoi(text, &used);
    if (used == text.size()) return value;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

// The options of a command, then its files.
struct TArguments {
  std::vector<std::string> files;
  std::vector<std::pair<std::string, std::string>> options;
  std::string error;

  // Any word not starting with "--" is a file wherever it stands, so options and files may be
  // mixed. An unknown option, or a valued option with nothing after it, stops the scan with error
  // set; what was gathered before it stays. Repeated options are all kept, in order.
  TArguments(const std::vector<std::string>& args, const std::vector<std::string>& flags,
             const std::vector<std::string>& valued) {
    for (size_t i = 0; i < args.size(); ++i) {
      const std::string& a = args[i];
      if (a.rfind("--", 0) != 0) {
        files.push_back(a);
      } else if (std::find(flags.begin(), flags.end(), a) != flags.end()) {
        options.emplace_back(a, "");
      } else if (std::find(valued.begin(), valued.end(), a) != valued.end()) {
        if (i + 1 >= args.size()) {
          error = a + " needs a value";
          return;
        }
        options.emplace_back(a, args[++i]);
      } else {
        error = "unknown option " + a;
        return;
      }
    }
  }
  bool Has(const std::string& name) const {
    return std::any_of(options.begin(), options.end(), [&](const auto& o) { return o.first == name; });
  }
  // Returns the first occurrence, so "--seconds 5 --seconds 9" gives "5". A flag's value is "".
  std::string Value(const std::string& name, const std::string& fallback = "") const {
    for (const auto& o : options)
      if (o.first == name) return o.second;
    return fallback;
  }
};

// A progress bar on a terminal, nothing otherwise.
class TProgressBar {
 public:
  // The maximum is at least 1, so Show never divides by zero. Whether anything is drawn is decided
  // once, here.
  explicit TProgressBar(int maximum) : maximum_(std::max(1, maximum)), shown_(isatty(STDERR_FILENO) != 0) {}
  void Show(int position) {
    if (!shown_) return;
    // With maximum 250 and position 100 this is 40%, drawn as 16 '#' and 24 spaces. last_ starts
    // at -1, so the first call draws even at 0%, and repeated percentages are not redrawn.
    const int percent = std::min(100, position * 100 / maximum_);
    if (percent == last_) return;
    last_ = percent;
    const int filled = percent * 40 / 100;
    // The leading "\r" returns to the start of the line, so each draw overwrites the one before.
    std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(static_cast<size_t>(filled), '#').c_str(),
                 std::string(static_cast<size_t>(40 - filled), ' ').c_str(), percent);
  }
  void Done() {
    // Ends the bar's line so that later output starts on a fresh line.
    if (shown_) std::fprintf(stderr, "\n");
  }

 private:
  int maximum_;
  bool shown_;
  int last_ = -1;
};
