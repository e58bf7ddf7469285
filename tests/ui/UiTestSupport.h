#pragma once
// Shared set-up of the Qt tests: one QApplication on the offscreen platform, a watchdog
// that ends a test stuck in a forgotten modal loop, and a catcher of Qt warnings.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QStringList>
#include <QWidget>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace uitest {

constexpr unsigned kTestTimeLimitSeconds = 60;

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "tamborix-ui-test";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<QApplication> app_;
};

// Each test gets a fixed time; past it the program ends with the test's name instead of
// hanging the whole run.
class Watchdog : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo& info) override {
    std::snprintf(current, sizeof current, "%s.%s", info.test_suite_name(), info.name());
    std::signal(SIGALRM, [](int) {
      const char prefix[] = "\ntest took too long (a modal loop?): ";
      (void)!write(2, prefix, sizeof prefix - 1);
      (void)!write(2, current, std::strlen(current));
      _exit(3);
    });
    alarm(kTestTimeLimitSeconds);
  }
  void OnTestEnd(const ::testing::TestInfo&) override { alarm(0); }
  static inline char current[256] = {};
};

inline const bool kRegistered = [] {
  ::testing::AddGlobalTestEnvironment(new QtEnvironment);
  ::testing::UnitTest::GetInstance()->listeners().Append(new Watchdog);
  return true;
}();

// Collects the warnings Qt prints while it lives.
class WarningCatcher {
 public:
  WarningCatcher() {
    active() = this;
    previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
      if (type != QtDebugMsg && type != QtInfoMsg && active()) active()->messages.append(text);
    });
  }
  ~WarningCatcher() {
    qInstallMessageHandler(previous_);
    active() = nullptr;
  }
  QStringList messages;

 private:
  static WarningCatcher*& active() {
    static WarningCatcher* current = nullptr;
    return current;
  }
  QtMessageHandler previous_;
};

inline QImage Grab(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// A strip of solid pictures, one colour per image, for tests that read pixels back.
inline QImage SolidStrip(int width, int height, std::initializer_list<QRgb> colours) {
  QImage image(width * static_cast<int>(colours.size()), height, QImage::Format_RGB32);
  int i = 0;
  for (QRgb c : colours) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) image.setPixel(i * width + x, y, c);
    ++i;
  }
  return image;
}

}  // namespace uitest
