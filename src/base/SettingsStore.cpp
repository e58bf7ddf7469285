#include "base/SettingsStore.h"

#include <charconv>

int TSettingsStore::ReadInteger(const std::string& key, int fallback) const {
  const auto text = ReadString(key);
  if (!text) return fallback;
  int value = 0;
  const char* first = text->data();
  const char* last = first + text->size();
  // Hand-edited values may be hexadecimal, written with a "0x" prefix.
  int base = 10;
  if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
    first += 2;
    base = 16;
    if (*first == '-') return fallback;  // "0x-5" is no number written in hexadecimal
  }
  auto [end, error] = std::from_chars(first, last, value, base);
  return (error == std::errc() && end == last && first != last) ? value : fallback;
}
