/*
 * Applies "short|long" hint texts to widgets and draws one-pixel bevels. Text before the first bar
 * becomes the tool tip and text after it the status tip; a hint without a bar serves as both.
 */
#include "ui/controls/UiHelpers.h"

#include <QPainter>
#include <QWidget>

QString LongHint(const QString& hint) {
  const int bar = hint.indexOf('|');
  return bar < 0 ? hint : hint.mid(bar + 1);
}

void SetHint(QWidget* widget, const QString& hint) {
  const int bar = hint.indexOf('|');
  widget->setToolTip(bar < 0 ? hint : hint.left(bar));
  widget->setStatusTip(LongHint(hint));
}

void DrawBevel(QPainter& painter, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
  painter.fillRect(r.left(), r.top(), r.width(), 1, topLeft);
  painter.fillRect(r.left(), r.top(), 1, r.height(), topLeft);
  painter.fillRect(r.left(), r.bottom(), r.width(), 1, bottomRight);
  painter.fillRect(r.right(), r.top(), 1, r.height(), bottomRight);
}
