#pragma once
// Small pieces of the main window's frame.
#include <QWidget>

#include "ui/services/QtHostLink.h"

// The logo at the left of the caption: a double-click closes the window, single clicks are
// counted by the window.
class TCaptionIcon : public QWidget {
  Q_OBJECT
 public:
  explicit TCaptionIcon(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent*) override;
};
