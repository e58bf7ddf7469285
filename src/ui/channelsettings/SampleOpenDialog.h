#pragma once
// "Open wave file(s)": a file dialog for several existing sample files with a row of
// favourite folders ("Favorites:" and a "Set as favorite" button) under it, and a preview
// of the current file while "Preview in open dialog" is on.
#include <QFileDialog>

class QComboBox;
class QToolButton;
class TFavouriteFolders;
class TSampleLoader;
class TSettingsStore;

class TSampleOpenDialog : public QFileDialog {
  Q_OBJECT
 public:
  // The favourites are edited in place and written to the store after each change.
  TSampleOpenDialog(TSampleLoader& samples, TFavouriteFolders& favourites, TSettingsStore& store,
                    QWidget* parent = nullptr);

  QComboBox* FavouritesBox() const { return favouritesBox_; }
  QToolButton* SetFavouriteButton() const { return setFavourite_; }
  // The dialog's filter list: every sound format the program reads, then "wave file (*.wav)".
  static QStringList SampleFilters();
  // "Audio files|*.wav;*.aiff|wave file (*.wav)|*.wav" -> {"Audio files (*.wav *.aiff)", "wave file (*.wav)"}
  static QStringList QtFilters(const QString& pairs);

 private:
  void FillFavourites();
  void FolderEntered(const QString& folder);

  TSampleLoader& samples_;
  TFavouriteFolders& favourites_;
  TSettingsStore& store_;
  QComboBox* favouritesBox_ = nullptr;
  QToolButton* setFavourite_ = nullptr;
};
