#pragma once
// The borderless window that shows a loop's info after it loaded: a caption line with the
// title, the info text (read only) and the link, which opens in the web browser. A click
// on the OK button, the text, the caption or the frame closes it.
#include <QDialog>

#include "formats/LoopFile.h"

class QLabel;
class QTextBrowser;

class TLoopInfoViewer : public QDialog {
  Q_OBJECT
 public:
  explicit TLoopInfoViewer(QWidget* parent);

  void ShowInfo(const TLoopInfo& info);

  QLabel* Caption() const { return caption_; }
  QTextBrowser* Text() const { return text_; }
  QLabel* Link() const { return link_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  QLabel* caption_ = nullptr;
  QTextBrowser* text_ = nullptr;
  QLabel* link_ = nullptr;
};
