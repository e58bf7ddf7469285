#pragma once
// The tools dialog ("Tools"): the five slots as lines of a list, the selected slot's name,
// program file and launch options. Edits go straight into the list it was given; dragging
// a line moves its tool.
#include <QDialog>

#include "frontend/ToolRules.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TToolsDialog : public QDialog {
  Q_OBJECT
 public:
  TToolsDialog(TToolList& tools, QWidget* parent);

  QListWidget* List() const { return list_; }
  int Slot() const { return slot_; }
  // The browse button's work once a file was picked.
  void TakeFile(const QString& path);

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void FillList();
  void ShowSlot(int slot);
  void Browse();
  void FlagToggled(int flag, bool on);
  TToolItem& Current() { return tools_[static_cast<size_t>(slot_)]; }

  TToolList& tools_;
  int slot_ = 0;
  bool filling_ = false;
  QListWidget* list_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* file_ = nullptr;
  QLabel* icon_ = nullptr;
  QPushButton* browse_ = nullptr;
  QCheckBox* samples_ = nullptr;
  QCheckBox* lastWav_ = nullptr;
  QCheckBox* startup_ = nullptr;
  QCheckBox* link_ = nullptr;
};
