#pragma once
// The loop info editor ("Loop info"): title, rich-text info, link and "Show it on open" of
// the open loop. Every change marks the loop modified; a new title renews the caption.
#include <QDialog>
#include <QTextEdit>

class QCheckBox;
class QLineEdit;
class TEngine;
class TLoopDocument;

// The info text box: takes pasted pictures and rich text, and the usual format keys.
class TInfoTextEdit : public QTextEdit {
  Q_OBJECT
 public:
  explicit TInfoTextEdit(QWidget* parent);

 protected:
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
};

class TLoopInfoDialog : public QDialog {
  Q_OBJECT
 public:
  TLoopInfoDialog(TLoopDocument& document, TEngine& engine, QWidget* parent);

  // Shows the loop's info, lets the user edit it, keeps the text when closed.
  void EditModally();
  // Takes the text box's contents into the loop (done when the dialog closes).
  void TakeText();

  QLineEdit* Title() const { return title_; }
  TInfoTextEdit* Text() const { return text_; }
  QLineEdit* Link() const { return link_; }
  QCheckBox* ShowOnOpen() const { return showOnOpen_; }

 private:
  void Changed();

  TLoopDocument& document_;
  TEngine& engine_;
  bool filling_ = false;
  bool textChanged_ = false;
  QLineEdit* title_ = nullptr;
  TInfoTextEdit* text_ = nullptr;
  QLineEdit* link_ = nullptr;
  QCheckBox* showOnOpen_ = nullptr;
};
