#pragma once
// Settings kept by QSettings (an INI file under ~/.config by default), and the store of
// window bounds that the playlist window and others use.
#include <QSettings>
#include <memory>
#include <string>

#include "base/SettingsStore.h"

class QWidget;

class TQtSettingsStore : public TSettingsStore {
 public:
  TQtSettingsStore();                                  // the program's own settings
  explicit TQtSettingsStore(const QString& iniFile);   // a given file (tests, portable use)

  std::optional<std::string> ReadString(const std::string& key) const override;
  void WriteString(const std::string& key, const std::string& value) override;
  void Remove(const std::string& key) override;
  using TSettingsStore::ReadString;
  void Sync() { settings_->sync(); }

 private:
  std::unique_ptr<QSettings> settings_;
};

// Writes or reads Left, Top, Width and Height of a window under section/<object name>.
// A missing or bad value keeps the window's current one.
void SaveWindowBounds(TSettingsStore& store, const QWidget& window, const std::string& section);
void LoadWindowBounds(const TSettingsStore& store, QWidget& window, const std::string& section);
