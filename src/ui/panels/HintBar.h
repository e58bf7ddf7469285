#pragma once
// The hint bar at the bottom of the main window: one label that shows status texts and the
// long part of control hints.
#include "ui/skin/WallpaperPanel.h"

class QLabel;
struct TStyleTargets;

class THintBar : public TWallpaperPanel {
  Q_OBJECT
 public:
  static constexpr int kWidth = 391;
  static constexpr int kHeight = 20;

  explicit THintBar(QWidget* parent = nullptr);

  // A text with a "|" shows only its part after the bar.
  void ShowHint(const QString& text);
  QString Text() const;
  QLabel* InfoLabel() const { return infoLabel_; }

  // The hint bar's wallpaper, label font and "Hint" line of a style.
  void AddStyleTargets(TStyleTargets& targets);

 private:
  QLabel* infoLabel_;
};
