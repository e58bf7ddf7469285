/*
 * Opens several existing sample files in Qt's own file dialog, with a favourite-folders row added
 * under its grid. Each folder the dialog enters is reported to the shared TFavouriteFolders, and
 * FillFavourites rebuilds the combo box and enables the "+" button from that object's state.
 * Adding or choosing a favourite writes the folders to the settings store at once, and each file
 * the dialog highlights is passed to the sample loader's preview.
 */
#include "ui/channelsettings/SampleOpenDialog.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "engine/SampleLoader.h"
#include "base/SettingsStore.h"
#include "frontend/ChannelSettingsRules.h"
#include "frontend/SampleTexts.h"
#include "ui/controls/UiHelpers.h"

namespace {
bool FolderExists(const std::string& folder) { return QDir(QString::fromStdString(folder)).exists(); }
}  // namespace

// Parts are read two at a time, description then patterns, and a lone trailing part is dropped.
// "Sounds|*.wav;*.mp3" gives "Sounds (*.wav *.mp3)", while a description that already holds '(' is
// kept as written.
QStringList TSampleOpenDialog::QtFilters(const QString& pairs) {
  const QStringList parts = pairs.split('|');
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    const QString patterns = QString(parts[i + 1]).replace(';', ' ');
    filters << (parts[i].contains('(') ? parts[i] : parts[i] + " (" + patterns + ")");
  }
  return filters;
}

QStringList TSampleOpenDialog::SampleFilters() { return QtFilters(QString::fromStdString(SampleFileFilter())); }

TSampleOpenDialog::TSampleOpenDialog(TSampleLoader& samples, TFavouriteFolders& favourites, TSettingsStore& store,
                                     QWidget* parent)
    : QFileDialog(parent, "Open wave file(s)"), samples_(samples), favourites_(favourites), store_(store) {
  setObjectName("SampleOpenDialog");
  setOption(QFileDialog::DontUseNativeDialog);  // the favourites row lives inside it
  setFileMode(QFileDialog::ExistingFiles);
  setAcceptMode(QFileDialog::AcceptOpen);
  setNameFilters(SampleFilters());

  auto* row = new QWidget(this);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->addWidget(new QLabel("Favorites:", row));
  favouritesBox_ = new QComboBox(row);
  favouritesBox_->setObjectName("FavoritesBox");
  line->addWidget(favouritesBox_, 1);
  setFavourite_ = new QToolButton(row);
  setFavourite_->setObjectName("SetFavoriteButton");
  setFavourite_->setText("+");
  SetHint(setFavourite_, "Set as favorite|Set as favorite");
  line->addWidget(setFavourite_);
  // The row is added only when the layout is a grid, in a new bottom row spanning every column
  // (span -1); with any other layout it stays an unplaced child.
  if (auto* grid = qobject_cast<QGridLayout*>(layout())) grid->addWidget(row, grid->rowCount(), 0, 1, -1);

  FillFavourites();
  connect(setFavourite_, &QToolButton::clicked, this, [this] {
    // Set reports whether the folder was added, and only then is the list saved and refilled.
    // Either way the button stays disabled until FolderEntered or FillFavourites enables it again.
    if (favourites_.Set(directory().absolutePath().toStdString(), FolderExists)) {
      favourites_.Save(store_);
      FillFavourites();
    }
    setFavourite_->setEnabled(false);
  });
  connect(favouritesBox_, &QComboBox::activated, this, [this](int index) {
    const std::string folder = favourites_.Choose(index, FolderExists);
    // An empty result means no folder was chosen, and the dialog stays where it is.
    if (folder.empty()) return;
    favourites_.Save(store_);
    const QString typed = findChild<QLineEdit*>("fileNameEdit") ? findChild<QLineEdit*>("fileNameEdit")->text() : QString();
    setDirectory(QString::fromStdString(folder));
    if (auto* edit = findChild<QLineEdit*>("fileNameEdit")) edit->setText(typed);  // the name typed so far stays
    FillFavourites();
  });
  connect(this, &QFileDialog::directoryEntered, this, &TSampleOpenDialog::FolderEntered);
  // setDirectory() enters no folder as far as the signal goes; the model's root shows it.
  if (auto* model = findChild<QFileSystemModel*>())
    connect(model, &QFileSystemModel::rootPathChanged, this, &TSampleOpenDialog::FolderEntered);
  connect(this, &QFileDialog::currentChanged, this,
          [this](const QString& path) { samples_.PreviewFromOpenDialog(path.toStdString()); });
  // Runs the folder logic once for the starting folder, so the box and "+" button match it before
  // any signal arrives.
  FolderEntered(directory().absolutePath());
}

void TSampleOpenDialog::FillFavourites() {
  // The blocker keeps clear, addItem and setCurrentIndex from sending the box's change signals
  // during the refill.
  const QSignalBlocker blocker(favouritesBox_);
  favouritesBox_->clear();
  for (const std::string& folder : favourites_.Folders()) favouritesBox_->addItem(QString::fromStdString(folder));
  favouritesBox_->setCurrentIndex(favourites_.Selected());
  setFavourite_->setEnabled(favourites_.CanSet(directory().absolutePath().toStdString()));
}

void TSampleOpenDialog::FolderEntered(const QString& folder) {
  favourites_.FolderChanged(folder.toStdString());
  FillFavourites();
  // FillFavourites tested directory(). This tests the folder the signal reported.
  setFavourite_->setEnabled(favourites_.CanSet(folder.toStdString()));
}
