// The settings window from the engine and the options: every time it is shown, and the
// live labels (format, underruns, CPU usage) while it is.
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTimer>

#include "engine/Engine.h"
#include "frontend/LabelTexts.h"
#include "ui/controls/Slider.h"
#include "ui/settings/SettingsWindow.h"

namespace {

void FillList(QComboBox* box, const std::vector<std::string>& entries, int selected) {
  box->clear();
  for (const auto& entry : entries) box->addItem(QString::fromStdString(entry));
  box->setCurrentIndex(ClampListSelection(selected, box->count()));
}

void CheckButton(QButtonGroup* group, int id) {
  if (QAbstractButton* button = group->button(id)) button->setChecked(true);
}

}  // namespace

void TSettingsWindow::FillControls() {
  filling_ = true;
  FillDeviceLists();
  CheckButton(bankMethod_, engine_.Sequencer().BankSelectMethod());
  const TSoundOutput& output = engine_.Output();
  sliders_ = SlidersFromFrames(output.BufferLengthFrames(), output.AheadFrames());
  ShowSliders(sliders_);
  ShowFormat();
  underrunsLabel_->setText(QString::fromStdString(UnderrunLabel(output.UnderrunCount())));
  CheckButton(remainder_, engine_.Renderer().remainder);
  surround_->setChecked(engine_.Mixer().Surround());
  for (const auto& [box, option] : options_) {
    box->setEnabled(host_.options != nullptr);
    if (host_.options) box->setChecked(host_.options->*option);
  }
  styleBox_->clear();
  if (host_.styleNames) styleBox_->addItems(host_.styleNames());
  if (host_.styleIndex) styleBox_->setCurrentIndex(host_.styleIndex());
  plugin_->setChecked(engine_.Plugin().PluginBoxChecked());
  filling_ = false;
}

void TSettingsWindow::FillDeviceLists() {
  TSequencer& seq = engine_.Sequencer();
  FillList(midiInput_, WithNoneEntry(engine_.MidiIn().DeviceNames()), seq.MidiInputSelection());
  FillList(midiOutput_, WithNoneEntry(engine_.MidiOut().DeviceNames()), seq.MidiOutputSelection());
  std::vector<std::string> drivers;
  for (const TOutputDriver& driver : engine_.Output().Drivers()) drivers.push_back(driver.description);
  FillList(soundOutput_, WithNoneEntry(drivers), engine_.Output().SelectedDriver());
}

void TSettingsWindow::ShowSliders(TMixSliders sliders) {
  bufferSlider_->SetPosition(sliders.bufferMs);
  aheadSlider_->SetPosition(sliders.aheadMs);
  bufferLabel_->setText(QString::fromStdString(BufferLengthLabel(sliders.bufferMs)));
  aheadLabel_->setText(QString::fromStdString(AheadDurationLabel(sliders.aheadMs)));
}

void TSettingsWindow::ShowFormat() {
  formatLabel_->setText(QString::fromStdString(OutputFormatLabel(engine_.Output().Format())));
}

void TSettingsWindow::ShowUnderruns(int count) {
  underrunsLabel_->setText(QString::fromStdString(UnderrunLabel(count)));
}

void TSettingsWindow::UsageTick() {
  // A render holds the song lock and may be waiting for this thread: skip the tick then.
  std::unique_lock<TSongMutex> lock(engine_.Song().Lock(), std::try_to_lock);
  if (!lock) return;
  const int usage = engine_.Output().CpuUsage();
  if (usage == 0) return;
  const bool fast = usageTimer_->interval() == kFastUsageMs;
  usageLabel_->setText(QString::fromStdString(CpuUsageLabel(usage, fast, engine_.Mixer().VoiceCount())));
}

void TSettingsWindow::ToggleUsageSpeed() {
  usageTimer_->setInterval(usageTimer_->interval() == kSlowUsageMs ? kFastUsageMs : kSlowUsageMs);
}

bool TSettingsWindow::eventFilter(QObject* watched, QEvent* e) {
  if (watched == usageLabel_ && e->type() == QEvent::MouseButtonPress) {
    ToggleUsageSpeed();
    return true;
  }
  return TSettingsSideWindow::eventFilter(watched, e);
}

void TSettingsWindow::ShowPage(int page) {
  if (!placed_ && parentWidget()) {
    // The first time beside the main window, not over its rows.
    const QRect main = parentWidget()->window()->frameGeometry();
    move(main.right() + 8, main.top());
    placed_ = true;
  }
  pages_->setCurrentIndex(std::clamp(page, 0, pages_->count() - 1));
  show();
  raise();
  // The page's first choice takes the keys, so that a device can be picked by typing.
  QWidget* const first[] = {midiInput_, soundOutput_, options_.front().first, plugin_};
  first[pages_->currentIndex()]->setFocus();
}

void TSettingsWindow::ShowForFailedDevice(bool midiPage) {
  if (midiPage) pages_->setCurrentIndex(SettingsMidiPage);
  if (isHidden()) {
    // Until the user has picked another device.
    setWindowModality(Qt::ApplicationModal);
    show();
  }
  raise();
}

void TSettingsWindow::showEvent(QShowEvent* e) {
  FillControls();
  engine_.Output().SetCpuMeasuring(true);
  usageTimer_->start();
  TSettingsSideWindow::showEvent(e);
}

void TSettingsWindow::hideEvent(QHideEvent* e) {
  usageTimer_->stop();
  engine_.Output().SetCpuMeasuring(false);
  setWindowModality(Qt::NonModal);  // a failed device made it modal; the next showing is not
  TSettingsSideWindow::hideEvent(e);
}

void TSettingsWindow::closeEvent(QCloseEvent* e) {
  // A warning only: the window closes all the same.
  if (NoOutputChosen(engine_)) engine_.Dialogs().Ask(kNoOutputWarning, TDialogButtons::Ok, TDialogIcon::Warning);
  e->accept();
  emit ClosedByUser();
}
