#pragma once
// Persistent settings: keys with string or integer values. The desktop program keeps them
// in an INI file under ~/.config; tests and the command-line tool keep them in memory.
#include <map>
#include <optional>
#include <string>

class TSettingsStore {
 public:
  virtual ~TSettingsStore() = default;
  // Keys are paths such as "Recent/File1" or "Windows/Main/Left".
  virtual std::optional<std::string> ReadString(const std::string& key) const = 0;
  virtual void WriteString(const std::string& key, const std::string& value) = 0;
  virtual void Remove(const std::string& key) = 0;

  std::string ReadString(const std::string& key, const std::string& fallback) const {
    return ReadString(key).value_or(fallback);
  }
  int ReadInteger(const std::string& key, int fallback) const;
  void WriteInteger(const std::string& key, int value) { WriteString(key, std::to_string(value)); }
  bool ReadBool(const std::string& key, bool fallback) const { return ReadInteger(key, fallback ? 1 : 0) != 0; }
  void WriteBool(const std::string& key, bool value) { WriteInteger(key, value ? 1 : 0); }
};

class TMemorySettingsStore : public TSettingsStore {
 public:
  std::optional<std::string> ReadString(const std::string& key) const override {
    auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
  void WriteString(const std::string& key, const std::string& value) override { values[key] = value; }
  void Remove(const std::string& key) override { values.erase(key); }
  using TSettingsStore::ReadString;

  std::map<std::string, std::string> values;
};
