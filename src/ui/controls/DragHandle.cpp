#include "ui/controls/DragHandle.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/controls/UiHelpers.h"

TDragHandle::TDragHandle(QWidget* parent) : QWidget(parent) { resize(50, 50); }

void TDragHandle::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawBevel(p, rect(), palette().dark().color(), palette().light().color());
}

void TDragHandle::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  dragging_ = true;
  start_ = e->position().toPoint();
}

void TDragHandle::mouseMoveEvent(QMouseEvent* e) {
  if (!(e->buttons() & Qt::LeftButton)) {
    dragging_ = false;
    return;
  }
  // The bevel moves with its control, so the pointer's offset from where it was pressed
  // is the whole displacement still to apply.
  if (dragging_ && moveControl_) moveControl_->move(moveControl_->pos() + (e->position().toPoint() - start_));
}

void TDragHandle::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }
