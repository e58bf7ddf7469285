/*
 * Replaces Qt's tool tips with one THintWindow, driven by an application-wide event filter. A
 * ToolTip event on any widget places that window near the pointer with the widget's tool-tip text
 * and starts a five-second hide timer. Leaving, clicking, a key press or the wheel hides it
 * sooner.
 */
#include "ui/controls/HintWindow.h"

#include <QApplication>
#include <algorithm>
#include <QHelpEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include "base/Colour.h"
#include "ui/controls/UiHelpers.h"

namespace {

constexpr int kShownMs = 5000;

// Shows the hint window for tool-tip events and hides it when the pointer leaves, a button
// or key is pressed, or the time is up.
class THintFilter : public QObject {
 public:
  explicit THintFilter(QObject* parent) : QObject(parent) {
    hideTimer_.setSingleShot(true);
    connect(&hideTimer_, &QTimer::timeout, this, [this] { Hide(); });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    switch (e->type()) {
      case QEvent::ToolTip: {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget) return false;
        const QString text = widget->toolTip();
        if (text.isEmpty()) {
          Hide();
          // Returning true swallows the event, so Qt shows no tool tip of its own. An empty text
          // just hides the current hint.
          return true;
        }
        // The window is made on first use with no parent. The QPointer becomes null if it is
        // deleted.
        if (!window_) window_ = new THintWindow();
        window_->ShowAt(static_cast<QHelpEvent*>(e)->globalPos(), text);
        hideTimer_.start(kShownMs);
        return true;
      }
      case QEvent::Leave:
      case QEvent::MouseButtonPress:
      case QEvent::KeyPress:
      case QEvent::Wheel:
        Hide();
        // These events are not consumed and still reach their targets.
        break;
      default:
        break;
    }
    return false;
  }

 private:
  void Hide() {
    if (window_) window_->hide();
  }

  QPointer<THintWindow> window_;
  QTimer hideTimer_;
};

}  // namespace

void THintWindow::Install(QApplication& application) { application.installEventFilter(new THintFilter(&application)); }

THintWindow::THintWindow(QWidget* parent)
    : QLabel(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setMargin(3);
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, Qt::black);
  setPalette(pal);
}

void THintWindow::ShowAt(const QPoint& globalPos, const QString& text) {
  setText(text);
  adjustSize();
  QPoint at = globalPos + QPoint(0, 20);
  if (const QScreen* screen = QGuiApplication::screenAt(globalPos)) {
    const QRect area = screen->availableGeometry();
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
    // If the window would pass the bottom, it goes above the pointer. With the pointer at y 1070,
    // a window 20 high and area bottom 1079, 1090 + 20 > 1079, so y = 1070 - 20 - 4 = 1046.
    if (at.y() + height() > area.bottom()) at.setY(globalPos.y() - height() - 4);
  }
  move(at);
  show();
  raise();
  update();
}

void THintWindow::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  const QRect r = rect();
  p.fillRect(r, ToQColor(kHintBackColour));
  const QColor bright = ToQColor(ColourBrightness(kHintBackColour, 160));
  const QColor dark = ToQColor(ColourBrightness(kHintBackColour, -100));
  DrawBevel(p, r, bright, dark);
  DrawBevel(p, r.adjusted(1, 1, -1, -1), dark, bright);
  // The frame painter ends first because QLabel::paintEvent opens its own painter on the widget to
  // draw the text over the frame.
  p.end();
  QLabel::paintEvent(e);
}
