#pragma once
// Text rules of the desktop's menu entry files.
#include <string>

// A program's path as the command of an Exec line. A path with a character the format
// reserves goes in double quotes, with a backslash before each quote, backquote, dollar and
// backslash; then every backslash is doubled for the key's string value and every percent
// sign doubled so that it is no field code.
std::string DesktopExecProgram(const std::string& programPath);
