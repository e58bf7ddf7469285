#include "ui/dialogs/SplashWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QWindow>
#include <QPainter>
#include <QScreen>

namespace {

class TFirstActivationWatch : public QObject {
 public:
  TFirstActivationWatch(QWidget* window, std::function<void()> then) : QObject(window), then_(std::move(then)) {
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::WindowActivate) {
      watched->removeEventFilter(this);
      auto then = std::move(then_);
      deleteLater();
      if (then) then();
    }
    return false;
  }

 private:
  std::function<void()> then_;
};

}  // namespace

TSplashWindow::TSplashWindow(const QPixmap& picture)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), picture_(picture) {
  setObjectName("SplashForm");
  setWindowTitle(kTitle);
  // It must not take the activation that closes it away from the main window.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFixedSize(picture_.deviceIndependentSize().toSize());
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
  }
}

std::unique_ptr<TSplashWindow> TSplashWindow::Open(const QString& appFolder) {
  const QPixmap picture(QDir(appFolder).filePath("Title.JPG"), "JPG");
  if (picture.isNull()) return nullptr;
  auto splash = std::make_unique<TSplashWindow>(picture);
  // A window that comes up before the main window is active (the settings window of a
  // first start) is not left under the picture.
  QObject::connect(qApp, &QGuiApplication::focusWindowChanged, splash.get(), [w = splash.get()](QWindow* focused) {
    if (focused && focused != w->windowHandle()) w->hide();
  });
  splash->show();
  // Drawn before the main window's set-up keeps the event loop waiting.
  splash->repaint();
  QCoreApplication::processEvents();
  return splash;
}

void TSplashWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawPixmap(0, 0, picture_);
}

void TSplashWindow::mousePressEvent(QMouseEvent*) { hide(); }

void OnFirstActivation(QWidget* window, std::function<void()> then) { new TFirstActivationWatch(window, std::move(then)); }
