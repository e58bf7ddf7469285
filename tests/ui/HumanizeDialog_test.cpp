// The humanize dialog: its controls, and OK or Cancel from the main window's Edit menu and
// the row menu, checked on the song.
#include <QCheckBox>
#include <QGroupBox>
#include <QSlider>
#include <QTimer>
#include <cstring>
#include <random>

#include "SideWindowFixture.h"
#include "ui/controls/ImageButton.h"
#include "ui/panels/ChannelRowStack.h"

namespace {

// The pattern number shared by every test here; Prepare selects it in the editor.
constexpr int kPattern = 50;
constexpr uint16_t kSteps = 0x1111;  // steps 0, 4, 8, 12

// Runs on the dialog once it is shown modally; the dialog is gone when this returns.
void WhenDialogShows(std::function<void(THumanizeDialog&)> act) {
  // A zero-delay timer fires once the event loop runs, which happens inside the modal dialog's own
  // loop, so it must be set up before the dialog is opened.
  QTimer::singleShot(0, [act] {
    auto* dialog = qobject_cast<THumanizeDialog*>(QApplication::activeModalWidget());
    // A failed ASSERT here returns only from the lambda, not from the test.
    ASSERT_NE(dialog, nullptr);
    act(*dialog);
  });
}

// A null point means the widget's centre, so QPoint(0, 0) cannot be clicked through this helper.
void Click(QWidget* w, QPoint at = {}) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at.isNull() ? w->rect().center() : at); }

TEST(HumanizeDialog, ControlsStartFromTheSettingsAndWriteThemBack) {
  THumanizeSettings settings;
  THumanizeDialog dialog(settings, nullptr);
  EXPECT_EQ(dialog.windowTitle(), "Humanize");
  EXPECT_TRUE(dialog.PanBox()->isChecked());
  EXPECT_TRUE(dialog.VolumeBox()->isChecked());
  EXPECT_FALSE(dialog.PitchBox()->isChecked());
  EXPECT_FALSE(dialog.MixBox()->isChecked());
  EXPECT_EQ(dialog.AmountSlider()->value(), 25);
  EXPECT_EQ(dialog.AmountSlider()->minimum(), 0);
  EXPECT_EQ(dialog.AmountSlider()->maximum(), 100);
  EXPECT_EQ(dialog.AmountSlider()->singleStep(), 5);
  EXPECT_EQ(dialog.AmountSlider()->pageStep(), 10);
  EXPECT_EQ(dialog.AmountGroup()->title(), "Humanize how much?");
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

  Click(dialog.PitchBox());
  Click(dialog.PanBox());
  // A click on the groove right of the handle pages up by 10.
  QSlider* slider = dialog.AmountSlider();
  // With the amount starting at 25, a click on the groove to the right of the handle pages up to
  // 35.
  Click(slider, QPoint(slider->width() - 3, slider->height() / 2));
  EXPECT_EQ(slider->value(), 35);
  EXPECT_EQ(dialog.AmountGroup()->title(), "Humanize 35%");
  // The Right key moves by the single step of 5, from 35 to 40.
  QTest::keyClick(slider, Qt::Key_Right);
  EXPECT_EQ(dialog.AmountGroup()->title(), "Humanize 40%");

  Click(dialog.OkButton());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(dialog.isVisible());
  // Clicking Pitch turned it on and clicking Pan turned it off; Volume and Mix keep their
  // defaults.
  EXPECT_FALSE(settings.pan);
  EXPECT_TRUE(settings.volume);
  EXPECT_TRUE(settings.pitch);
  EXPECT_FALSE(settings.mix);
  EXPECT_EQ(settings.percent, 40);
}

struct HumanizeFromMainWindow : SideWindowFixture {
  std::vector<TPatternRecord> before;

  void Prepare() {
    Open();
    Engine().Edit().PatternSelectorChange(kPattern);
    for (int c = 0; c < Song().ChannelCount(); ++c) {
      TChannel& ch = Song().Channel(c);
      // Every channel's record is reset and all 16 steps get the same lane values, so any change
      // can be told apart from the starting state.
      ResetPatternRecord(ch.Record(kPattern));
      ch.SetStepMask(kPattern, kSteps);
      for (int s = 0; s < 16; ++s) {
        ch.SetLane(kPattern, LaneVolume, s, 100);
        ch.SetLane(kPattern, LanePan, s, 64);
        ch.SetLane(kPattern, LanePitch, s, 120);
        ch.SetLane(kPattern, LaneMix, s, 10);
      }
      // A copy of each record is kept for the byte-by-byte comparison in Unchanged.
      before.push_back(ch.Record(kPattern));
    }
    // Only channel 1 is selected, so only channel 1 may change.
    Song().SelectExclusive(1);
    // Clearing the flag lets each test tell whether the edit set it again.
    Song().SetModified(false);
    auto generator = std::make_shared<std::mt19937>(1234);
    // The generator is held by a shared pointer so every copy of the lambda draws from one seeded
    // sequence; each draw lies between 0 and bound - 1.
    Engine().Edit().SetRandomSource([generator](int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(*generator); });
  }
  bool Unchanged(int channel) const {
    // The whole record is compared byte by byte, so any change in any lane or in the step mask
    // counts.
    return std::memcmp(&before[static_cast<size_t>(channel)], &window->Engine().Song().Channel(channel).Record(kPattern),
                       sizeof(TPatternRecord)) == 0;
  }
};

TEST_F(HumanizeFromMainWindow, OkChangesTheChosenLanesOfTheSelectedChannelWithinTheirRanges) {
  Prepare();
  WhenDialogShows([](THumanizeDialog& d) {
    // Pan and Volume start on, so clicking Pitch makes three lanes, at the default 25 percent.
    Click(d.PitchBox());  // pan, volume and pitch; 25 percent
    Click(d.OkButton());
  });
  // Alt+H opens the dialog modally; the queued lambda presses OK, and the song is checked once the
  // key handling returns.
  Key(Qt::Key_H, Qt::AltModifier);

  const TChannel& ch = Song().Channel(1);
  int changed = 0;
  for (int s = 0; s < 16; ++s) {
    const bool on = (kSteps >> s) & 1;
    const int volume = ch.Lane(kPattern, LaneVolume, s);
    const int pan = ch.Lane(kPattern, LanePan, s);
    const int pitch = ch.Lane(kPattern, LanePitch, s);
    // Steps that are off must keep their starting values.
    if (!on) {
      EXPECT_EQ(volume, 100);
      EXPECT_EQ(pan, 64);
      EXPECT_EQ(pitch, 120);
      continue;
    }
    // volume: 100 + r - 25, r in 0..49; pan: 64 + r - 31, r in 0..61; pitch: 120 + r - 30, r in 0..59
    EXPECT_GE(volume, 75);
    EXPECT_LE(volume, 124);
    EXPECT_GE(pan, 33);
    EXPECT_LE(pan, 94);
    EXPECT_GE(pitch, 90);
    EXPECT_LE(pitch, 149);
    EXPECT_EQ(ch.Lane(kPattern, LaneMix, s), 10);
    // Any draw can land back on the starting value, so the test does not require every lane of
    // every step to change.
    changed += (volume != 100) + (pan != 64) + (pitch != 120);
  }
  // Four steps times three lanes gives 12 values; more than 6 of them must have changed.
  EXPECT_GT(changed, 6);
  EXPECT_EQ(ch.StepMask(kPattern), kSteps);
  for (int c = 0; c < Song().ChannelCount(); ++c) {
    if (c == 1) continue;
    EXPECT_TRUE(Unchanged(c)) << c;
  }
  EXPECT_TRUE(Song().Modified());
  EXPECT_TRUE(Engine().Edit().humanize.pitch);  // kept for the next use
}

TEST_F(HumanizeFromMainWindow, ClosingWithoutOkChangesNothing) {
  Prepare();
  WhenDialogShows([](THumanizeDialog& d) {
    // Mix is switched on and the dialog is then left with Escape; without OK, the change must not
    // reach the song.
    Click(d.MixBox());
    QTest::keyClick(&d, Qt::Key_Escape);
  });
  Key(Qt::Key_H, Qt::AltModifier);
  // A second round opens the dialog from the Edit menu action and closes it through its window.
  WhenDialogShows([](THumanizeDialog& d) { d.close(); });
  window->MenuAction("&Humanize")->trigger();
  for (int c = 0; c < Song().ChannelCount(); ++c) EXPECT_TRUE(Unchanged(c)) << c;
  // Neither closing path marks the song as modified.
  EXPECT_FALSE(Song().Modified());
}

TEST_F(HumanizeFromMainWindow, TheRowMenuHumanizesItsChannelAfterOk) {
  Prepare();
  // Channel 2 becomes the only selected channel in place of channel 1.
  Song().SelectExclusive(2);
  WhenDialogShows([](THumanizeDialog& d) {
    QSlider* slider = d.AmountSlider();
    // The amount pages from 25 to 35; the check at the end shows the setting is kept after OK.
    Click(slider, QPoint(slider->width() - 3, slider->height() / 2));
    Click(d.OkButton());
  });
  // The row stack's signal opens the same modal dialog as the menu does.
  emit window->Rows().HumanizeRequested();
  EXPECT_FALSE(Unchanged(2));
  EXPECT_TRUE(Unchanged(1));
  EXPECT_EQ(Engine().Edit().humanize.percent, 35);
}

}  // namespace
