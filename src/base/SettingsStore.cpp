#include "base/SettingsStore.h"

#include <charconv>

int TSettingsStore::ReadInteger(const std::string& key, int fallback) const {
  const auto text = ReadString(key);
  if (!text) return fallback;
  int value = 0;
  const char* first = text->data();
  const char* last = first + text->size();
  auto [end, error] = std::from_chars(first, last, value);
  return (error == std::errc() && end == last) ? value : fallback;
}
