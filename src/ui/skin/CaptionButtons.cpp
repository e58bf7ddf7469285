/*
 * Draws a small button from one picture of an image list, chosen by its pressed and down state, or
 * as a bevelled square when it has no pictures. A left press inside it starts a hold, moves update
 * the pressed look, and a release inside the button runs Click. For the toggle styles, Click flips
 * Down before OnClick is emitted. TWindowCommandButton runs a command on its top-level window
 * after the base Click. Its system-menu variant acts on press instead: it pops up a menu, and a
 * double-click closes the window.
 */
#include "ui/skin/CaptionButtons.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWhatsThis>

#include "ui/controls/ImageList.h"

TCaptionButton::TCaptionButton(QWidget* parent) : QWidget(parent) { resize(16, 16); }

void TCaptionButton::SetImList(const TImageList* list) {
  imList_ = list;
  ImagesChanged();
}

void TCaptionButton::ImagesChanged() {
  // An empty or null list keeps the current size, which starts at 16 by 16, so the fallback square
  // stays drawable.
  if (imList_ && !imList_->Empty()) resize(imList_->Width(), imList_->Height());
  update();
}

void TCaptionButton::SetImageIndex(int index) {
  imageIndex_ = index;
  update();
}

void TCaptionButton::SetDown(bool down) {
  down_ = down;
  update();
}

void TCaptionButton::SetStyle(int style) {
  // Any value maps onto the three styles; for example, 5 becomes StyleToggleOwnPictures and -1
  // becomes StylePlain.
  style_ = std::clamp(style, 0, 2);
  update();
}

void TCaptionButton::SetPressed(bool pressed) {
  // Mouse moves call this on every event, so repainting happens only when the state really
  // changes.
  if (pressed == pressed_) return;
  pressed_ = pressed;
  update();
}

// Worked example with imageIndex_ 4. StyleToggle shows 4 when up, 5 when down, and while pressed
// the opposite one, previewing the state a click would give. StyleToggleOwnPictures uses four
// pictures: 4 up, 5 pressed, 6 down, 7 down and pressed. StylePlain uses 4, or 5 while pressed.
int TCaptionButton::PictureIndex() const {
  switch (style_) {
    case StyleToggle: return imageIndex_ + ((pressed_ != down_) ? 1 : 0);
    case StyleToggleOwnPictures: return imageIndex_ + (pressed_ ? 1 : 0) + (down_ ? 2 : 0);
    default: return imageIndex_ + (pressed_ ? 1 : 0);
  }
}

void TCaptionButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (imList_ && !imList_->Empty()) {
    imList_->Draw(p, 0, 0, PictureIndex());
    return;
  }
  // No pictures: a small raised square, sunk while pressed.
  const bool sunk = pressed_ || (style_ != StylePlain && down_);
  p.fillRect(rect(), QColor(64, 64, 64));
  p.setPen(sunk ? QColor(20, 20, 20) : QColor(150, 150, 150));
  p.drawLine(0, 0, width() - 1, 0);
  p.drawLine(0, 0, 0, height() - 1);
  p.setPen(sunk ? QColor(150, 150, 150) : QColor(20, 20, 20));
  p.drawLine(width() - 1, 0, width() - 1, height() - 1);
  p.drawLine(0, height() - 1, width() - 1, height() - 1);
}

void TCaptionButton::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  holding_ = true;
  SetPressed(true);
}

void TCaptionButton::mouseMoveEvent(QMouseEvent* e) {
  // Leaving the button while holding only unpresses it; coming back presses it again, and the hold
  // lasts until the release.
  if (holding_) SetPressed(rect().contains(e->position().toPoint()));
}

void TCaptionButton::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !holding_) return;
  holding_ = false;
  // Inside is tested before the press is cleared, so a release outside the button ends the hold
  // without a click.
  const bool inside = rect().contains(e->position().toPoint());
  SetPressed(false);
  if (inside) Click();
}

void TCaptionButton::Click() {
  // Down is toggled before the signal, so OnClick handlers read the new state.
  if (style_ != StylePlain) SetDown(!down_);
  emit OnClick();
}

TWindowCommandButton::TWindowCommandButton(QWidget* parent) : TCaptionButton(parent) {}

void TWindowCommandButton::Click() {
  // OnClick handlers run before the window command, including before the window closes.
  TCaptionButton::Click();
  QWidget* w = window();
  switch (command_) {
    case SysMinimize: w->showMinimized(); break;
    case SysMaximize:
      if (w->isMaximized())
        w->showNormal();
      else
        w->showMaximized();
      break;
    case SysClose: w->close(); break;
    case SysContextHelp: QWhatsThis::enterWhatsThisMode(); break;
    // A left press on a system-menu button opens the menu and never starts a hold, so a mouse
    // click never reaches this case.
    case SysMenu: break;
  }
}

void TWindowCommandButton::mousePressEvent(QMouseEvent* e) {
  if (command_ == SysMenu && e->button() == Qt::LeftButton) {
    OpenSystemMenu();
    return;
  }
  TCaptionButton::mousePressEvent(e);
}

void TWindowCommandButton::mouseDoubleClickEvent(QMouseEvent* e) {
  // The first press of the double-click has already popped up the menu.
  if (command_ == SysMenu && e->button() == Qt::LeftButton) {
    window()->close();
    return;
  }
  TCaptionButton::mouseDoubleClickEvent(e);
}

void TWindowCommandButton::OpenSystemMenu() {
  // An assigned popup menu takes precedence. Otherwise a menu is built once, parented to the
  // button, and kept; the QPointer reads null if that menu is destroyed, and then it is built
  // again. It opens at the button's bottom-left corner.
  QMenu* menu = PopupMenu();
  if (!menu) {
    if (!ownMenu_) {
      ownMenu_ = new QMenu(this);
      QWidget* w = window();
      ownMenu_->addAction(tr("Minimize"), w, &QWidget::showMinimized);
      ownMenu_->addAction(tr("Maximize"), w, [w] { w->isMaximized() ? w->showNormal() : w->showMaximized(); });
      ownMenu_->addSeparator();
      ownMenu_->addAction(tr("Close"), w, &QWidget::close);
    }
    menu = ownMenu_;
  }
  menu->popup(mapToGlobal(QPoint(0, height())));
}
