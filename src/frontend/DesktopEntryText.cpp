/*
 * Turns a program path into Exec command text: quoted and escaped only when it holds a reserved
 * character, then every backslash and percent sign doubled.
 */
#include "frontend/DesktopEntryText.h"

std::string DesktopExecProgram(const std::string& programPath) {
  static const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
  std::string value;
  if (programPath.find_first_of(reserved) == std::string::npos) {
    value = programPath;
  } else {
    value = "\"";
    for (const char c : programPath) {
      if (c == '"' || c == '`' || c == '$' || c == '\\') value += '\\';
      value += c;
    }
    value += '"';
  }
  std::string escaped;
  for (const char c : value) {
    // E.g. /x$y is quoted as "/x\$y", and this doubling then makes it "/x\\$y".
    if (c == '\\' || c == '%') escaped += c;
    escaped += c;
  }
  return escaped;
}
