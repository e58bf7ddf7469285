/*
 * Turns the program's dialog requests into Qt message boxes and file dialogs. The Build functions
 * set each dialog up from the options handed over, without showing it. Each TQtDialogService
 * method runs a builder on the user-interface thread through OnUiThread and shows the dialog
 * modally to Parent(). It then maps the outcome back to the program's answer or path types. The
 * three file-name methods share RunFileDialog, which turns the chosen paths into native
 * separators.
 */
#include "ui/services/QtDialogService.h"

#include <QApplication>
#include <QDir>
#include <QMetaObject>
#include <QThread>

namespace {

// Dialogs belong to the user-interface thread; other threads hand the call over and wait.
template <typename Work>
void OnUiThread(Work&& work) {
  // On the user-interface thread the work runs directly, since a blocking queued call into the
  // same thread would never return. Elsewhere the caller blocks until the event loop has run the
  // work, which is why capturing it by reference is enough.
  if (QThread::currentThread() == qApp->thread())
    work();
  else
    QMetaObject::invokeMethod(qApp, [&work] { work(); }, Qt::BlockingQueuedConnection);
}

// Box captions name the kind of question, so that a box is told apart from the main
// window in task bars and window lists.
QString BoxTitle(TDialogIcon icon) {
  // None, like any value not listed, falls through to the application name.
  switch (icon) {
    case TDialogIcon::Error: return "Error";
    case TDialogIcon::Warning: return "Warning";
    case TDialogIcon::Information: return "Information";
    case TDialogIcon::Confirmation: return "Confirm";
    case TDialogIcon::None: break;
  }
  return QApplication::applicationName();
}

QMessageBox::Icon BoxIcon(TDialogIcon icon) {
  switch (icon) {
    case TDialogIcon::Error: return QMessageBox::Critical;
    case TDialogIcon::Warning: return QMessageBox::Warning;
    case TDialogIcon::Information: return QMessageBox::Information;
    case TDialogIcon::Confirmation: return QMessageBox::Question;
    case TDialogIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

QStringList NameFiltersFromPattern(const std::string& filter) {
  // The parts come in description and pattern pairs: "MIDI files|*.mid;*.midi|All files|*.*"
  // splits into four parts and gives "MIDI files (*.mid *.midi)" and "All files (*.*)". A last
  // part without a partner is dropped.
  const QStringList parts = QString::fromStdString(filter).split('|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString description = parts[i].trimmed();
    // Qt separates several patterns with spaces, not semicolons.
    const QString patterns = parts[i + 1].trimmed().replace(';', ' ');
    // Descriptions usually show their patterns already: "Tamborix file (*.txp)".
    filters << (description.endsWith("(" + patterns + ")") ? description : description + " (" + patterns + ")");
  }
  // A filter with no '|' gives one part and no pair, so that trimmed text is used on its own, e.g.
  // "*.wav".
  if (filters.isEmpty() && !parts.isEmpty() && !parts[0].trimmed().isEmpty()) filters << parts[0].trimmed();
  return filters;
}

QString MessageText(const std::string& text) {
  QString result = QString::fromStdString(text);
  // "\r\n" is replaced first so that it becomes one line break, not two.
  result.replace("\r\n", "\n");
  result.replace('\r', '\n');
  return result;
}

std::unique_ptr<QMessageBox> BuildMessageBox(const std::string& text, TDialogButtons buttons, TDialogIcon icon,
                                             QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(parent);
  box->setWindowTitle(BoxTitle(icon));
  box->setIcon(BoxIcon(icon));
  // Plain text, so characters that look like markup appear literally in the message.
  box->setTextFormat(Qt::PlainText);
  box->setText(MessageText(text));
  // The escape button is what Escape or closing the box picks. For YesNo, which has no Cancel,
  // that is No.
  switch (buttons) {
    case TDialogButtons::Ok:
      box->setStandardButtons(QMessageBox::Ok);
      box->setDefaultButton(QMessageBox::Ok);
      box->setEscapeButton(QMessageBox::Ok);
      break;
    case TDialogButtons::OkCancel:
      box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      box->setDefaultButton(QMessageBox::Ok);
      box->setEscapeButton(QMessageBox::Cancel);
      break;
    case TDialogButtons::YesNo:
      box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box->setDefaultButton(QMessageBox::Yes);
      box->setEscapeButton(QMessageBox::No);
      break;
    case TDialogButtons::YesNoCancel:
      box->setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      box->setDefaultButton(QMessageBox::Yes);
      box->setEscapeButton(QMessageBox::Cancel);
      break;
  }
  return box;
}

std::unique_ptr<QFileDialog> BuildFileDialog(const TFileDialogOptions& options, TFileDialogKind kind,
                                             QWidget* parent) {
  auto dialog = std::make_unique<QFileDialog>(parent);
  if (!options.title.empty()) dialog->setWindowTitle(QString::fromStdString(options.title));
  // fileMustExist only matters for Open; Save always accepts new names and OpenSeveral always
  // wants existing files.
  const bool save = kind == TFileDialogKind::Save;
  dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  if (save)
    dialog->setFileMode(QFileDialog::AnyFile);
  else if (kind == TFileDialogKind::OpenSeveral)
    dialog->setFileMode(QFileDialog::ExistingFiles);
  else
    dialog->setFileMode(options.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  // overwritePrompt false turns Qt's overwrite confirmation off.
  dialog->setOption(QFileDialog::DontConfirmOverwrite, !options.overwritePrompt);
  const QStringList filters = NameFiltersFromPattern(options.filter);
  // With no filters the dialog keeps Qt's default of showing every file.
  if (!filters.isEmpty()) dialog->setNameFilters(filters);
  if (!options.defaultExtension.empty()) dialog->setDefaultSuffix(QString::fromStdString(options.defaultExtension));
  if (!options.initialFolder.empty()) dialog->setDirectory(QString::fromStdString(options.initialFolder));
  if (!options.fileName.empty()) {
    // A name with a folder opens the dialog in that folder.
    const QString name = QString::fromStdString(options.fileName);
    const QFileInfo info(name);
    // Only a name containing '/' whose folder exists moves the dialog, and that overrides
    // initialFolder. selectFile then gets the bare name: "/tmp/songs/a.mid" opens in /tmp/songs
    // with "a.mid" selected. A missing folder leaves the directory as it was.
    if (name.contains('/') && info.dir().exists()) dialog->setDirectory(info.dir());
    dialog->selectFile(info.fileName());
  }
  return dialog;
}

std::unique_ptr<QFileDialog> BuildFolderDialog(const TFolderDialogOptions& options, QWidget* parent) {
  auto dialog = std::make_unique<QFileDialog>(parent, QString::fromStdString(options.title),
                                              QString::fromStdString(options.initialFolder));
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::Directory);
  dialog->setOption(QFileDialog::ShowDirsOnly, true);
  // The line of text that says what the folder is for stands where "Look in:" would.
  if (!options.text.empty()) dialog->setLabelText(QFileDialog::LookIn, QString::fromStdString(options.text));
  return dialog;
}

QWidget* TQtDialogService::Parent() const {
  // The QPointer reads null once the widget has been deleted, so the active window, which may
  // itself be null, is used instead.
  if (parent_) return parent_.data();
  return QApplication::activeWindow();
}

TDialogAnswer TQtDialogService::Ask(const std::string& text, TDialogButtons buttons, TDialogIcon icon) {
  TDialogAnswer answer = TDialogAnswer::Cancel;
  OnUiThread([&] {
    const auto box = BuildMessageBox(text, buttons, icon, Parent());
    box->exec();
    switch (box->standardButton(box->clickedButton())) {
      case QMessageBox::Ok: answer = TDialogAnswer::Ok; break;
      case QMessageBox::Yes: answer = TDialogAnswer::Yes; break;
      case QMessageBox::No: answer = TDialogAnswer::No; break;
      // Any other outcome, such as Cancel or the box closed by Escape, gives Cancel. YesNo has no
      // Cancel, so there it gives No.
      default: answer = buttons == TDialogButtons::YesNo ? TDialogAnswer::No : TDialogAnswer::Cancel; break;
    }
  });
  return answer;
}

std::vector<std::string> TQtDialogService::RunFileDialog(const TFileDialogOptions& options, TFileDialogKind kind) {
  std::vector<std::string> chosen;
  OnUiThread([&] {
    const auto dialog = BuildFileDialog(options, kind, Parent());
    // A cancelled dialog leaves the list empty, which the callers below read as no choice.
    if (dialog->exec() != QDialog::Accepted) return;
    for (const QString& file : dialog->selectedFiles()) chosen.push_back(QDir::toNativeSeparators(file).toStdString());
  });
  return chosen;
}

std::optional<std::string> TQtDialogService::OpenFileName(const TFileDialogOptions& options) {
  auto chosen = RunFileDialog(options, TFileDialogKind::Open);
  if (chosen.empty()) return std::nullopt;
  return chosen.front();
}

std::optional<std::string> TQtDialogService::SaveFileName(const TFileDialogOptions& options) {
  auto chosen = RunFileDialog(options, TFileDialogKind::Save);
  if (chosen.empty()) return std::nullopt;
  return chosen.front();
}

std::vector<std::string> TQtDialogService::OpenFileNames(const TFileDialogOptions& options) {
  return RunFileDialog(options, TFileDialogKind::OpenSeveral);
}

std::optional<std::string> TQtDialogService::ChooseFolder(const TFolderDialogOptions& options) {
  std::optional<std::string> chosen;
  OnUiThread([&] {
    const auto dialog = BuildFolderDialog(options, Parent());
    // selectedFiles is checked for emptiness before front() is called on it.
    if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
      chosen = QDir::toNativeSeparators(dialog->selectedFiles().front()).toStdString();
  });
  return chosen;
}
