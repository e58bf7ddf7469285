// The About window comes in from beyond the right edge of the screen and settles in the
// middle, naming the program's version; the tips dialog keeps "Annoy me next time" and
// where it stopped in the settings.
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "UiTestSupport.h"
#include "base/SettingsStore.h"
#include "ui/dialogs/AboutWindow.h"
#include "ui/dialogs/SplashWindow.h"
#include "ui/dialogs/TipsDialog.h"

namespace {

TEST(AboutWindow, SlidesInFromBeyondTheRightEdgeToTheMiddle) {
  TAboutWindow about(QString(), nullptr);
  EXPECT_TRUE(about.Text().contains("Tamborix " TAMBORIX_VERSION_TEXT));
  for (const char* library : {"Qt", "RtAudio", "RtMidi", "JACK", "libsndfile", "libsoxr"})
    EXPECT_TRUE(about.Text().contains(QString("<b>%1</b>").arg(library))) << library;
  about.show();
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_GT(about.x(), screen.right()) << "starts out of sight";
  EXPECT_EQ(about.Slide()->endValue().toPoint(), about.RestingPlace());
  EXPECT_TRUE(QTest::qWaitFor([&] { return about.pos() == about.RestingPlace(); }, 3000));
  const int middle = about.x() + about.frameGeometry().width() / 2;
  EXPECT_NEAR(middle, screen.center().x(), 2);
}

TEST(SplashWindow, OpensFromTheTitlePictureAndAClickPutsItAway) {
  EXPECT_EQ(TSplashWindow::Open(QString(TAMBORIX_SOURCE_DIR) + "/no such folder"), nullptr);
  const auto splash = TSplashWindow::Open(QString(TAMBORIX_SOURCE_DIR) + "/data");
  ASSERT_NE(splash, nullptr);
  EXPECT_TRUE(splash->isVisible());
  EXPECT_EQ(splash->size(), QSize(480, 300));
  QTest::mouseClick(splash.get(), Qt::LeftButton, {}, QPoint(100, 100));
  EXPECT_FALSE(splash->isVisible());
}

TEST(TipsDialog, KeepsTheStartUpChoiceAndGoesOnWhereItStopped) {
  TMemorySettingsStore settings;
  int shown = 0;
  {
    TTipsDialog tips(settings, nullptr);
    EXPECT_EQ(tips.windowTitle(), "And now for some annoying tips...");
    EXPECT_EQ(tips.TipIndex(), 0);
    EXPECT_FALSE(tips.AnnoyBox()->isChecked()) << "off until the user asks for it";
    tips.AnnoyBox()->setChecked(true);
    tips.NextButton()->click();
    tips.NextButton()->click();
    shown = tips.TipIndex();
    EXPECT_EQ(shown, 2);
    tips.reject();  // the close box keeps the choice too
  }
  EXPECT_TRUE(TTipsDialog::ShowAtStartup(settings));
  {
    TTipsDialog tips(settings, nullptr);
    EXPECT_TRUE(tips.AnnoyBox()->isChecked());
    EXPECT_EQ(tips.TipIndex(), shown + 1);
    EXPECT_EQ(tips.TipLabel()->text(), TTipsDialog::Tips()[shown + 1]);
    // Next past the last tip comes back to the first.
    for (qsizetype i = shown + 1; i < TTipsDialog::Tips().size(); ++i) tips.NextButton()->click();
    EXPECT_EQ(tips.TipIndex(), 0);
    tips.AnnoyBox()->setChecked(false);
    tips.accept();
  }
  EXPECT_FALSE(TTipsDialog::ShowAtStartup(settings));
  settings.WriteString("TX SETTINGS/Next Tip", "999");  // a stored value out of range
  TTipsDialog tips(settings, nullptr);
  EXPECT_GE(tips.TipIndex(), 0);
  EXPECT_LT(tips.TipIndex(), TTipsDialog::Tips().size());
}

}  // namespace
