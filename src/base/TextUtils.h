#pragma once
// Small text helpers of the skin code and the command line.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

std::string UpperCase(std::string_view text);  // ASCII letters only
std::string LowerCase(std::string_view text);
bool SameText(std::string_view a, std::string_view b);  // ignoring ASCII case

// "KEY=VALUE": the value when the part before the first "=" equals key ignoring case.
std::optional<std::string> KeyValue(std::string_view line, std::string_view key);

// Takes the text up to the first comma off text (the comma too) and returns it.
std::string NextField(std::string& text);

// True when one parameter equals the switch, ignoring case ("/NoSplash", "/T").
bool SwitchPresent(const std::vector<std::string>& params, std::string_view switchText);

// "a.b.c" as (a * 1000 + b) * 1000 + c; missing or bad parts count as 0.
int64_t VersionNumber(std::string_view text);

// a * b div c with a 64-bit product; 0 when c is 0, clamped to the 32-bit range.
int32_t MulDiv64(int32_t a, int32_t b, int32_t c);

// A decimal integer, or hexadecimal after a leading "$"; spaces around it are allowed.
std::optional<int32_t> ParseStyleNumber(std::string_view text);

// The file name and the folder (with its separator) of a path. Stored names may come
// from a loop saved elsewhere, so both separators count.
std::string FileNameOf(const std::string& path);
std::string FolderOf(const std::string& path);

// Upper-case extension test (".WAV", ".TXP") on names with either separator.
bool HasExtension(const std::string& name, const std::string& upperExtension);
