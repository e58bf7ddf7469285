#pragma once
// Message boxes and file dialogs of the desktop program, built from the texts and
// set-ups the program's logic hands over.
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

#include "base/DialogService.h"

// "Description (*.ext)|*.ext|..." as Qt name filters ("Description (*.ext)").
QStringList NameFiltersFromPattern(const std::string& filter);
// Line breaks written as "\r" or "\r\n" become "\n".
QString MessageText(const std::string& text);

// The dialogs, built but not shown, so that their set-up can be checked.
std::unique_ptr<QMessageBox> BuildMessageBox(const std::string& text, TDialogButtons buttons, TDialogIcon icon,
                                             QWidget* parent);
enum class TFileDialogKind { Open, OpenSeveral, Save };
std::unique_ptr<QFileDialog> BuildFileDialog(const TFileDialogOptions& options, TFileDialogKind kind,
                                             QWidget* parent);
std::unique_ptr<QFileDialog> BuildFolderDialog(const TFolderDialogOptions& options, QWidget* parent);

class TQtDialogService : public TDialogService {
 public:
  // Boxes are modal to `parent`; without one, to the active window.
  explicit TQtDialogService(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }

  // Each call shows a modal dialog on the user-interface thread; a call from another
  // thread waits there until the user has answered.
  TDialogAnswer Ask(const std::string& text, TDialogButtons buttons, TDialogIcon icon) override;
  std::optional<std::string> OpenFileName(const TFileDialogOptions& options) override;
  std::optional<std::string> SaveFileName(const TFileDialogOptions& options) override;
  std::vector<std::string> OpenFileNames(const TFileDialogOptions& options) override;
  std::optional<std::string> ChooseFolder(const TFolderDialogOptions& options) override;

 private:
  QWidget* Parent() const;
  std::vector<std::string> RunFileDialog(const TFileDialogOptions& options, TFileDialogKind kind);

  QPointer<QWidget> parent_;
};
