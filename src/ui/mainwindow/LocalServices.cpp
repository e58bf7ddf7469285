/*
 * Bridges the engine's host link and dialog service to Qt. Host messages become posted Qt events
 * on a target object, and work is run on or queued to the application's thread. Dialog requests
 * become modal message boxes and file dialogs parented to the active window. The file dialogs take
 * their start path and filter from the engine's options, and a saved name gets the default
 * extension when it has none.
 */
#include "ui/mainwindow/LocalServices.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QThread>

// The QPointer is null when no target was set or the target was destroyed, and the message is then
// dropped; once posted, Qt's event loop owns and deletes the event.
void TWindowHostLink::PostMessage(int message, intptr_t param) {
  if (QObject* target = target_.data()) QCoreApplication::postEvent(target, new TPostedMessageEvent(message, param));
}

void TWindowHostLink::RunOnUiThread(const std::function<void()>& work) {
  // Running the work directly on the UI thread is required, because a blocking queued call to an
  // object of the current thread would wait on itself.
  if (QThread::currentThread() == qApp->thread()) {
    work();
    return;
  }
  // Capturing `work` by reference is valid only because the call blocks until the lambda has run
  // on the UI thread.
  QMetaObject::invokeMethod(qApp, [&work] { work(); }, Qt::BlockingQueuedConnection);
}

void TWindowHostLink::PostToUiThread(std::function<void()> work) {
  QMetaObject::invokeMethod(qApp, std::move(work), Qt::QueuedConnection);
}

namespace {
QString DialogFilter(const std::string& filter) {
  // "Description (*.ext)|*.ext" -> "Description (*.ext)"
  const QString text = QString::fromStdString(filter);
  // Text without a '|' comes back whole.
  return text.section('|', 0, 0);
}
QString StartPath(const TFileDialogOptions& o) {
  QString path = QString::fromStdString(o.initialFolder);
  // With initialFolder "/a", fileName "song" and defaultExtension "wav" the path is "/a/song.wav".
  // Any '.' in the name, as in "my.song", skips the extension, and an empty folder leaves the bare
  // name.
  if (!o.fileName.empty()) {
    QString name = QString::fromStdString(o.fileName);
    if (!o.defaultExtension.empty() && !name.contains('.')) name += "." + QString::fromStdString(o.defaultExtension);
    path = path.isEmpty() ? name : path + "/" + name;
  }
  return path;
}
}  // namespace

TDialogAnswer TMessageBoxDialogs::Ask(const std::string& text, TDialogButtons buttons, TDialogIcon icon) {
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(QApplication::applicationName());
  // A "\r\n" line end therefore turns into two line breaks.
  box.setText(QString::fromStdString(text).replace('\r', '\n'));
  switch (icon) {
    case TDialogIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case TDialogIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case TDialogIcon::Information: box.setIcon(QMessageBox::Information); break;
    case TDialogIcon::Confirmation: box.setIcon(QMessageBox::Question); break;
    case TDialogIcon::None: break;
  }
  switch (buttons) {
    case TDialogButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case TDialogButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case TDialogButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case TDialogButtons::YesNoCancel: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
  }
  switch (box.exec()) {
    case QMessageBox::Yes: return TDialogAnswer::Yes;
    case QMessageBox::No: return TDialogAnswer::No;
    case QMessageBox::Ok: return TDialogAnswer::Ok;
    // Cancel and any other way of closing the box, such as Escape, come back as Cancel.
    default: return TDialogAnswer::Cancel;
  }
}

std::optional<std::string> TMessageBoxDialogs::OpenFileName(const TFileDialogOptions& o) {
  const QString file = QFileDialog::getOpenFileName(QApplication::activeWindow(), QString::fromStdString(o.title),
                                                    StartPath(o), DialogFilter(o.filter));
  if (file.isEmpty()) return std::nullopt;
  return file.toStdString();
}

std::optional<std::string> TMessageBoxDialogs::SaveFileName(const TFileDialogOptions& o) {
  QFileDialog::Options flags;
  if (!o.overwritePrompt) flags |= QFileDialog::DontConfirmOverwrite;
  QString file = QFileDialog::getSaveFileName(QApplication::activeWindow(), QString::fromStdString(o.title),
                                              StartPath(o), DialogFilter(o.filter), nullptr, flags);
  if (file.isEmpty()) return std::nullopt;
  // The extension is added only after the dialog returns, and only when the chosen name has no
  // suffix: "take" becomes "take.wav", while "take.aif" is kept.
  if (!o.defaultExtension.empty() && QFileInfo(file).suffix().isEmpty())
    file += "." + QString::fromStdString(o.defaultExtension);
  return file.toStdString();
}
