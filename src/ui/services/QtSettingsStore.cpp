/*
 * Stores settings as strings through QSettings, in either the platform's native per-user location
 * or a given INI file. Window geometry is kept under keys made of a section, the window's object
 * name and the value name.
 */
#include "ui/services/QtSettingsStore.h"

#include <QWidget>

TQtSettingsStore::TQtSettingsStore()
    : settings_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, "Tamborix", "Tamborix")) {}

TQtSettingsStore::TQtSettingsStore(const QString& iniFile)
    : settings_(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

std::optional<std::string> TQtSettingsStore::ReadString(const std::string& key) const {
  const QVariant value = settings_->value(QString::fromStdString(key));
  // An invalid QVariant means the key is absent, which becomes nullopt rather than an empty
  // string.
  if (!value.isValid()) return std::nullopt;
  return value.toString().toStdString();
}

void TQtSettingsStore::WriteString(const std::string& key, const std::string& value) {
  settings_->setValue(QString::fromStdString(key), QString::fromStdString(value));
}

void TQtSettingsStore::Remove(const std::string& key) { settings_->remove(QString::fromStdString(key)); }

namespace {
std::string BoundsKey(const QWidget& window, const std::string& section, const char* value) {
  // Section "Windows" and object name "PlaylistForm" give "Windows/PlaylistForm/Left". Windows
  // that share an object name share their keys.
  return section + "/" + window.objectName().toStdString() + "/" + value;
}
}  // namespace

void SaveWindowBounds(TSettingsStore& store, const QWidget& window, const std::string& section) {
  store.WriteInteger(BoundsKey(window, section, "Left"), window.x());
  store.WriteInteger(BoundsKey(window, section, "Top"), window.y());
  store.WriteInteger(BoundsKey(window, section, "Width"), window.width());
  store.WriteInteger(BoundsKey(window, section, "Height"), window.height());
}

void LoadWindowBounds(const TSettingsStore& store, QWidget& window, const std::string& section) {
  const int left = store.ReadInteger(BoundsKey(window, section, "Left"), window.x());
  const int top = store.ReadInteger(BoundsKey(window, section, "Top"), window.y());
  const int width = store.ReadInteger(BoundsKey(window, section, "Width"), window.width());
  const int height = store.ReadInteger(BoundsKey(window, section, "Height"), window.height());
  window.move(left, top);
  // The position is always applied, the size only when both values are positive, so a stored zero
  // leaves the current size.
  if (width > 0 && height > 0) window.resize(width, height);
}
