#pragma once
// The About window: the program's name, version, licence and the libraries it is built on.
// It comes in from beyond the right edge of the screen and settles in the middle.
#include <QDialog>

class QLabel;
class QPropertyAnimation;

class TAboutWindow : public QDialog {
  Q_OBJECT
 public:
  TAboutWindow(const QString& appFolder, QWidget* parent);

  // Shows the window modally, unless it is already showing.
  static void Show(QWidget* parent, const QString& appFolder);

  QString Text() const;  // everything the window says, for tests
  QPropertyAnimation* Slide() const { return slide_; }
  QPoint RestingPlace() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLabel* header_;
  QLabel* body_;
  QPropertyAnimation* slide_;
};
