#pragma once
// The tips dialog: one tip at a time, "&Next" for the following one, and "Annoy me next
// time" deciding whether it opens by itself when the program starts. Both that choice and
// the next tip to show are kept in the settings.
#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPushButton;
class TSettingsStore;

class TTipsDialog : public QDialog {
  Q_OBJECT
 public:
  TTipsDialog(TSettingsStore& settings, QWidget* parent);

  static const QStringList& Tips();
  // Whether the dialog opens at start-up ("Annoy me next time"); off until the user ticks it.
  static bool ShowAtStartup(const TSettingsStore& settings);
  // Shows the dialog modally.
  static void Show(QWidget* parent, TSettingsStore& settings);

  int TipIndex() const { return index_; }
  QLabel* TipLabel() const { return tip_; }
  QCheckBox* AnnoyBox() const { return annoy_; }
  QPushButton* NextButton() const { return next_; }

  void done(int result) override;

 private:
  void ShowTip(int index);

  TSettingsStore& settings_;
  int index_ = 0;
  QLabel* tip_;
  QCheckBox* annoy_;
  QPushButton* next_;
};
