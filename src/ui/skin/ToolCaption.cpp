/*
 * Builds the caption bar of a frameless tool window: a gradient bar painted in code, a label with
 * the window's title and a close button whose two pictures are also drawn in code. The constructor
 * installs an event filter on the window, so title, activation and resize changes all rerun
 * Layout. Layout stretches the bar to the window's width, puts the close box at the right edge and
 * colours the label by activation. Paint replaces the panel's wallpaper through OnPaint. A left
 * press either hands the move to the compositor or stores the pointer's offset, and later moves
 * drag the window by it.
 */
#include "ui/skin/ToolCaption.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "ui/controls/ImageList.h"
#include "ui/controls/UiHelpers.h"
#include "ui/skin/CaptionButtons.h"

namespace {
constexpr int kCloseSize = 11;

// The close box, released and pressed, side by side.
QImage ClosePictures() {
  // A 22 by 11 strip: the released box at x 0..10 and the pressed box at 11..21. The pressed box
  // swaps the light and dark bevel edges and shifts the cross one pixel down and right, so it
  // looks sunk.
  QImage strip(2 * kCloseSize, kCloseSize, QImage::Format_RGB32);
  QPainter p(&strip);
  for (int pressed = 0; pressed < 2; ++pressed) {
    const QRect box(pressed * kCloseSize, 0, kCloseSize, kCloseSize);
    p.fillRect(box, pressed ? QColor(40, 40, 40) : QColor(72, 72, 72));
    p.setPen(pressed ? QColor(20, 20, 20) : QColor(150, 150, 150));
    p.drawLine(box.topLeft(), box.topRight());
    p.drawLine(box.topLeft(), box.bottomLeft());
    p.setPen(pressed ? QColor(150, 150, 150) : QColor(20, 20, 20));
    p.drawLine(box.bottomLeft(), box.bottomRight());
    p.drawLine(box.topRight(), box.bottomRight());
    p.setPen(QPen(QColor(230, 230, 230), 1.5));
    const QPoint shift(pressed, pressed);
    p.drawLine(box.topLeft() + QPoint(3, 3) + shift, box.bottomRight() - QPoint(3, 3) + shift);
    p.drawLine(box.topRight() + QPoint(-3, 3) + shift, box.bottomLeft() + QPoint(3, -3) + shift);
  }
  return strip;
}
}  // namespace

TToolCaption::TToolCaption(QWidget* window)
    : TWallpaperPanel(window),
      label_(new QLabel(this)),
      close_(new TWindowCommandButton(this)),
      closePictures_(new TImageList) {
  setObjectName("ToolCaption");
  // Setting OnPaint makes TWallpaperPanel skip its tiling, so this bar never shows a wallpaper
  // picture.
  OnPaint = [this](QPainter& p) { Paint(p); };
  label_->setObjectName("ToolCaptionLabel");
  QFont font("Arial");
  font.setBold(true);
  font.setPixelSize(10);
  label_->setFont(font);
  label_->setAttribute(Qt::WA_TransparentForMouseEvents);  // the bar under it drags
  // Splits the strip drawn above into its two 11-pixel frames, released then pressed.
  closePictures_->CutCount(ClosePictures(), 2);
  close_->setObjectName("ToolCloseBtn");
  close_->SetSysCommand(TWindowCommandButton::SysClose);
  close_->SetImList(closePictures_);
  SetHint(close_, "|Close");
  // Watching the window lets Layout follow its title, activation and width without the owner
  // calling it.
  window->installEventFilter(this);
  Layout();
}

// The label and close button have this panel as parent, so Qt deletes them with it; the image list
// has no parent and is deleted here.
TToolCaption::~TToolCaption() { delete closePictures_; }

void TToolCaption::Layout() {
  QWidget* w = parentWidget();
  setGeometry(0, 0, w->width(), kHeight);
  // With a width of 256, the label spans x 5..237 (256 - 11 - 12 = 233 wide) and the close box
  // sits at x 242, y (16 - 11) / 2 = 2.
  label_->setGeometry(5, 0, width() - kCloseSize - 12, kHeight);
  label_->setText(w->windowTitle());
  close_->move(width() - kCloseSize - 3, (kHeight - kCloseSize) / 2);
  QPalette pal = label_->palette();
  // The label is dimmer when the window is inactive; rerun on each ActivationChange.
  pal.setColor(QPalette::WindowText, w->isActiveWindow() ? QColor(144, 176, 176) : QColor(112, 120, 120));
  label_->setPalette(pal);
  update();
}

void TToolCaption::Paint(QPainter& p) {
  const bool active = parentWidget()->isActiveWindow();
  // A vertical gradient over the bar's height, lighter at the top, and darker when inactive. A
  // black bottom line separates the bar from the window's content.
  QLinearGradient shade(0, 0, 0, height());
  shade.setColorAt(0, active ? QColor(70, 74, 78) : QColor(58, 58, 58));
  shade.setColorAt(1, active ? QColor(28, 30, 32) : QColor(34, 34, 34));
  p.fillRect(rect(), shade);
  p.setPen(QColor(0, 0, 0));
  p.drawLine(0, height() - 1, width() - 1, height() - 1);
}

bool TToolCaption::eventFilter(QObject* watched, QEvent* e) {
  if (watched == parentWidget()) {
    switch (e->type()) {
      case QEvent::WindowTitleChange:
      case QEvent::ActivationChange:
      case QEvent::Resize: Layout(); break;
      default: break;
    }
  }
  // The base class gets every event afterwards, so nothing is swallowed here.
  return TWallpaperPanel::eventFilter(watched, e);
}

void TToolCaption::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  QWidget* w = window();
  // Wayland lets only the compositor move windows.
  if (QGuiApplication::platformName().startsWith("wayland") && w->windowHandle()) {
    w->windowHandle()->startSystemMove();
    return;
  }
  dragging_ = true;
  // Keeps the pointer's offset from the window's corner; each move puts the corner at pointer
  // minus offset, so the window follows without jumping.
  grab_ = e->globalPosition().toPoint() - w->pos();
}

void TToolCaption::mouseMoveEvent(QMouseEvent* e) {
  // Checking the held button as well stops the drag if the release never reached this widget.
  if (dragging_ && (e->buttons() & Qt::LeftButton)) window()->move(e->globalPosition().toPoint() - grab_);
}

void TToolCaption::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) dragging_ = false;
}
