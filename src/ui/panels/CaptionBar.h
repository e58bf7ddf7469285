#pragma once
// The skinned caption bar of a frameless window ("CaptionPic"): the program's mark at the
// left ("CloseIconZone"), the caption text ("CaptionLabel") and the minimise and close
// buttons ("MinBtn", "CloseBtn"). The owner window decides what presses on it do.
#include "ui/skin/WallpaperPanel.h"

class QLabel;
class TWindowCommandButton;
struct TStyleTargets;

// The mark: a drum seen from the side.
class TCaptionIcon : public QWidget {
  Q_OBJECT
 public:
  explicit TCaptionIcon(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent*) override;
};

class TCaptionBar : public TWallpaperPanel {
  Q_OBJECT
 public:
  static constexpr int kHeight = 22;
  TCaptionBar(const QString& caption, QWidget* parent);

  TCaptionIcon* Icon() const { return icon_; }
  QLabel* Label() const { return label_; }
  TWindowCommandButton* MinButton() const { return min_; }
  TWindowCommandButton* CloseButton() const { return close_; }

  // The caption picture, the label's font and the buttons' pictures of a style, and the
  // controls config.txt may move.
  void AddStyleTargets(TStyleTargets& targets);

 private:
  TCaptionIcon* icon_;
  QLabel* label_;
  TWindowCommandButton* min_;
  TWindowCommandButton* close_;
};
