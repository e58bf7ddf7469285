#pragma once
// The splash window: the title picture, borderless in the middle of the screen while the
// program starts, gone when the main window first becomes active (or any other window of
// the program takes the focus before it), or at a click where nothing activates windows.
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <memory>

class TSplashWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr const char* kTitle = "Splash screen";

  explicit TSplashWindow(const QPixmap& picture);

  // Shows "Title.JPG" of the application folder at once; nothing when it cannot be read.
  static std::unique_ptr<TSplashWindow> Open(const QString& appFolder);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QPixmap picture_;
};

// Runs then once, the first time window becomes the active window.
void OnFirstActivation(QWidget* window, std::function<void()> then);
